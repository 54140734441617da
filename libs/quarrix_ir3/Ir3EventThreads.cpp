// The IR3 library's event threads: monitor thread, event threads, driver event calls, and the
// registration commands.
#include "libs/quarrix_ir3/Ir3EventThreads.h"

#include <pthread.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "itplatform/ItPlatform.h"
#include "libs/quarrix_ir3/Ir3AenRegistration.h"
#include "libs/quarrix_ir3/Ir3Debug.h"
#include "libs/quarrix_ir3/Ir3EventLog.h"
#include "libs/quarrix_ir3/Ir3Monitors.h"
#include "libs/quarrix_ir3/Ir3SeqQueue.h"
#include "libs/quarrix_ir3/Ir3Status.h"
#include "libs/quarrix_ir3/Ir3System.h"
#include "libs/quarrix_ir3/Ir3Transport.h"
#include "qxcore/QxMonitor.h"
#include "qxcore/QxSeqQueue.h"
#include "qxcore/QxSlots.h"

namespace qxir3 {

uint16_t gMaxDriverEvents = 0;
uint32_t gQXEventCount[64];
uint32_t gMaxQxirEvents[64];

namespace {

struct EventStore {
    EventRecord records[kLibraryEventsPerCtrl];
};

const uint32_t kEventMask0 = 0x30508000;
const uint32_t kEventMask3Bit = 1u << 14;
const uint32_t kTopologyList = 0x1C;

// Never destroyed: the library's clean-up may run after the process's static destructors.
qxcore::MonitorThread& monitorThread = *new qxcore::MonitorThread();

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<uint8_t, FreeDeleter>;

uint32_t eventCall(uint32_t ioctl, uint32_t callback) { return VMWARE_NATIVE_DRV_SUPPORT != 0 ? callback : ioctl; }

// Runs fn under the controller's mutex.
template <class Fn>
uint32_t withCtrlMutex(uint32_t ctrlId, Fn fn) {
    QX_CTRL_S* ctrl = GetCtrl(ctrlId);
    if (ctrl == nullptr) return QX_ERR_INVALID_CTRL;
    uint32_t rval = QXAcquireMutex(&ctrl->ctrlMutex);
    if (rval != QX_SUCCESS) return rval;
    rval = fn();
    QXReleaseMutex(&ctrl->ctrlMutex);
    return rval;
}

uint32_t driverElements() { return DriverEventBufferSize() / kDriverEventSize; }

uint32_t storedLibraryEvents(uint32_t slot) {
    return gQXEventCount[slot] < kLibraryEventsPerCtrl ? gQXEventCount[slot] : kLibraryEventsPerCtrl;
}

int32_t nonNegative(int32_t n) { return n > 0 ? n : 0; }

void deliver(CAenProcessor* p, uint8_t* event, uint8_t flags, const uint8_t* record) {
    QxAenCallback fn = p->callback();
    if (fn == nullptr) return;
    event[2] = flags;
    std::memcpy(event + 12, record, kEventRecord);
    QXDebugLog(
        "GetEventsCallback: Calling Application ed.status = %x, ed.ctrlId = %x, ed.evtDetail.description = %.127s, "
        "ed.evtDetail.seqNum = %x \n",
        rd16(event, 0), rd32(event, 4), reinterpret_cast<const char*>(event + 12 + 128), rd32(event, 12));
    int rc = fn(event);
    QXDebugLog("GetEventsCallback: App callback cRet %d\n", rc);
}

void deliverRecords(CAenProcessor* p, uint8_t* event, uint8_t flags, const std::vector<uint8_t>& records,
                    uint32_t produced) {
    for (uint32_t k = 0; k < produced && (k + 1) * kEventRecord <= records.size() && gQuitAEN == 0; ++k)
        deliver(p, event, flags, &records[k * kEventRecord]);
}

// Record slots the driver events from next on need: one each, a topology change list one per
// entry.
uint32_t driverCapacity(const CCircularQueue& q, uint32_t next, uint32_t n) {
    if (q.count() == 0) return 0;
    int32_t start = q.indexOf(next);
    if (start < 0) start = (q.newestIndex() + 1) % q.count();
    uint32_t capacity = n;
    for (uint32_t k = 0; k < n; ++k) {
        const uint8_t* ev = q.record(static_cast<uint32_t>((start + k) % q.count()));
        if (ev == nullptr) break;
        QXDebugLog("GetEventsCallback: pInfo->EventType = %x\n", rd32(ev, 0));
        if (rd32(ev, 0) == kTopologyList && ev[8 + 8] > 1) capacity += ev[8 + 8] - 1u;
    }
    return capacity > 0xFFFF ? 0xFFFF : capacity;
}

// Driver events of registered controller i; false ends the thread.
bool driverPass(CAenProcessor* p, uint32_t i, uint8_t* batch, uint8_t* event) {
    const QX_REG_CTRL_S entry = p->m_regCtrl[i];
    QXDebugLog("GetEventsCallback: Retrieving driver events\n");
    uint32_t rval = GetDriverEventsWithMutex(entry.ctrlId, batch, DriverEventBufferSize());
    wr16(event, 0, static_cast<uint16_t>(rval));
    if (rval != QX_SUCCESS) return true;
    CCircularQueue q(qxcore::kSeqDriverEvents, batch, driverElements());
    uint32_t next = p->m_drvEvtSeqNum[i];
    uint32_t from = next;
    int32_t n = nonNegative(q.GetCount(&from, entry.ctrlId));
    QXDebugLog("GetEventsCallback: saved driver evt seq# = %d drvCount = %d\n", next, n);
    if (n > 0) {
        uint32_t capacity = driverCapacity(q, from, static_cast<uint32_t>(n));
        std::vector<uint8_t> records;
        try {
            records.assign(static_cast<size_t>(capacity) * kEventRecord, 0);
        } catch (const std::bad_alloc&) {
            QXDebugLog("GetEventsCallBack : pEvtDetail(driver events) Memory alloc failed\n");
            return false;
        }
        QX_MAP_EVT_S map = {&q, entry.ctrlId, entry.classLocale, from, static_cast<uint16_t>(capacity)};
        rval = MapDriverEventsWithMutex(entry.ctrlId, &map, records.data());
        if (rval != QX_SUCCESS) QXDebugLog("GetEventsCallback: MapDriverEventsWithMutex failed nResult %X\n", rval);
        deliverRecords(p, event, kSourceDriver, records, map.numEntries);
    }
    int16_t newest = q.newestIndex();
    if (newest >= 0) {
        p->m_drvEvtSeqNum[i] = q.sequenceNumbers()[newest] + 1;
        QXDebugLog("GetEventsCallback: incremented by one m_drvEvtSeqNum[cno] %d \n", p->m_drvEvtSeqNum[i]);
    }
    return true;
}

// Firmware log entries of registered controller i; false ends the thread.
bool firmwarePass(CAenProcessor* p, uint32_t i, uint8_t* event) {
    const QX_REG_CTRL_S entry = p->m_regCtrl[i];
    QXDebugLog("GetEventsCallback: Retrieving fw events\n");
    uint8_t* raw = nullptr;
    uint32_t length = 0;
    uint32_t rval = GetFirmwareLogWithMutex(entry.ctrlId, &raw, &length);
    Buffer page(raw);
    if (rval != QX_SUCCESS) {
        QXDebugLog("GetEventsCallback: GetFirmwareLogWithMutex failed nResult %X\n", rval);
        wr16(event, 0, static_cast<uint16_t>(rval));
        return true;
    }
    wr16(event, 0, 0);
    uint32_t entries = LogPage0Entries(page.get(), length);
    if (entries == 0) return true;
    CCircularQueue q(qxcore::kSeqFirmwareLog, page.get() + kLogPageHeader, entries);
    uint32_t from = entry.fwLogSeqNum;
    int32_t n = nonNegative(q.GetCount(&from, entry.ctrlId));
    if (n > 0) {
        std::vector<uint8_t> records;
        try {
            records.assign(static_cast<size_t>(n) * kEventRecord, 0);
        } catch (const std::bad_alloc&) {
            QXDebugLog("GetEventsCallBack : pEvtDetail(firmware log): Memory alloc failed\n");
            return false;
        }
        QX_MAP_EVT_S map = {&q, entry.ctrlId, entry.classLocale, from, static_cast<uint16_t>(n)};
        rval = MapFirmwareLogWithMutex(entry.ctrlId, &map, records.data());
        if (rval != QX_SUCCESS) QXDebugLog("GetEventsCallback: MapFirmwareLogWithMutex failed nResult %X\n", rval);
        deliverRecords(p, event, kSourceFirmwareLog, records, map.numEntries);
    }
    int16_t newest = q.newestIndex();
    if (newest >= 0) {
        // Under the registration's mutex, as a log clear writes it.
        QXAcquireMutex(&p->m_mutex);
        p->m_regCtrl[i].fwLogSeqNum = (q.sequenceNumbers()[newest] + 1) & 0xFFFF;
        QXReleaseMutex(&p->m_mutex);
    }
    return true;
}

void libraryPass(CAenProcessor* p, uint32_t i, uint32_t slot, uint8_t* event) {
    uint32_t stored = storedLibraryEvents(slot);
    if (CountLibraryEvents(slot, p->m_libEvtSeqNum[i], p->m_regCtrl[i].ctrlId) > 0) {
        EventRecord* records = LibraryEvents(slot);
        for (uint32_t k = 0; k < stored && gQuitAEN == 0; ++k) deliver(p, event, kSourceLibrary, records[k]);
    }
    p->m_libEvtSeqNum[i] = gMaxQxirEvents[slot];
}

// Whether another pass is wanted; clears the thread's mark when not.
bool passAgain(CAenProcessor* p) {
    const uint32_t rval = QXAcquireMutex(&p->m_mutex);
    if (rval != QX_SUCCESS) {
        QXDebugLog("GetEventsCallback: QXAcquireMutex Failed %d\n", rval);
        return false;
    }
    bool again = p->m_newEventFound != 0 && gQuitAEN == 0;
    if (again) {
        QXDebugLog("GetEventsCallback: m_newEventFound = %d, continuing with next iteration\n", p->m_newEventFound);
        p->m_newEventFound = 0;
    } else {
        p->m_threadRunning = 0;
        QXDebugLog("GetEventsCallback: m_newEventFound is zero, breaking from loop\n");
    }
    QXReleaseMutex(&p->m_mutex);
    return again;
}

void GetEventsCallback(CAenProcessor* p) {
    QXDebugLog("GetEventsCallback: Entry\n");
    Buffer batch(static_cast<uint8_t*>(std::calloc(1, DriverEventBufferSize())));
    bool ok = batch != nullptr;
    if (!ok) QXDebugLog("GetEventsCallback: pEventQueue : Memory alloc failed\n");
    while (ok) {
        uint8_t event[kEventDataSize];
        for (uint32_t i = 0; i < p->m_ctrlCount && i < kMaxAenCtrls && ok && gQuitAEN == 0; ++i) {
            std::memset(event, 0, sizeof(event));
            wr32(event, 4, p->m_regCtrl[i].ctrlId);
            wr32(event, 8, p->m_regId);
            int slot = SlotOf(p->m_regCtrl[i].ctrlId);
            ok = slot >= 0 && driverPass(p, i, batch.get(), event) && firmwarePass(p, i, event);
            if (ok) libraryPass(p, i, static_cast<uint32_t>(slot), event);
        }
        if (ok && passAgain(p)) continue;
        break;
    }
    // Cleared on every way out, so that the registration can be removed.
    QXAcquireMutex(&p->m_mutex);
    p->m_threadRunning = 0;
    QXReleaseMutex(&p->m_mutex);
    QXDebugLog("GetEventsCallback: exit\n");
}

void* EventThreadProc(void* arg) {
    GetEventsCallback(static_cast<CAenProcessor*>(arg));
    return nullptr;
}

void monitorLog(const char* text) { QXDebugLog("%s", text); }

void retrieve() { gAenRegIR.RetrieveNewAens(); }

// Waits for the driver's signal without a time limit; the stop cancels that wait, the one place the
// thread can be cancelled, so it is never cancelled while it holds a lock.
void* vm_monitor(void*) {
    static const qxcore::SignalMonitorHooks hooks = {
        [](int fd, int timeoutMs, short* revents) { return itPlatform()->pollDevice(fd, timeoutMs, revents); },
        retrieve,
        monitorLog,
        "vm_monitor: poll interrupted continuing to poll\n",
        "vm_monitor:  poll failed with return status of POLLERR",
        "vm_monitor:  poll failed with return status of POLLHUP",
        "vm_monitor:  poll failed with return status of POLL",
        "vm_monitor: poll error, halting thread...\n",
        "vm_monitor: child has signalled. Check for AEN\n",
        "vm_monitor: After processing RetrieveNewAens()\n",
    };
    qxcore::RunSignalMonitor(ghVastaDev, &gQuitAEN, kMonitorPollMs, hooks, &monitorThread);
    return nullptr;
}

}  // namespace

uint32_t GetEventQuery(uint32_t ctrlId, uint8_t* record20) {
    std::memset(record20, 0, 20);
    return DriverPassThru(ctrlId, eventCall(kIoctlEventQuery, kCbEventQuery), record20, 20, nullptr);
}

uint32_t EnableEvent(uint32_t ctrlId, const uint8_t* mask16) {
    uint8_t mask[16];
    std::memcpy(mask, mask16, sizeof(mask));
    return DriverPassThru(ctrlId, eventCall(kIoctlEventEnable, kCbEventEnable), mask, sizeof(mask), nullptr);
}

uint32_t GetEventsPage(uint32_t ctrlId, uint8_t* buffer, uint32_t size) {
    std::memset(buffer, 0, size);
    return DriverPassThru(ctrlId, eventCall(kIoctlEventReport, kCbEventReport), buffer, size, nullptr);
}

uint32_t DriverEventBufferSize() {
    return static_cast<uint32_t>(gMaxDriverEvents == 0 ? 200 : gMaxDriverEvents) * kDriverEventSize;
}

uint32_t GetDriverEventsWithMutex(uint32_t ctrlId, uint8_t* buffer, uint32_t size) {
    return withCtrlMutex(ctrlId, [&] { return GetEventsPage(ctrlId, buffer, size); });
}

uint32_t GetFirmwareLogWithMutex(uint32_t ctrlId, uint8_t** page, uint32_t* length) {
    return withCtrlMutex(ctrlId, [&] { return GetLogPage0(ctrlId, page, length); });
}

int32_t CountDriverEvents(const uint8_t* batch, uint32_t next, uint32_t ctrlId, uint32_t* newest) {
    CCircularQueue q(qxcore::kSeqDriverEvents, batch, driverElements());
    int16_t at = q.newestIndex();
    if (newest != nullptr) *newest = at >= 0 ? q.sequenceNumbers()[at] + 1 : 0;
    uint32_t from = newest != nullptr ? *newest : next;
    return nonNegative(q.GetCount(&from, ctrlId));
}

int32_t CountLogEntries(const uint8_t* page, uint32_t length, uint32_t next, uint32_t ctrlId, uint32_t* newest) {
    uint32_t entries = LogPage0Entries(page, length);
    if (entries == 0) return 0;
    CCircularQueue q(qxcore::kSeqFirmwareLog, page + kLogPageHeader, entries);
    int16_t at = q.newestIndex();
    if (newest != nullptr && at >= 0) *newest = (q.sequenceNumbers()[at] + 1) & 0xFFFF;
    uint32_t from = next;
    return nonNegative(q.GetCount(&from, ctrlId));
}

EventRecord* LibraryEvents(uint32_t slot) {
    EventStore* store = qxcore::lastingSlotStore<EventStore, 64>().at(slot);
    return store != nullptr ? store->records : nullptr;
}

void ClearLibraryEvents(uint32_t slot) {
    EventStore* store = qxcore::lastingSlotStore<EventStore, 64>().find(slot);
    if (store != nullptr) std::memset(store, 0, sizeof(*store));
}

void FreeLibraryEvents() {
    qxcore::lastingSlotStore<EventStore, 64>().release();
    // The counts go with their records: a new start stores from 0.
    std::memset(gQXEventCount, 0, sizeof(gQXEventCount));
}

int32_t CountLibraryEvents(uint32_t slot, uint32_t next, uint32_t ctrlId) {
    if (slot >= 64) return 0;
    uint32_t stored = storedLibraryEvents(slot);
    if (stored == 0) return 0;
    CCircularQueue q(qxcore::kSeqLibraryEvents, &LibraryEvents(slot)[0][0], stored);
    uint32_t from = next;
    return nonNegative(q.GetCount(&from, ctrlId));
}

uint32_t EnableIRAEN(const QX_REG_AEN_INPUT_S* input) {
    uint32_t rval = QX_SUCCESS;
    uint32_t count = input->count < kMaxAenCtrls ? input->count : kMaxAenCtrls;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t ctrlId = input->regCtrl[i].ctrlId;
        uint8_t query[20];
        rval = GetEventQuery(ctrlId, query);
        if (rval != QX_SUCCESS) {
            QXDebugLog("EnableIRAEN : GetEventQuery failed; regId = %d, rval = %x\n", static_cast<int>(i), rval);
            continue;
        }
        gMaxDriverEvents = rd16(query, 0);
        if (rd32(query, 4) == kEventMask0 && (rd32(query, 16) & kEventMask3Bit) != 0) continue;
        uint8_t mask[16] = {0};
        wr32(mask, 0, kEventMask0);
        wr32(mask, 12, kEventMask3Bit);
        rval = EnableEvent(ctrlId, mask);
        if (rval != QX_SUCCESS) {
            QXDebugLog("EnableIRAEN : EnableEvent failed; regId = %d, rval = %x\n", static_cast<int>(i), rval);
            return rval;
        }
        if (gMaxDriverEvents == 0) {
            rval = GetEventQuery(ctrlId, query);
            gMaxDriverEvents = rval == QX_SUCCESS ? rd16(query, 0) : 0;
            if (gMaxDriverEvents == 0) gMaxDriverEvents = 200;
        }
    }
    return rval;
}

