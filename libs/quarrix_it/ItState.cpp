// The system record and its controller table.
#include "libs/quarrix_it/ItState.h"

#include <cstring>

#include "libs/quarrix_it/ItEnclosureFault.h"
#include "libs/quarrix_it/ItLog.h"
#include "libs/quarrix_it/ItOs.h"

namespace qxit {

QX_SYSTEM_S gQXSystemIT;
volatile uint32_t gExitLib = 0;
volatile uint32_t gQuitAEN = 0;
volatile uint8_t gQXExitEnclosureMonitor = 0;
uint32_t gParentPid = 0;

namespace {

// Takes the system mutex when it exists; the table is still searched when it cannot be taken.
class SystemHold {
public:
    SystemHold() : taken(gQXSystemIT.mutexesReady && QXAcquireMutex(&gQXSystemIT.m_mutex) == QX_SUCCESS) {
        if (gQXSystemIT.mutexesReady && !taken) QXLog(kLogError, "%s: QXAcquireMutex Failed", "GetCtrl");
    }
    ~SystemHold() {
        if (taken) QXReleaseMutex(&gQXSystemIT.m_mutex);
    }

private:
    bool taken;
};

uint32_t boundedCount() { return gQXSystemIT.ctrlCount < kMaxControllers ? gQXSystemIT.ctrlCount : kMaxControllers; }

}  // namespace

QX_IT_CTRL_S* GetCtrl(uint32_t ctrlId) {
    SystemHold hold;
    uint32_t seen = 0;
    for (uint32_t i = 0; i < kMaxControllers && seen < gQXSystemIT.ctrlCount; ++i) {
        QX_IT_CTRL_S& slot = gQXSystemIT.ctrl[i];
        if (slot.ctrlId == kFreeSlot) continue;
        ++seen;
        if (slot.ctrlId == ctrlId) return &slot;
    }
    return nullptr;
}

QX_IT_CTRL_S* GetCtrlByIndex(uint8_t index) {
    SystemHold hold;
    if (index >= boundedCount()) return nullptr;
    QX_IT_CTRL_S& slot = gQXSystemIT.ctrl[index];
    return slot.ctrlId == kFreeSlot ? nullptr : &slot;
}

uint8_t GetCtrlIndex(uint32_t ctrlId) {
    for (uint32_t i = 0; i < boundedCount(); ++i)
        if (gQXSystemIT.ctrl[i].ctrlId == ctrlId) return static_cast<uint8_t>(i);
    return 255;
}

uint32_t GetCtrlCount() { return gQXSystemIT.ctrlCount; }

void ClearSlot(QX_IT_CTRL_S* slot) {
    std::memset(static_cast<void*>(slot), 0, sizeof(*slot));
    slot->ctrlId = kFreeSlot;
}

bool AddCtrl(const QX_IT_CTRL_S& slot) {
    SystemHold hold;
    uint32_t at = gQXSystemIT.ctrlCount;
    // Appended only into a free place: a table with a hole never overwrites a controller.
    if (at >= kMaxControllers || gQXSystemIT.ctrl[at].ctrlId != kFreeSlot) return false;
    std::memcpy(static_cast<void*>(&gQXSystemIT.ctrl[at]), &slot, sizeof(slot));
    ++gQXSystemIT.ctrlCount;
    return true;
}

void RemoveLastCtrl() {
    SystemHold hold;
    if (gQXSystemIT.ctrlCount == 0) return;
    QX_IT_CTRL_S& slot = gQXSystemIT.ctrl[gQXSystemIT.ctrlCount - 1];
    if (slot.mutexReady) QXDestroyMutex(&slot.m_ctrlMutex);
    ClearSlot(&slot);
    --gQXSystemIT.ctrlCount;
}

void CleanCtrls() {
    SystemHold hold;
    for (uint32_t i = 0; i < kMaxControllers; ++i) {
        QX_IT_CTRL_S& slot = gQXSystemIT.ctrl[i];
        if (slot.mutexReady) QXDestroyMutex(&slot.m_ctrlMutex);
        ClearSlot(&slot);
        FreeEnclSnapshots(i);
    }
    gQXSystemIT.ctrlCount = 0;
}

void CopyLibParams(uint8_t* out) {
    SystemHold hold;
    std::memcpy(out, gQXSystemIT.params, kLibParamsSize);
}

void StoreLibParams(const uint8_t* in) {
    SystemHold hold;
    std::memcpy(gQXSystemIT.params, in, kLibParamsSize);
}

void FillCtrlList(uint8_t* list, bool usableOnly) {
    SystemHold hold;
    std::memset(list, 0, kCtrlListSize);
    uint32_t count = boundedCount();
    uint32_t written = 0;
    for (uint32_t i = 0, listed = 0; i < kMaxControllers && listed < count; ++i) {
        const QX_IT_CTRL_S& slot = gQXSystemIT.ctrl[i];
        if (slot.ctrlId == kFreeSlot) continue;
        ++listed;
        if (usableOnly && slot.failedRead != nullptr) continue;
        wr32(list, 4 + 4 * written, (slot.ctrlId & 0x00FFFFFF) | kCtrlIdTag);
        ++written;
    }
    wr16(list, 0, static_cast<uint16_t>(written));
}

uint32_t GetCtrlList(QxLibCmdParam* packet) {
    if (packet->dataSize < kCtrlListSize) return QX_ERR_INCORRECT_DATA_SIZE;
    if (packet->pData == 0) return QX_ERR_INCORRECT_DATA_POINTER;
    FillCtrlList(static_cast<uint8_t*>(packetData(packet)));
    return QX_SUCCESS;
}

uint32_t ValidateInput(const QxLibCmdParam* packet) {
    if (packet->cmdType == kSystem || (packet->cmdType == kCheck && packet->cmd != 0)) return QX_SUCCESS;
    if (GetCtrl(packet->ctrlId) != nullptr) return QX_SUCCESS;
    QXLOG(kLogError, "Error: Invalid ctrlId 0x%x", packet->ctrlId);
    return QX_ERR_INVALID_CTRL;
}

bool IsCtrlIT(uint32_t ctrlId) {
    QX_IT_CTRL_S* ctrl = GetCtrl(ctrlId);
    if (ctrl == nullptr) {
        QXLOG(kLogError, "cannot find controller ID 0x%x", ctrlId);
        return true;
    }
    if (ctrl->protocol == kProtocolIt) return true;
    if (ctrl->protocol == 0) {
        QXLOG(kLogInfo, "Protocol not setup for ctrlID:0x%x", ctrlId);
        return true;
    }
    return false;
}

}  // namespace qxit
