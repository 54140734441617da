// ProcessLibCommandIT: packet checks, controller lookup and mutex, the handler, the status.
#include "libs/quarrix_it/ItDispatch.h"

#include <cstring>

#include "libs/quarrix_it/ItCtrl.h"
#include "libs/quarrix_it/ItDcmd.h"
#include "libs/quarrix_it/ItDeviceCache.h"
#include "libs/quarrix_it/ItEnclList.h"
#include "libs/quarrix_it/ItEnclPages.h"
#include "libs/quarrix_it/ItEventLog.h"
#include "libs/quarrix_it/ItEvents.h"
#include "libs/quarrix_it/ItFlash.h"
#include "libs/quarrix_it/ItFlashRegion.h"
#include "libs/quarrix_it/ItHealth.h"
#include "libs/quarrix_it/ItInit.h"
#include "libs/quarrix_it/ItLocate.h"
#include "libs/quarrix_it/ItLog.h"
#include "libs/quarrix_it/ItOs.h"
#include "libs/quarrix_it/ItPassthru.h"
#include "libs/quarrix_it/ItPdInfo.h"
#include "libs/quarrix_it/ItPsoc.h"
#include "libs/quarrix_it/ItSes.h"
#include "libs/quarrix_it/ItState.h"
#include "libs/quarrix_it/ItTopology.h"
#include "qxcore/QxPages.h"
#include "qxcore/QxTransport.h"