uint32_t RegisterMonitorSignal() {
    QXDebugLog("RegisterMonitorSignal: Entry\n");
    int cos = 0;
    if (itPlatform()->inCos(&cos) != 0) return QX_ERR_THREAD_SETUP_FAILED;
    QXDebugLog("RegisterMonitorSignal: Register Hardware Dev");
    // A monitor left running by a failed registration is kept.
    if (monitorThread.running()) return QX_SUCCESS;
    gQuitAEN = 0;
    if (monitorThread.start(vm_monitor) != 0) {
        QXDebugLog("RegisterMonitorSignal: pthread_create failed\n");
        return QX_ERR_THREAD_SETUP_FAILED;
    }
    QXDebugLog("RegisterMonitorSignal: Exit\n");
    return QX_SUCCESS;
}

uint32_t QXCreateThread(CAenProcessor* processor) {
    pthread_attr_t attr;
    int ret = pthread_attr_init(&attr);
    if (ret != 0) {
        QXDebugLog("QXCreateThread:pthread_attr_init failed, ret %d, errno %d\n", ret, errno);
        return QX_ERR_THREAD_CREATE_FAILED;
    }
    uint32_t rval = QX_SUCCESS;
    pthread_t thread;
    if ((ret = pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED)) != 0) {
        QXDebugLog("QXCreateThread:pthread_attr_setdetachstate failed, ret %d, errno %d\n", ret, errno);
        rval = QX_ERR_THREAD_CREATE_FAILED;
    } else if ((ret = pthread_create(&thread, &attr, EventThreadProc, processor)) != 0) {
        QXDebugLog("QXCreateThread:pthread_create failed, ret %d, errno %d\n", ret, errno);
        rval = QX_ERR_THREAD_CREATE_FAILED;
    }
    if ((ret = pthread_attr_destroy(&attr)) != 0)
        QXDebugLog("QXCreateThread:pthread_attr_destroy failed, ret %d, errno %d\n", ret, errno);
    return rval;
}

