// Enclosure-fault and drive-firmware monitors of the IR3 library.
#include "libs/quarrix_ir3/Ir3Monitors.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "libs/quarrix_ir3/Ir3AenRegistration.h"
#include "libs/quarrix_ir3/Ir3Debug.h"
#include "libs/quarrix_ir3/Ir3DeviceCache.h"
#include "libs/quarrix_ir3/Ir3Enclosure.h"
#include "libs/quarrix_ir3/Ir3EventLog.h"
#include "libs/quarrix_ir3/Ir3EventMap.h"
#include "libs/quarrix_ir3/Ir3EventThreads.h"
#include "libs/quarrix_ir3/Ir3PdInfo.h"
#include "libs/quarrix_ir3/Ir3Scsi.h"
#include "libs/quarrix_ir3/Ir3Status.h"
#include "libs/quarrix_ir3/Ir3System.h"
#include "libs/quarrix_ir3/Ir3Transport.h"
#include "qxcore/QxEnclFault.h"
#include "qxcore/QxEventCatalogue.h"
#include "qxcore/QxMonitor.h"

namespace qxir3 {

namespace {

const uint32_t kPdListSize = 6152;
const uint32_t kPdListHead = 8;
const uint32_t kPdListRoom = (kPdListSize - kPdListHead) / kPdListEntry;
const uint32_t kStepMs = 3000;
const uint32_t kSweepMs = 300000;
const uint16_t kLocalePd = 0x0002;
const uint16_t kLocaleEnclosure = 0x0004;
const uint8_t kArgPd = 10;
const uint8_t kArgEnclElement = 23;
const uint32_t kArgs = 32;
const uint32_t kDescAt = 128;
const uint32_t kInquiryLength = 96;

static_assert(qxcore::kEnclStatusExBytes == kEnclSnapshotSize, "snapshots hold the extended status record");

struct FwRev {
    char revision[4];
    uint32_t sasAddr[2];
};

struct MonitorState {
    uint8_t* snapshot[kEnclSnapshots];
    FwRev fwRev[kMaxFwRevEntries];
    uint32_t fwRevCount;
};

MonitorState gState[QX_MAX_CONTROLLERS];
// Never destroyed: the library's clean-up may run after the process's static destructors.
qxcore::MonitorThread& gMonitor = *new qxcore::MonitorThread();

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<uint8_t, FreeDeleter>;

// Runs fn under the controller's mutex: the monitor's SCSI and SES traffic does not interleave
// with the commands of other threads.
template <class Fn>
uint32_t locked(QX_CTRL_S* ctrl, Fn fn) {
    uint32_t rval = QXAcquireMutex(&ctrl->ctrlMutex);
    if (rval != QX_SUCCESS) return rval;
    rval = fn();
    QXReleaseMutex(&ctrl->ctrlMutex);
    return rval;
}

// The next queue record of a controller slot, stamped with its sequence number and time; null
// when the slot's 128 places are taken.
uint8_t* nextEvent(uint32_t ci, uint32_t code) {
    EventRecord* records = LibraryEvents(ci);
    if (records == nullptr) return nullptr;
    if (gQXEventCount[ci] >= kLibraryEventsPerCtrl) {
        QXDebugLog("monitorEnclosureFault: event queue full for ctrlIndex %d; event %d dropped\n", ci, code);
        return nullptr;
    }
    uint8_t* r = records[gQXEventCount[ci]++];
    std::memset(r, 0, kEventRecord);
    wr32(r, 0, gMaxQxirEvents[ci]++);
    wr32(r, 4, GetCurrentEventTime());
    wr32(r, 8, code);
    return r;
}

void describe(uint8_t* r, const char* desc) {
    size_t n = strnlen(desc, 127);
    std::memcpy(r + kDescAt, desc, n);
    r[kDescAt + n] = 0;
}

void queueDriveEvent(uint32_t ci, uint32_t code, int8_t cls, uint8_t enclIndex, uint8_t slot, uint16_t deviceId) {
    uint8_t* r = nextEvent(ci, code);
    if (r == nullptr) return;
    wr16(r, 12, kLocalePd);
    r[15] = static_cast<uint8_t>(cls);
    r[16] = kArgPd;
    wr16(r, kArgs, deviceId);
    r[kArgs + 2] = enclIndex;
    r[kArgs + 3] = slot;
    char desc[kDescBuffer] = {0};
    uint32_t pd = deviceId | (static_cast<uint32_t>(enclIndex) << 16) | (static_cast<uint32_t>(slot) << 24);
    GenerateDescStr(desc, kArgPd, qxcore::EventDescriptionText(code), 1, pd);
    describe(r, desc);
}

void queueEnclosureEvent(uint32_t ci, uint32_t code, int8_t cls, uint8_t enclIndex, uint16_t enclDevId,
                         uint32_t element) {
    uint8_t* r = nextEvent(ci, code);
    if (r == nullptr) return;
    wr16(r, 12, kLocaleEnclosure);
    r[15] = static_cast<uint8_t>(cls);
    r[16] = kArgEnclElement;
    wr16(r, kArgs, enclDevId);
    r[kArgs + 2] = enclIndex;
    wr32(r, kArgs + 4, element);
    char desc[kDescBuffer] = {0};
    GenerateDescStr(desc, kArgEnclElement, qxcore::EventDescriptionText(code), 2, static_cast<uint32_t>(enclIndex),
                    element);
    describe(r, desc);
}

struct EnclTarget {
    uint32_t ci;
    uint8_t enclIndex;
    uint16_t enclDevId;
};

void queueChange(void* context, uint32_t code, int8_t cls, uint32_t element) {
    const EnclTarget* t = static_cast<const EnclTarget*>(context);
    queueEnclosureEvent(t->ci, code, cls, t->enclIndex, t->enclDevId, element);
}

// A drive whose RAID physical disk number is set is hidden from the host; a volume member is one
// with a volume target.
bool hidden(const QX_IR_PD_INFO_S& pd) { return pd.physDiskNum != kNotRaidMember; }
bool inVolume(const QX_IR_PD_INFO_S& pd) { return hidden(pd) && pd.ldTargetId != kNoHandle; }

uint32_t inquiry(QX_CTRL_S* ctrl, const QX_IR_PD_INFO_S& pd, uint8_t* data) {
    return locked(ctrl,
                  [&] { return FireSCSIInquiry(ctrl->ctrlId, pd.devHandle, hidden(pd), 0, kInquiryLength, data); });
}

void setFwRev(FwRev* e, const uint8_t* data, uint64_t sasAddr) {
    std::memcpy(e->revision, data + 32, sizeof(e->revision));
    e->sasAddr[0] = static_cast<uint32_t>(sasAddr);
    e->sasAddr[1] = static_cast<uint32_t>(sasAddr >> 32);
}

uint64_t sasOf(const FwRev& e) { return e.sasAddr[0] | (static_cast<uint64_t>(e.sasAddr[1]) << 32); }

// The enclosure monitor's own slot of a controller, or -1.
int indexOf(uint32_t ctrlId) {
    int slot = SlotOf(ctrlId);
    return slot >= 0 && slot < static_cast<int>(QX_MAX_CONTROLLERS) ? slot : -1;
}

void* monitorEnclosureFault(void*) {
    // Each step waits on the thread itself, so that the library's exit ends it at once.
    qxcore::RunSweepMonitor(
        &gQXExitEnclosureMonitor, kStepMs, kSweepMs, [](uint32_t ms) { return gMonitor.wait(ms); },
        monitorEnclosureFaultPass);
    return nullptr;
}

}  // namespace

uint32_t setupEnclosureFaultMonitor() {
    if (gMonitor.running()) return QX_SUCCESS;
    gQXExitEnclosureMonitor = 0;
    if (gMonitor.start(monitorEnclosureFault) != 0) {
        QXDebugLog("setupEnclosureFaultMonitor: pthread_create failed\n");
        return QX_ERR_THREAD_SETUP_FAILED;
    }
    return QX_SUCCESS;
}

bool StopEnclosureFaultMonitor() {
    if (!gMonitor.running()) return false;
    QXDebugLog("CleanupAenHandler: Calling pthread_cancel\n");
    QXDebugLog("CleanupAenHandler: Calling pthread_join\n");
    int rc = gMonitor.join();
    if (rc != 0)
        QXDebugLog("CleanupAenHandler: pthread_join failed, thread may have already exited, errno = 0x%x\n", rc);
    return true;
}

void monitorEnclosureFaultPass() {
    uint32_t count = GetCtrlCount();
    for (uint32_t i = 0; i < count && i < QX_MAX_CONTROLLERS && gQXExitEnclosureMonitor == 0; ++i) {
        QX_CTRL_S* ctrl = GetCtrlByIndex(i);
        if (ctrl == nullptr) {
            QXDebugLog("monitorEnclosureFault: ptrCtrl for ctrlId %d is NULL\n", i);
            continue;
        }
        if (ctrl->failedRead != nullptr) continue;
        int ci = indexOf(ctrl->ctrlId);
        if (ci < 0) continue;
        QXDebugLog("monitorEnclosureFault: entry ctrlId %d\n", ctrl->ctrlId);
        // Only this controller's queue: another controller's records may still be on their way.
        gQXEventCount[ci] = 0;
        ClearLibraryEvents(ci);
        Buffer list(static_cast<uint8_t*>(std::calloc(1, kPdListSize)));
        if (!list) {
            QXDebugLog("monitorEnclosureFault: Memory alloc failed\n");
            return;
        }
        uint32_t rval = QXAcquireMutex(&ctrl->ctrlMutex);
        if (rval != QX_SUCCESS) QXDebugLog("monitorEnclosureFault: QXAcquireMutex Failed %d\n", rval);
        uint32_t listed = GetPDListIR(ctrl->ctrlId, list.get(), kPdListSize);
        if (rval == QX_SUCCESS && (rval = QXReleaseMutex(&ctrl->ctrlMutex)) != QX_SUCCESS)
            QXDebugLog("monitorEnclosureFault: QXReleaseMutex Failed %d\n", rval);
        if (listed == QX_SUCCESS) {
            QXDebugLog("monitorEnclosureFault: Calling monitorPdFwRev");
            monitorPdFwRev(ctrl->ctrlId, list.get());
            uint32_t n = rd32(list.get(), 4) < kPdListRoom ? rd32(list.get(), 4) : kPdListRoom;
            for (uint32_t k = 0; k < n && gQXExitEnclosureMonitor == 0; ++k) {
                const uint8_t* e = list.get() + kPdListHead + kPdListEntry * k;
                if (rd16(e, 0) == rd16(e, 2)) getEnclosureFault(ctrl->ctrlId, rd16(e, 0), e[4]);
            }
        }
        list.reset();
        gAenRegIR.RetrieveNewAens();
    }
}

void TakeMonitorSnapshots(uint32_t ctrlId) {
    Buffer list(static_cast<uint8_t*>(std::calloc(1, kPdListSize)));
    if (!list || GetPDListIR(ctrlId, list.get(), kPdListSize) != QX_SUCCESS) return;
    uint32_t n = rd32(list.get(), 4) < kPdListRoom ? rd32(list.get(), 4) : kPdListRoom;
    for (uint32_t k = 0; k < n; ++k) {
        const uint8_t* e = list.get() + kPdListHead + kPdListEntry * k;
        if (rd16(e, 0) == rd16(e, 2))
            initEnclosureStatus(ctrlId, rd16(e, 0), e[4]);
        else if (e[6] == 0)
            initPdFwRevList(ctrlId, rd16(e, 0));
    }
}

uint32_t initEnclosureStatus(uint32_t ctrlId, uint16_t enclDevId, uint8_t enclIndex) {
    QX_CTRL_S* ctrl = GetCtrl(ctrlId);
    int ci = indexOf(ctrlId);
    if (ctrl == nullptr || ci < 0) {
        QXDebugLog("initEnclosureStatus: Null controller pointer.");
        return QX_ERR_INCORRECT_DATA_POINTER;
    }
    if (enclIndex >= kEnclSnapshots) {
        QXDebugLog("initEnclosureStatus: enclosure index %d has no snapshot place", enclIndex);
        return QX_ERR_INVALID_PARAMETER;
    }
    Buffer work(static_cast<uint8_t*>(std::calloc(1, kEnclSnapshotSize)));
    if (!work) {
        QXDebugLog("initEnclosureStatus: Memory allocation of ptrCurEnclStatus failed.");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    uint8_t* snapshot = static_cast<uint8_t*>(std::calloc(1, kEnclSnapshotSize));
    if (snapshot == nullptr) {
        QXDebugLog("initEnclosureStatus: Null pointer for previous enclosure status");
        return QX_ERR_INCORRECT_DATA_POINTER;
    }
    std::free(gState[ci].snapshot[enclIndex]);
    gState[ci].snapshot[enclIndex] = snapshot;
    uint32_t rval = GetEnclStatusExFunc(ctrlId, enclDevId, kEnclSnapshotSize, work.get());
    if (rval == QX_SUCCESS) std::memcpy(snapshot, work.get(), kEnclSnapshotSize);
    return rval;
}

uint32_t initPdFwRevList(uint32_t ctrlId, uint16_t deviceId) {
    QX_CTRL_S* ctrl = GetCtrl(ctrlId);
    int ci = indexOf(ctrlId);
    QX_IR_PD_INFO_S pd;
    if (ctrl == nullptr || ci < 0 || !GetPdByDeviceId(ctrlId, deviceId, &pd)) return QX_SUCCESS;
    MonitorState& s = gState[ci];
    uint8_t data[kInquiryLength];
    uint32_t rval = FireSCSIInquiry(ctrlId, pd.devHandle, hidden(pd), 0, kInquiryLength, data);
    if (rval != QX_SUCCESS) {
        // Not listed: the first pass adds it.
        QXDebugLog("initPdFwRevList: FireSCSIInquiry failed!! pageCode 0, deviceId %d, rval %x\n", deviceId, rval);
        return rval;
    }
    if (s.fwRevCount >= kMaxFwRevEntries) return rval;
    setFwRev(&s.fwRev[s.fwRevCount++], data, pd.sasAddr[0]);
    QXDebugLog("initPdFwRevList: DeviceId %d ------ Firmware Revision %.4s", deviceId,
               reinterpret_cast<char*>(data + 32));
    return rval;
}

uint32_t monitorPdFwRev(uint32_t ctrlId, const uint8_t* pdList) {
    QX_CTRL_S* ctrl = GetCtrl(ctrlId);
    int ci = indexOf(ctrlId);
    if (ctrl == nullptr || ci < 0) return QX_ERR_INVALID_CTRL;
    MonitorState& s = gState[ci];
    uint32_t entries = rd32(pdList, 4) < kPdListRoom ? rd32(pdList, 4) : kPdListRoom;
    auto listed = [&](uint64_t sas) {
        for (uint32_t k = 0; k < entries; ++k)
            if (rd64(pdList + kPdListHead + kPdListEntry * k, 8) == sas) return true;
        return false;
    };
    // Drives that left the list drop out of the revision list, the others keep their order.
    uint32_t kept = 0;
    for (uint32_t k = 0; k < s.fwRevCount && k < kMaxFwRevEntries; ++k)
        if (listed(sasOf(s.fwRev[k]))) s.fwRev[kept++] = s.fwRev[k];
    s.fwRevCount = kept;
    uint32_t rval = QX_SUCCESS;
    for (uint32_t k = 0; k < entries && gQXExitEnclosureMonitor == 0; ++k) {
        uint16_t deviceId = rd16(pdList + kPdListHead + kPdListEntry * k, 0);
        QX_IR_PD_INFO_S pd;
        if (!GetPdByDeviceId(ctrlId, deviceId, &pd) || pd.scsiDevType != 0) continue;
        uint8_t data[kInquiryLength];
        rval = inquiry(ctrl, pd, data);
        if (rval != QX_SUCCESS) {
            QXDebugLog("monitorPdFwRev: FireSCSIInquiry failed!! pageCode 0, deviceId %d, rval %x\n", deviceId, rval);
            continue;
        }
        FwRev* found = nullptr;
        for (uint32_t j = 0; j < kept && found == nullptr; ++j)
            if (sasOf(s.fwRev[j]) == pd.sasAddr[0]) found = &s.fwRev[j];
        if (found == nullptr) {
            if (s.fwRevCount < kMaxFwRevEntries) setFwRev(&s.fwRev[s.fwRevCount++], data, pd.sasAddr[0]);
            continue;
        }
        QXDebugLog("monitorPdFwRev: Firmware Revision stored %.4s", found->revision);
        QXDebugLog("monitorPdFwRev: Firmware Revision from INQ cmd %.4s", reinterpret_cast<char*>(data + 32));
        if (std::memcmp(found->revision, data + 32, sizeof(found->revision)) == 0) {
            QXDebugLog("monitorPdFwRev: Firmware Revision same as previous ");
            continue;
        }
        std::memcpy(found->revision, data + 32, sizeof(found->revision));
        QXDebugLog("monitorPdFwRev: Firmware Revision updated to %.4s", found->revision);
        if (inVolume(pd)) continue;
        queueDriveEvent(static_cast<uint32_t>(ci), kEvtPdFwDownloadComplete, 0, pd.enclIndex, pd.slotNumber, deviceId);
        QXDebugLog("monitorPdFwRev: VX_EVT_PD_FW_DOWNLOAD_COMPLETE -> devId = 0x%x, enclIndex = 0x%x, slot = 0x%x",
                   pd.enclIndex, pd.slotNumber, deviceId);
    }
    return rval;
}

uint32_t getEnclosureFault(uint32_t ctrlId, uint16_t enclDevId, uint8_t enclIndex) {
    QX_CTRL_S* ctrl = GetCtrl(ctrlId);
    if (ctrl == nullptr) {
        QXDebugLog("getEnclosureFault: Null controller pointer.");
        return QX_ERR_INCORRECT_DATA_POINTER;
    }
    int ci = indexOf(ctrlId);
    if (ci < 0) return QX_ERR_INVALID_CTRL;
    Buffer current(static_cast<uint8_t*>(std::calloc(1, kEnclSnapshotSize)));
    if (!current) {
        QXDebugLog("getEnclosureFault: Memory allocation of ptrCurEnclStatus failed.");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    uint8_t* snapshot = enclIndex < kEnclSnapshots ? gState[ci].snapshot[enclIndex] : nullptr;
    if (snapshot == nullptr) {
        QXDebugLog("getEnclosureFault: Null pointer for previous enclosure status");
        return QX_ERR_INCORRECT_DATA_POINTER;
    }
    uint32_t rval =
        locked(ctrl, [&] { return GetEnclStatusExFunc(ctrlId, enclDevId, kEnclSnapshotSize, current.get()); });
    // A failed read keeps the last good snapshot: a partial record would raise false events next
    // time.
    if (rval != QX_SUCCESS) return rval;
    EnclTarget target = {static_cast<uint32_t>(ci), enclIndex, enclDevId};
    qxcore::CompareEnclStatusEx(snapshot, current.get(), queueChange, &target);
    std::memcpy(snapshot, current.get(), kEnclSnapshotSize);
    return rval;
}

const uint8_t* EnclSnapshotOf(uint32_t slot, uint32_t enclIndex) {
    if (slot >= QX_MAX_CONTROLLERS || enclIndex >= kEnclSnapshots) return nullptr;
    return gState[slot].snapshot[enclIndex];
}

uint32_t FwRevCount(uint32_t slot) { return slot < QX_MAX_CONTROLLERS ? gState[slot].fwRevCount : 0; }

void FreeMonitorState(uint32_t slot) {
    if (slot >= QX_MAX_CONTROLLERS) return;
    for (uint8_t*& p : gState[slot].snapshot) {
        std::free(p);
        p = nullptr;
    }
    gState[slot].fwRevCount = 0;
}

}  // namespace qxir3