namespace qxit {

namespace {

uint32_t GetPartitionInfo(QxLibCmdParam* packet) {
    if (packet->pData == 0) return QX_ERR_INCORRECT_DATA_POINTER;
    std::memset(packetData(packet), 0, packet->dataSize);
    QXLOG(kLogError, "GetPartitionInfoFunc failed rval = 0x%x", QX_ERR_INVALID_CMD);
    return QX_ERR_INVALID_CMD;
}

uint32_t ExitLibCommand(QxLibCmdParam*) { return ExitLib(); }

uint32_t GetDriverVersion(QxLibCmdParam* packet) {
    if (packet->dataSize < kDriverVersionSize) return QX_ERR_INCORRECT_DATA_SIZE;
    if (packet->pData == 0) return QX_ERR_INCORRECT_DATA_POINTER;
    return GetDriverVersionFunc(packet->ctrlId, static_cast<uint8_t*>(packetData(packet)));
}

uint32_t FlashCtrlFw(QxLibCmdParam* packet) {
    if (gQXSystemIT.modeWord == 2) {
        QXLog(kLogError, "%s: QX_CTRL_CMD_TYPE: Unsupported cmd 0x%x", "ProcessLibCommandIT", packet->cmd);
        return QX_ERR_INVALID_CMD;
    }
    return DecideFlashCommand(packet);
}

uint32_t NotSupportedByCtrl(QxLibCmdParam*) { return QX_ERR_NOT_SUPPORTED_BY_CTRL; }

uint32_t LocateEnclosure(QxLibCmdParam*) {
    QXLOG_AS("ProcessLibCommandIT", kLogError, "QX_LOCATE_ENCL: Command not supported");
    return QX_ERR_INVALID_CMD;
}

#define QX_IT_COMMAND(type, cmd, name, beforeInit, locked, handler) \
    {type, cmd, #name, beforeInit != 0, locked != 0, &handler},
const ItCommandRow kCommands[] = {
#include "libs/quarrix_it/ItCommands.def"
};
#undef QX_IT_COMMAND

bool passesBeforeInit(const QxLibCmdParam* p) {
    if (p->cmd == 5 || p->cmdType == kCheck) return true;
    const ItCommandRow* row = findItCommand(p->cmdType, p->cmd);
    return row != nullptr && row->beforeInit && p->cmdType == kSystem;
}

// The name of a command type that has commands, as its unknown codes are logged; null for the others.
const char* knownTypeName(uint8_t type) {
    switch (type) {
        case kSystem:
            return "QX_SYSTEM_CMD_TYPE";
        case kController:
            return "QX_CTRL_CMD_TYPE";
        case kPd:
            return "QX_PD_CMD_TYPE";
        case kPassThru:
            return "QX_PASSTHRU_CMD_TYPE";
        case kEvent:
            return "QX_EVENT_CMD_TYPE";
        case kEnclosure:
            return "QX_ENCL_CMD_TYPE";
        default:
            return nullptr;
    }
}

uint32_t route(QxLibCmdParam* packet) {
    const ItCommandRow* row = findItCommand(packet->cmdType, packet->cmd);
    if (row != nullptr) return row->handler(packet);
    if (const char* type = knownTypeName(packet->cmdType))
        QXLog(kLogError, "%s: %s: Unsupported cmd 0x%x", "ProcessLibCommandIT", type, packet->cmd);
    else
        QXLog(kLogError, "%s: cmdType = 0x%x, cmd = 0x%x, retVal = 0x%x", "ProcessLibCommandIT", packet->cmdType,
              packet->cmd, QX_ERR_INVALID_CMD);
    return QX_ERR_INVALID_CMD;
}

}  // namespace

const ItCommandRow* itCommandTable(uint32_t* count) {
    *count = sizeof(kCommands) / sizeof(kCommands[0]);
    return kCommands;
}

const ItCommandRow* findItCommand(uint8_t type, uint8_t cmd) {
    for (const ItCommandRow& row : kCommands)
        if (row.type == type && row.cmd == cmd) return &row;
    return nullptr;
}

}  // namespace qxit

using namespace qxit;

int ProcessLibCommandIT(QxLibCmdParam* packet) {
    if (packet == nullptr) return static_cast<int>(QX_ERR_INCORRECT_DATA_POINTER);
    const char* self = "ProcessLibCommandIT";
    if (gQXSystemIT.initialised == 0) {
        if (!passesBeforeInit(packet)) {
            QXLog(kLogError, "%s: Library Init has not been done yet", self);
            return static_cast<int>(QX_ERR_LIB_NOT_INITIALIZED);
        }
    } else {
        QXLog(kLogTrace, "%s: Entry: ctrlId = 0x%x, cmdType = 0x%x, cmd = 0x%x", self, packet->ctrlId, packet->cmdType,
              packet->cmd);
    }
    uint32_t rval = ValidateInput(packet);
    if (rval != QX_SUCCESS) {
        QXLog(kLogError, "%s: Input not validated: retVal 0x%x", self, rval);
        return static_cast<int>(rval);
    }
    if (packet->cmdType == kSystem && packet->cmd == 9) return static_cast<int>(route(packet));
    if (packet->cmdType != kSystem && packet->cmdType != kCheck) {
        QX_IT_CTRL_S* ctrl = GetCtrl(packet->ctrlId);
        if (ctrl == nullptr) return static_cast<int>(QX_ERR_INVALID_CTRL);
        if (ctrl->failedRead != nullptr) {
            QXLog(kLogError, "%s: the %s failed at discovery: 0x%x", self, ctrl->failedRead, ctrl->failedStatus);
            return static_cast<int>(ctrl->failedStatus);
        }
        QXLog(kLogInfo, "%s: pCtrl->iocState 0x%x ", self, ctrl->iocState);
        QXMutexHold hold(&ctrl->m_ctrlMutex);
        if (!hold.ok()) {
            QXLog(kLogError, "%s: Ctrl mutex acquire failed 0x%x", self, hold.result());
            return static_cast<int>(QX_ERR_MUTEX_ACQUIRE_FAILED);
        }
        QXLog(kLogInfo, "%s: Ctrl mutex acquire", self);
        rval = route(packet);
    } else {
        rval = route(packet);
    }
    QXLog(kLogTrace, "%s: Exit cmdType = 0x%x, cmd = 0x%x, retVal = 0x%x", self, packet->cmdType, packet->cmd, rval);
    return static_cast<int>(rval);
}

const char* DiscoveryFailureIT(uint32_t ctrlId, uint32_t* status) { return DiscoveryFailure(ctrlId, status); }

int32_t ControlDeviceNumberIT(uint32_t ctrlId, bool* typeUnknown) { return ControlDeviceNumber(ctrlId, typeUnknown); }
uint32_t DriverStayedBusyIT() { return qxcore::DriverStayedBusyCount(); }
uint32_t PageMarkIT() { return qxcore::PageOutcomeMark(); }
uint32_t FailedPageIT(uint32_t mark, uint32_t status, uint8_t* type, uint8_t* number, uint8_t* write) {
    return qxcore::PageFailedSince(mark, status, type, number, write) ? 1 : 0;
}

uint32_t FailedScsiReadIT(uint32_t ctrlId, uint32_t mark, uint32_t status, uint8_t* opcode, uint16_t* detail,
                          uint16_t* deviceId) {
    uint16_t target = 0;
    if (!qxcore::ScsiReadFailedSince(mark, status, opcode, detail, &target)) return 0;
    QX_IT_CTRL_S* slot = GetCtrl(ctrlId);
    const QX_IT_PD_INFO_S* e = slot != nullptr ? FindPdByTarget(slot, target) : nullptr;
    *deviceId = e != nullptr ? e->deviceId : 0xFFFF;
    return 1;
}

void GateChangesIT(bool watching, bool barred, bool changed) { qxcore::GateChanges(watching, barred, changed); }

uint32_t ChangesSentIT() { return qxcore::ChangesSentCount(); }