void CleanupAenHandler() {
    gQuitAEN = 1;
    gQXExitEnclosureMonitor = 1;
    QXDebugLog("CleanupAenHandler: Entry\n");
    // Both monitors are cancelled in their waits and joined.
    bool existed = false;
    if (monitorThread.running()) {
        QXDebugLog("CleanupAenHandler: Calling pthread_cancel\n");
        QXDebugLog("CleanupAenHandler: Calling pthread_join\n");
        int rc = monitorThread.join();
        if (rc != 0)
            QXDebugLog("CleanupAenHandler: pthread_join failed, thread may have already exited, errno = 0x%x\n", rc);
        existed = true;
    }
    existed = StopEnclosureFaultMonitor() || existed;
    if (existed) gQuitAEN = 0;
}

uint32_t RegisterForAEN(QxLibCmdParam* packet) {
    const QX_REG_AEN_INPUT_S* input =
        reinterpret_cast<const QX_REG_AEN_INPUT_S*>(static_cast<uintptr_t>(rd32(packet->cmdParam_1b, 8)));
    if (input == nullptr) return QX_ERR_INCORRECT_DATA_POINTER;
    return gAenRegIR.Register(input, static_cast<QX_REG_AEN_OUTPUT_S*>(packetData(packet)));
}

uint32_t UnRegisterForAEN(QxLibCmdParam* packet) { return gAenRegIR.UnRegister(rd32(packet->cmdParam_1b, 8)); }

}  // namespace qxir3
