// Event registrations: the sequence queue, registering and unregistering, counting new events
// and the event threads that serve a registration.
#include "libs/quarrix_it/ItEvents.h"

#include <pthread.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "libs/quarrix_it/ItDeviceCache.h"
#include "libs/quarrix_it/ItEventMap.h"
#include "libs/quarrix_it/ItLog.h"
#include "libs/quarrix_it/ItMonitor.h"
#include "libs/quarrix_it/ItOs.h"
#include "libs/quarrix_it/ItPages.h"
#include "libs/quarrix_it/ItState.h"
#include "qxcore/QxAenInput.h"
#include "qxcore/QxSeqQueue.h"
#include "qxcore/QxSlots.h"

namespace qxit {

CAenRegistration gAenRegIT;
uint16_t gMaxDriverEvents = 0;
uint32_t gQXEventCount[64];
uint32_t gMaxQxitEvents[64];
uint64_t MAX_U32_SEQUENCE_SPACE = 0;
uint32_t MAX_U16_SEQUENCE_SPACE = 0;

namespace {

struct EventStore {
    EventRecord records[kLibraryEventsPerCtrl];
};

const uint32_t kRetrievalPauseMs = 2000;
const uint32_t kLogPageStart = 68;

uint32_t recordSize(uint8_t type) { return qxcore::SeqRecordSize(type); }

uint32_t driverBufferSize() { return static_cast<uint32_t>(gMaxDriverEvents == 0 ? 200 : gMaxDriverEvents) * 200; }

struct QueueDeleter {
    void operator()(CCircularQueue* q) const { CCircularQueue_Destructor(q); }
};
using Queue = std::unique_ptr<CCircularQueue, QueueDeleter>;
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<uint8_t, FreeDeleter>;

Queue makeQueue(uint8_t type, const uint8_t* records, uint32_t count) {
    CCircularQueue* q = nullptr;
    if (CCircularQueue_Constructor(&q, type, records, count) != QX_SUCCESS) return Queue();
    return Queue(q);
}

// Fetches the driver's events of a controller under its mutex.
uint32_t GetDriverEventsWithMutex(uint32_t ctrlId, uint8_t* buffer, uint32_t size) {
    return WithCtrlMutex(__func__, ctrlId, [&] {
        uint32_t rval = GetEventsPageFunc(ctrlId, buffer, size);
        if (rval != QX_SUCCESS) QXLOG_AS("GetDriverEventsWithMutex", kLogError, "GetEventsPage Failed 0x%x", rval);
        return rval;
    });
}

uint32_t GetFirmwareLogWithMutex(uint32_t ctrlId, uint8_t** page, uint32_t* length) {
    return WithCtrlMutex(__func__, ctrlId, [&] {
        uint32_t rval = GetLogPage0(ctrlId, page, length);
        if (rval != QX_SUCCESS) QXLOG_AS("GetFirmwareLogWithMutex", kLogError, "GetLogPage0 Failed 0x%x", rval);
        return rval;
    });
}

// Entries of a log page, bounded by the bytes the page really holds.
uint32_t logEntries(const uint8_t* page, uint32_t length) {
    if (page == nullptr || length < 20) return 0;
    uint32_t n = rd16(page, 16);
    uint32_t room = (length - 20) / kLogEntrySize;
    return n < room ? n : room;
}

// New driver events from next on in a fetched batch. With newest, counts from after the batch's
// newest entry, whose sequence + 1 it gets (next when the batch is empty).
int32_t countDriver(const uint8_t* batch, uint32_t next, uint32_t ctrlId, uint32_t* newest) {
    Queue q = makeQueue(kQueueDriver, batch, driverBufferSize() / kDriverEventSize);
    if (!q) return 0;
    int16_t n = GetNewestElementIndex(q.get());
    if (newest != nullptr) *newest = n >= 0 ? q->m_seqQueue[n] + 1 : next;
    uint32_t from = newest != nullptr ? *newest : next;
    return GetQueueCount(q.get(), &from, ctrlId);
}

int32_t countLog(const uint8_t* page, uint32_t length, uint32_t next, uint32_t ctrlId, uint32_t* newest) {
    uint32_t entries = logEntries(page, length);
    if (entries == 0) return 0;
    Queue q = makeQueue(kQueueFirmwareLog, page + 20, entries);
    if (!q) return 0;
    int16_t n = GetNewestElementIndex(q.get());
    if (newest != nullptr && n >= 0) *newest = (q->m_seqQueue[n] + 1) & 0xFFFF;
    uint32_t from = next;
    return GetQueueCount(q.get(), &from, ctrlId);
}

int32_t countLibrary(uint8_t index, uint32_t next, uint32_t ctrlId) {
    if (index >= 64) return 0;
    // No record stored: the store is not made for a count.
    uint32_t stored = gQXEventCount[index] < kLibraryEventsPerCtrl ? gQXEventCount[index] : kLibraryEventsPerCtrl;
    if (stored == 0) return 0;
    EventRecord* records = LibraryEvents(index);
    if (records == nullptr) return 0;
    Queue q = makeQueue(kQueueLibrary, &records[0][0], stored);
    if (!q) return 0;
    uint32_t from = next;
    return GetQueueCount(q.get(), &from, ctrlId);
}

// The record a registration's callback receives for one of its controller entries: prepared with
// every byte 0 but the controller and registration ids, then a fetch's status and each delivered
// event written into it as they come.
class AenEvent {
public:
    AenEvent(CAenProcessor* p, uint32_t ctrlId) : p(p) {
        std::memset(bytes, 0, sizeof(bytes));
        wr32(bytes, 4, ctrlId);
        wr32(bytes, 8, p->m_regId);
    }
    void setStatus(uint16_t status) { wr16(bytes, 0, status); }
    // Hands one event to the callback (when there is one); no library lock is held.
    void deliver(uint8_t flags, const uint8_t* record) {
        if (p->m_regAenInput.pFunc == 0) return;
        bytes[2] = flags;
        std::memcpy(bytes + 12, record, kEventRecordSize);
        QXLog(kLogInfo,
              "%s: Calling Application ed.status = 0x%x, ed.ctrlId = 0x%x, ed.evtDetail.description = %.128s, "
              "ed.evtDetail.seqNum = 0x%x ",
              "CAenProcessor_GetEventsCallback", rd16(bytes, 0), rd32(bytes, 4),
              reinterpret_cast<const char*>(bytes + 12 + 128), rd32(bytes, 12));
        QXLog(kLogInfo, "%s: App callback cRet 0x%x", "CAenProcessor_GetEventsCallback", static_cast<unsigned>(call()));
    }
    void deliverAll(uint8_t flags, const std::vector<uint8_t>& records) {
        for (size_t at = 0; at + kEventRecordSize <= records.size(); at += kEventRecordSize)
            deliver(flags, &records[at]);
    }
    // A failed fetch: the record as it stands, with the status, when a callback is registered.
    int reportFailure(uint16_t status) {
        setStatus(status);
        return p->m_regAenInput.pFunc != 0 ? call() : 0;
    }

private:
    int call() {
        QxAenCallback fn = reinterpret_cast<QxAenCallback>(static_cast<uintptr_t>(p->m_regAenInput.pFunc));
        return fn(bytes);
    }
    CAenProcessor* p;
    uint8_t bytes[268];
};

std::vector<uint8_t> takeRecords(const std::vector<uint8_t>& all, uint16_t produced) {
    return std::vector<uint8_t>(all.begin(), all.begin() + static_cast<size_t>(produced) * kEventRecordSize);
}

// New driver events of entry i mapped to records; the next wanted sequence number moves past the
// batch's newest. False when the fetch failed (its status in *status).
bool driverPass(CAenProcessor* p, uint32_t i, uint8_t* batch, std::vector<uint8_t>* out, uint32_t* status) {
    uint32_t ctrlId, classLocale, next;
    {
        QXMutexHold own(&p->m_mutex);
        ctrlId = p->m_regAenInput.regCtrl[i].ctrlId;
        classLocale = p->m_regAenInput.regCtrl[i].classLocale;
        next = p->m_drvEvtSeqNum[i];
    }
    *status = GetDriverEventsWithMutex(ctrlId, batch, driverBufferSize());
    if (*status != QX_SUCCESS) return false;
    Queue q = makeQueue(kQueueDriver, batch, driverBufferSize() / kDriverEventSize);
    if (!q) return true;
    uint32_t from = next;
    const int32_t count = GetQueueCount(q.get(), &from, ctrlId);
    if (count > 0) {
        uint32_t needed = DriverRecordsNeeded(q.get(), from, static_cast<uint32_t>(count));
        if (needed > 0xFFFF) needed = 0xFFFF;
        std::vector<uint8_t> records(static_cast<size_t>(needed) * kEventRecordSize, 0);
        QX_MAP_EVT_S map = {q.get(), ctrlId, classLocale, next, static_cast<uint16_t>(needed)};
        uint32_t rval = MapDriverEventsWithMutex(ctrlId, &map, records.data());
        if (rval != QX_SUCCESS)
            QXLOG_AS("CAenProcessor_GetEventsCallback", kLogError, "MapDriverEventsWithMutex failed nResult 0x%x",
                     rval);
        *out = takeRecords(records, rval == QX_SUCCESS ? map.numEntries : 0);
    }
    int16_t newest = GetNewestElementIndex(q.get());
    if (newest >= 0) {
        QXMutexHold own(&p->m_mutex);
        p->m_drvEvtSeqNum[i] = q->m_seqQueue[newest] + 1;
    }
    return true;
}

// New firmware-log entries of entry i mapped to records, as driverPass.
bool firmwarePass(CAenProcessor* p, uint32_t i, std::vector<uint8_t>* out, uint32_t* status) {
    uint32_t ctrlId, classLocale, next;
    {
        QXMutexHold own(&p->m_mutex);
        ctrlId = p->m_regAenInput.regCtrl[i].ctrlId;
        classLocale = p->m_regAenInput.regCtrl[i].classLocale;
        next = p->m_regAenInput.regCtrl[i].seqNum;
    }
    uint8_t* page = nullptr;
    uint32_t length = 0;
    *status = GetFirmwareLogWithMutex(ctrlId, &page, &length);
    Buffer owned(page);
    if (*status != QX_SUCCESS) {
        QXLOG_AS("CAenProcessor_GetEventsCallback", kLogError, "GetFirmwareLogWithMutex failed nResult 0x%x", *status);
        return false;
    }
    uint32_t entries = logEntries(page, length);
    if (entries == 0) return true;
    Queue q = makeQueue(kQueueFirmwareLog, page + 20, entries);
    if (!q) return true;
    uint32_t from = next;
    int32_t count = GetQueueCount(q.get(), &from, ctrlId);
    if (count > 0) {
        std::vector<uint8_t> records(static_cast<size_t>(count) * kEventRecordSize, 0);
        QX_MAP_EVT_S map = {q.get(), ctrlId, classLocale, next, static_cast<uint16_t>(count)};
        uint32_t rval = MapFirmwareLogWithMutex(ctrlId, &map, records.data());
        *out = takeRecords(records, rval == QX_SUCCESS ? map.numEntries : 0);
    }
    int16_t newest = GetNewestElementIndex(q.get());
    if (newest >= 0) {
        QXMutexHold own(&p->m_mutex);
        p->m_regAenInput.regCtrl[i].seqNum = (q->m_seqQueue[newest] + 1) & 0xFFFF;
    }
    return true;
}

// One registration's event thread: passes over its controllers until a pass finds nothing new.
void* EventThreadProc(void* arg) {
    CAenProcessor* p = static_cast<CAenProcessor*>(arg);
    Buffer batch(static_cast<uint8_t*>(std::calloc(1, driverBufferSize())));
    for (;;) {
        if (!batch) {
            QXLOG_AS("CAenProcessor_GetEventsCallback", kLogError, "[pEventQueue] Memory alloc failed");
            break;
        }
        p->m_newEventFound = 0;
        bool ended = false;
        for (uint32_t i = 0; i < p->m_regAenInput.count && i < 64 && !ended; ++i) {
            uint32_t ctrlId = p->m_regAenInput.regCtrl[i].ctrlId;
            uint8_t ci = GetCtrlIndex(ctrlId);
            if (ci >= 64) {
                ended = true;
                break;
            }
            AenEvent event(p, ctrlId);
            std::vector<uint8_t> records;
            uint32_t status = QX_SUCCESS;
            if (driverPass(p, i, batch.get(), &records, &status)) {
                event.deliverAll(kEventSourceDriver, records);
            } else {
                int cret = event.reportFailure(static_cast<uint16_t>(status));
                QXLog(kLogError, "%s: GetEvents failed!! nResult 0x%x, App callback cret 0x%x",
                      "CAenProcessor_GetEventsCallback", status, static_cast<unsigned>(cret));
            }
            records.clear();
            if (firmwarePass(p, i, &records, &status)) {
                event.setStatus(0);
                event.deliverAll(kEventSourceFirmware, records);
            } else {
                event.reportFailure(static_cast<uint16_t>(status));
            }
            uint32_t stored = std::min<uint32_t>(gQXEventCount[ci], kLibraryEventsPerCtrl);
            uint32_t next;
            {
                QXMutexHold own(&p->m_mutex);
                next = p->m_qxEvtSeqNum[i];
            }
            if (countLibrary(ci, next, ctrlId) > 0)
                for (uint32_t k = 0; k < stored; ++k) event.deliver(kEventSourceLibrary, LibraryEvents(ci)[k]);
            QXMutexHold own(&p->m_mutex);
            p->m_qxEvtSeqNum[i] = gMaxQxitEvents[ci];
        }
        QXMutexHold own(&p->m_mutex);
        if (!ended && p->m_newEventFound != 0) {
            QXLOG_AS("CAenProcessor_GetEventsCallback", kLogInfo,
                     "This->m_newEventFound = 0x%x, Continuing with next iteration", p->m_newEventFound);
            continue;
        }
        break;
    }
    // Cleared on every way out, so an early end never blocks unregistering.
    QXMutexHold own(&p->m_mutex);
    p->m_callbackInProgress = 0;
    QXLOG_AS("CAenProcessor_GetEventsCallback", kLogInfo, "m_newEventFound is zero, breaking from loop");
    return nullptr;
}

uint32_t QXCreateEventThread(CAenProcessor* p) {
    const char* self = "QXCreateEventThread";
    pthread_attr_t attr;
    int ret = pthread_attr_init(&attr);
    if (ret != 0) {
        QXLog(kLogError, "%s:pthread_attr_init failed, ret 0x%x, errno 0x%x", self, ret, errno);
        return QX_ERR_THREAD_CREATE_FAILED;
    }
    uint32_t rval = QX_SUCCESS;
    pthread_t thread;
    if ((ret = pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED)) != 0) {
        QXLog(kLogError, "%s:pthread_attr_setdetachstate failed, ret 0x%x, errno 0x%x", self, ret, errno);
        rval = QX_ERR_THREAD_CREATE_FAILED;
    } else if ((ret = pthread_create(&thread, &attr, EventThreadProc, p)) != 0) {
        QXLog(kLogError, "%s:pthread_create failed, ret 0x%x, errno 0x%x", self, ret, errno);
        rval = QX_ERR_THREAD_CREATE_FAILED;
    }
    pthread_attr_destroy(&attr);
    return rval;
}

uint32_t EnableIRAEN(const QX_REG_AEN_INPUT_S* input) {
    uint32_t rval = QX_SUCCESS;
    uint32_t count = input->count < 64 ? input->count : 64;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t ctrlId = input->regCtrl[i].ctrlId;
        uint8_t query[20];
        rval = GetEventQuery(ctrlId, query);
        if (rval != QX_SUCCESS) {
            QXLOG(kLogError, "GetEventQuery failed, regId %d, rval 0x%x", static_cast<int>(i), rval);
            continue;
        }
        gMaxDriverEvents = rd16(query, 0);
        if (rd32(query, 4) == kEventMask0 && rd32(query, 8) == kEventMask1) {
            if (gMaxDriverEvents == 0) gMaxDriverEvents = 200;
            continue;
        }
        QXLOG(kLogInfo, "EnableEvent calling");
        uint8_t mask[16] = {0};
        wr32(mask, 0, kEventMask0);
        wr32(mask, 4, kEventMask1);
        uint32_t enabled = EnableEvent(ctrlId, mask);
        if (enabled != QX_SUCCESS) {
            QXLOG(kLogError, "EnableEvent failed, regId 0x%x, rval 0x%x", i, enabled);
            return enabled;
        }
        if (gMaxDriverEvents == 0) {
            if (GetEventQuery(ctrlId, query) == QX_SUCCESS) gMaxDriverEvents = rd16(query, 0);
            if (gMaxDriverEvents == 0) gMaxDriverEvents = 200;
        }
    }
    return rval;
}

}  // namespace

EventRecord* LibraryEvents(uint32_t ci) {
    EventStore* store = qxcore::lastingSlotStore<EventStore, 64>().at(ci);
    return store != nullptr ? store->records : nullptr;
}

void FreeLibraryEvents() {
    qxcore::lastingSlotStore<EventStore, 64>().release();
    // The counts go with their records: a new start stores from 0.
    std::memset(gQXEventCount, 0, sizeof(gQXEventCount));
}

uint32_t CCircularQueue_Constructor(CCircularQueue** queue, uint8_t bufferType, const uint8_t* records,
                                    uint32_t maxEvents) {
    *queue = nullptr;
    CCircularQueue* q = static_cast<CCircularQueue*>(std::calloc(1, sizeof(CCircularQueue)));
    if (q == nullptr) {
        QXLOG(kLogError, "[CCircularQueue] Memory alloc failed");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    if (maxEvents > 0xFFFF) maxEvents = 0xFFFF;
    if (maxEvents == 0 || records == nullptr) {
        QXLOG(kLogInfo, "No events");
        *queue = q;
        return QX_SUCCESS;
    }
    QXLOG(kLogInfo, "BufferType 0x%x  maxEvents 0x%x", bufferType, maxEvents);
    uint32_t size = recordSize(bufferType);
    q->m_seqQueue = static_cast<uint32_t*>(std::calloc(maxEvents, sizeof(uint32_t)));
    q->m_evtDataQueue = static_cast<uint8_t*>(std::calloc(maxEvents, size));
    if (q->m_seqQueue == nullptr || q->m_evtDataQueue == nullptr) {
        CCircularQueue_Destructor(q);
        QXLOG(kLogError, "[m_evtDataQueue] Memory alloc failed");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    q->sequenceSpace = qxcore::SeqSpace(bufferType);
    std::memcpy(q->m_evtDataQueue, records, static_cast<size_t>(maxEvents) * size);
    uint32_t taken = qxcore::SortSeqBatch(bufferType, q->m_evtDataQueue, maxEvents, q->m_seqQueue);
    q->m_count = static_cast<uint16_t>(taken);
    *queue = q;
    return QX_SUCCESS;
}

void CCircularQueue_Destructor(CCircularQueue* queue) {
    if (queue == nullptr) return;
    std::free(queue->m_seqQueue);
    std::free(queue->m_evtDataQueue);
    std::free(queue);
}

int16_t GetNewestElementIndex(const CCircularQueue* q) { return qxcore::SeqNewestIndex(q->m_seqQueue, q->m_count); }

int16_t GetOldestElementIndex(const CCircularQueue* q) { return qxcore::SeqOldestIndex(q->m_seqQueue, q->m_count); }

int16_t GetElementIndex(const CCircularQueue* q, uint32_t seqNum) {
    return qxcore::SeqIndexOf(q->m_seqQueue, q->m_count, seqNum);
}

int32_t GetQueueCount(CCircularQueue* q, uint32_t* next, uint32_t ctrlId) {
    QXLOG(kLogTrace, "Entry");
    QX_IT_CTRL_S* slot = GetCtrl(ctrlId);
    if (slot == nullptr) {
        QXLOG(kLogError, "pCtrl is NULL");
        return static_cast<int32_t>(0xFFFF800Au);
    }
    if (GetNewestElementIndex(q) < 0) return 0;
    const int16_t current = GetElementIndex(q, *next - 1);
    QXLOG(kLogInfo, "currIndex 0x%x  m_seqQueue[0x%x]:0x%x", static_cast<unsigned>(current & 0xFFFF),
          static_cast<unsigned>(current & 0xFFFF), current >= 0 ? q->m_seqQueue[current] : 0u);
    bool overflow = false;
    int32_t count = qxcore::SeqNewCount(q->m_seqQueue, q->m_count, q->sequenceSpace, next, &overflow);
    if (overflow) {
        // The reader fell behind the queue: the events it missed may have changed the devices.
        QXLOG(kLogInfo, "BUFFER OVERFLOW CASE hence updating cache");
        WithCtrlMutex(__func__, ctrlId, [slot] { return UpdateCtrlCache(slot); });
    } else if (current < 0) {
        return 0;  // nothing after the newest entry
    }
    QXLOG(kLogTrace, "Exit count 0x%x", static_cast<unsigned>(count));
    return count;
}

bool IsEventMaskValid(uint32_t word) {
    int8_t cls = static_cast<int8_t>(word >> 24);
    uint16_t locale = static_cast<uint16_t>(word);
    QXLOG(kLogInfo, "event locale 0x%x class 0x%x", locale, static_cast<unsigned>(cls & 0xFF));
    return cls >= -2 && cls <= 4 && (locale == 0xFFFF || locale <= 0x00FF);
}

uint32_t WithCtrlMutexLocked(const char* name, uint32_t ctrlId, uint32_t (*run)(void*), void* context) {
    QX_IT_CTRL_S* ctrl = GetCtrl(ctrlId);
    if (ctrl == nullptr) {
        QXLOG_AS(name, kLogError, "pCtrl for ctrlId 0x%x is NULL", ctrlId);
        return QX_ERR_INVALID_CTRL;
    }
    QXMutexHold hold(&ctrl->m_ctrlMutex);
    if (!hold.ok()) {
        QXLOG_AS(name, kLogError, "QXAcquireMutex Failed 0x%x", hold.result());
        return hold.result();
    }
    return run(context);
}

uint32_t CAenRegistration_Reset() {
    CAenRegistration& r = gAenRegIT;
    bool ready = r.mutexReady;
    pthread_mutex_t mutex = r.m_mutex;
    std::memset(static_cast<void*>(&r), 0, sizeof(r));
    if (ready) {
        r.m_mutex = mutex;
        r.mutexReady = true;
        return QX_SUCCESS;
    }
    uint32_t rval = QXInitMutex(&r.m_mutex);
    r.mutexReady = rval == QX_SUCCESS;
    return rval;
}

uint32_t CAenRegistration_Register(CAenRegistration* r, const QX_REG_AEN_INPUT_S* input, QX_REG_AEN_OUTPUT_S* out) {
    if (out == nullptr) return QX_ERR_INVALID_PARAMETER;
    out->regCtrlCount = 0;
    std::memset(out->ctrlId, 0, sizeof(out->ctrlId));
    // After the library's clean-up the record's mutex is gone until the next initialisation.
    if (gQXSystemIT.initialised == 0 || !r->mutexReady) {
        QXLOG(kLogError, "QuarrixIT not yet initialized");
        return QX_ERR_LIB_NOT_INITIALIZED_AEN;
    }
    if (input->count > 64) return QX_ERR_INVALID_PARAMETER;
    QXMutexHold hold(&r->m_mutex);
    if (!hold.ok()) {
        QXLOG(kLogError, "Register mutex acquire failed nReturn 0x%x", hold.result());
        return hold.result();
    }
    if (r->m_count >= kMaxRegistrations) {
        QXLOG(kLogError, "Max. registration reached");
        return QX_ERR_MAX_REGISTRATIONS;
    }
    if (r->m_initAenDOne == 0) {
        uint32_t rval = RegisterMonitorSignal();
        if (rval != QX_SUCCESS) {
            QXLOG(kLogError, "InitAEN nReturn 0x%x", rval);
            return rval;
        }
        rval = EnableIRAEN(input);
        if (rval != QX_SUCCESS) {
            QXLOG(kLogError, "EnableIRAEN nReturn 0x%x", rval);
            return rval;
        }
        r->m_initAenDOne = 1;
    }
    std::unique_ptr<CAenProcessor> p(new CAenProcessor());
    std::memset(static_cast<void*>(p.get()), 0, sizeof(CAenProcessor));
    uint32_t rval = QXInitMutex(&p->m_mutex);
    if (rval != QX_SUCCESS) {
        QXLOG(kLogError, "[pAenProcessor->m_mutex] QXInitMutex Failed");
        return rval;
    }
    Buffer batch(static_cast<uint8_t*>(std::calloc(1, driverBufferSize())));
    if (!batch) {
        QXDestroyMutex(&p->m_mutex);
        QXLOG(kLogError, "[pEventQueue] Memory alloc failed");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    uint32_t newEvents = 0;
    uint32_t n = 0;
    for (uint32_t i = 0; i < input->count; ++i) {
        const QX_REG_CTRL_S& e = input->regCtrl[i];
        if (GetCtrl(e.ctrlId) == nullptr || !IsEventMaskValid(e.classLocale)) continue;
        out->ctrlId[n] = e.ctrlId;
        p->m_regAenInput.regCtrl[n] = e;
        rval = GetDriverEventsWithMutex(e.ctrlId, batch.get(), driverBufferSize());
        if (rval != QX_SUCCESS) {
            QXLOG(kLogError, "GetDriverEventsWithMutex failed nReturn 0x%x", rval);
            QXDestroyMutex(&p->m_mutex);
            return rval;
        }
        newEvents += static_cast<uint32_t>(countDriver(batch.get(), 0, e.ctrlId, &p->m_drvEvtSeqNum[n]));
        uint8_t* page = nullptr;
        uint32_t length = 0;
        rval = GetFirmwareLogWithMutex(e.ctrlId, &page, &length);
        if (rval != QX_SUCCESS) {
            std::free(page);
            QXLOG(kLogError, "GetFirmwareLogWithMutex failed nReturn 0x%x", rval);
            QXDestroyMutex(&p->m_mutex);
            return rval;
        }
        newEvents += static_cast<uint32_t>(countLog(page, length, e.seqNum, e.ctrlId, nullptr));
        std::free(page);
        ++n;
    }
    if (n == 0) {
        QXDestroyMutex(&p->m_mutex);
        return QX_ERR_INVALID_CTRL;
    }
    p->m_regAenInput.count = n;
    out->regCtrlCount = n;
    p->m_regAenInput.pFunc = input->pFunc;
    if (out->regId == kInternalRegId) {
        p->m_regId = kInternalRegId;
    } else {
        p->m_regId = r->nextRegId;
        out->regId = r->nextRegId;
    }
    if (newEvents != 0) {
        p->m_newEventFound = 1;
        p->m_callbackInProgress = 1;
        if (QXCreateEventThread(p.get()) != QX_SUCCESS) {
            p->m_callbackInProgress = 0;
            QXLOG(kLogError, "QXCreateEventThread failed, ret 0x%x", QX_ERR_THREAD_CREATE_FAILED);
            out->regCtrlCount = 0;
            QXDestroyMutex(&p->m_mutex);
            return QX_ERR_MAX_REGISTRATIONS;
        }
    }
    r->m_aenProcessor[r->m_count++] = p.release();
    if (out->regId != kInternalRegId) {
        uint32_t id = 0;
        for (bool taken = true; taken; ++id) {
            taken = false;
            for (uint32_t k = 0; k < r->m_count; ++k)
                if (r->m_aenProcessor[k]->m_regId == id) taken = true;
            if (!taken) break;
        }
        r->nextRegId = id;
        QXLOG(kLogInfo, "count %d, nextRegId 0x%x", static_cast<int>(r->m_count), r->nextRegId);
    }
    return QX_SUCCESS;
}

namespace {

// Removes registration id from the table under the record's mutex; *last tells whether the table
// is empty then.
uint32_t removeRegistration(CAenRegistration* r, uint32_t id, bool* last) {
    if (!r->mutexReady) return QX_ERR_REGISTRATION_NOT_FOUND;
    QXMutexHold hold(&r->m_mutex);
    if (!hold.ok()) {
        QXLog(kLogError, "%s: Registration acquire mutex failed 0x%x", "CAenRegistration_UnRegister", hold.result());
        return hold.result();
    }
    uint32_t at = r->m_count;
    for (uint32_t k = 0; k < r->m_count; ++k)
        if (r->m_aenProcessor[k]->m_regId == id) at = k;
    if (at == r->m_count) {
        QXLog(kLogError, "%s: Could not find the registration id 0x%x", "CAenRegistration_UnRegister", id);
        return QX_ERR_REGISTRATION_NOT_FOUND;
    }
    CAenProcessor* p = r->m_aenProcessor[at];
    {
        QXMutexHold own(&p->m_mutex);
        if (p->m_callbackInProgress != 0) {
            QXLog(kLogError, "%s: Event callback is in progress. Aborting unregister command",
                  "CAenRegistration_UnRegister");
            return QX_ERR_REGISTRATION_NOT_FOUND;
        }
    }
    QXDestroyMutex(&p->m_mutex);
    delete p;
    for (uint32_t k = at; k + 1 < r->m_count; ++k) r->m_aenProcessor[k] = r->m_aenProcessor[k + 1];
    r->m_aenProcessor[--r->m_count] = nullptr;
    *last = r->m_count == 0;
    return QX_SUCCESS;
}

}  // namespace

uint32_t CAenRegistration_UnRegister(CAenRegistration* r, uint32_t id) {
    QXLOG(kLogTrace, "Entry: event Id 0x%x", id);
    bool last = false;
    uint32_t rval = removeRegistration(r, id, &last);
    if (rval == QX_SUCCESS && last) {
        // The monitors may be inside a retrieval: stopped with the record's mutex released.
        CleanupAenHandler();
        QXLOG(kLogInfo, "After CleanupAenHandler()");
        QXMutexHold hold(&r->m_mutex);
        if (!hold.ok()) {
            QXLOG(kLogError, "Registration mutex acquire failed 0x%x", hold.result());
            return hold.result();
        }
        r->m_initAenDOne = 0;
    }
    QXLOG(kLogTrace, "Exit nResult 0x%x", rval);
    return rval;
}

void CAenRegistration_CleanUp(CAenRegistration* r) {
    if (!r->mutexReady) return;
    if (r->m_initAenDOne != 0) {
        uint32_t failures = 0;
        while (r->m_count > 0 && failures < 12) {
            uint32_t id = r->m_aenProcessor[0]->m_regId;
            uint32_t rval = CAenRegistration_UnRegister(r, id);
            if (rval == QX_SUCCESS) {
                failures = 0;
                continue;
            }
            if (++failures >= 12) break;
            QXLOG(kLogError,
                  "UnRegister failed rval = 0x%x for regId = 0x%x. Sleeping for 0x%x millisec(s) and retrying...", rval,
                  id, 1000u);
            QXMsSleep(1000);
        }
    }
    // The monitors are stopped whatever the registrations did.
    CleanupAenHandler();
    if (QXDestroyMutex(&r->m_mutex) != QX_SUCCESS) QXLOG(kLogError, "[Registration mutex] QXDestroyMutex failed");
    r->mutexReady = false;
}

uint32_t InternalRegisterForAEN(const uint8_t* list) {
    QXLOG(kLogTrace, "Entry ctrl count = 0x%x", rd16(list, 0) < 64 ? rd16(list, 0) : 64);
    std::unique_ptr<QX_REG_AEN_INPUT_S> input(new QX_REG_AEN_INPUT_S());
    qxcore::FillInternalAenInput(
        list, reinterpret_cast<uint8_t*>(input.get()), GetEventSequenceInfoFunc, false,
        [](uint32_t r) { QXLog(kLogError, "InternalRegisterForAEN: GetEventSequenceInfoFunc failed, rval 0x%x", r); });
    QX_REG_AEN_OUTPUT_S out;
    std::memset(&out, 0, sizeof(out));
    out.regId = kInternalRegId;
    uint32_t rval = CAenRegistration_Register(&gAenRegIT, input.get(), &out);
    if (rval != QX_SUCCESS) {
        QXLOG(kLogError, "CAenRegistration_Register failed, rval 0x%x", rval);
        return rval;
    }
    if (rd16(gQXSystemIT.params, kParamEnclosurePolling) != 0) {
        uint32_t monitor = setupEnclosureFaultMonitor();
        if (monitor != QX_SUCCESS) QXLOG(kLogError, "setupEnclosure Fault Monitor failed. retVal =0x%x", monitor);
    }
    return QX_SUCCESS;
}

void RetrieveNewAens() {
    CAenRegistration* r = &gAenRegIT;
    if (!r->mutexReady) return;
    struct Seen {
        bool done;
        uint32_t count;
    } seen[64];
    std::memset(seen, 0, sizeof(seen));
    QXMutexHold hold(&r->m_mutex);
    if (!hold.ok()) {
        QXLOG(kLogError, "[CAenRegistration_GetMutex] Acquire mutex failed rval = 0x%x", hold.result());
        return;
    }
    Buffer batch(static_cast<uint8_t*>(std::calloc(1, driverBufferSize())));
    if (!batch) {
        QXLOG(kLogError, "[pEventQueue] Memory alloc failed");
        return;
    }
    for (uint32_t k = 0; k < r->m_count; ++k) {
        CAenProcessor* p = r->m_aenProcessor[k];
        for (uint32_t j = 0; j < p->m_regAenInput.count && j < 64; ++j) {
            uint32_t ctrlId = p->m_regAenInput.regCtrl[j].ctrlId;
            uint8_t ci = GetCtrlIndex(ctrlId);
            if (ci >= 64 || GetCtrl(ctrlId) == nullptr) {
                QXLOG(kLogError, "[pCtrl] for ctrlId 0x%x is NULL", ctrlId);
                return;
            }
            if (seen[ci].done) continue;
            QXLOG(kLogInfo, "retrieving driver events");
            QXMsSleep(kRetrievalPauseMs);
            uint32_t status = GetDriverEventsWithMutex(ctrlId, batch.get(), driverBufferSize());
            int32_t count = 0;
            if (status == QX_SUCCESS) count = countDriver(batch.get(), p->m_drvEvtSeqNum[j], ctrlId, nullptr);
            if (count <= 0) {
                count = 0;
                uint8_t* page = nullptr;
                uint32_t length = 0;
                status = GetFirmwareLogWithMutex(ctrlId, &page, &length);
                if (status == QX_SUCCESS)
                    count = countLog(page, length, p->m_regAenInput.regCtrl[j].seqNum, ctrlId, nullptr);
                std::free(page);
            }
            if (status != QX_SUCCESS) {
                QXLOG(kLogError,
                      "Get events from driver or firmware failed with nResult 0x%x on registration 0x%x with input "
                      "0x%x",
                      status, k, j);
                return;
            }
            if (count < 0) count = 0;
            count += std::max<int32_t>(0, countLibrary(ci, p->m_qxEvtSeqNum[j], ctrlId));
            seen[ci].count = static_cast<uint32_t>(count);
            seen[ci].done = true;
        }
    }
    batch.reset();
    for (uint32_t k = 0; k < r->m_count; ++k) {
        CAenProcessor* p = r->m_aenProcessor[k];
        QXMutexHold own(&p->m_mutex);
        if (!own.ok()) return;
        for (uint32_t j = 0; j < p->m_regAenInput.count && j < 64; ++j) {
            uint8_t ci = GetCtrlIndex(p->m_regAenInput.regCtrl[j].ctrlId);
            if (ci < 64) p->m_newEventFound += seen[ci].count;
        }
        if (p->m_newEventFound != 0 && p->m_callbackInProgress == 0) {
            p->m_callbackInProgress = 1;
            QXLOG(kLogInfo, "Creating Thread...");
            if (QXCreateEventThread(p) != QX_SUCCESS) {
                p->m_callbackInProgress = 0;
                QXLOG(kLogError, "QXCreateEventThread failed, err 0x%x", QX_ERR_THREAD_CREATE_FAILED);
                return;
            }
        }
    }
}

uint32_t RegisterForAEN(QxLibCmdParam* packet) {
    if (packet == nullptr || packet->pData == 0) {
        QXLOG(kLogError, "[plcp] OR [pData] was NULL");
        return QX_ERR_INCORRECT_DATA_POINTER;
    }
    if (packet->dataSize < sizeof(QX_REG_AEN_OUTPUT_S)) {
        QXLOG(kLogError, "dataSize (0x%x) < QX_REG_AEN_OUTPUT_S (0x%x) ", packet->dataSize,
              static_cast<unsigned>(sizeof(QX_REG_AEN_OUTPUT_S)));
        return QX_ERR_INCORRECT_DATA_SIZE;
    }
    uint32_t inputAddress = rd32(packet->cmdParam_1b, 8);
    const QX_REG_AEN_INPUT_S* input = reinterpret_cast<const QX_REG_AEN_INPUT_S*>(static_cast<uintptr_t>(inputAddress));
    if (input == nullptr) {
        QXLOG(kLogError, "[pRegAenInput] is NULL");
        return QX_ERR_INCORRECT_DATA_POINTER;
    }
    if (input->pFunc == 0) {
        QXLOG(kLogError, "[pRegAenInput->pFunc] is NULL");
        return QX_ERR_INCORRECT_DATA_POINTER;
    }
    QX_REG_AEN_OUTPUT_S* out = static_cast<QX_REG_AEN_OUTPUT_S*>(packetData(packet));
    return CAenRegistration_Register(&gAenRegIT, input, out);
}

uint32_t UnRegisterForAEN(QxLibCmdParam* packet) {
    return CAenRegistration_UnRegister(&gAenRegIT, rd32(packet->cmdParam_1b, 8));
}

uint32_t GetLogPage0(uint32_t ctrlId, uint8_t** page, uint32_t* length) {
    uint32_t rval =
        ReadPage(ctrlId, kPageTypeExtended, kExtPageLog, 0, 0, kActionReadCurrent, page, kLogPageStart, length);
    if (rval == 0x4022) QXLOG(kLogError, "LogPage0 may not be supported by this version of the firmware.");
    return rval;
}

uint32_t GetEventSequenceInfoFunc(uint32_t ctrlId, uint8_t* info) {
    std::memset(info, 0, 20);
    uint8_t* page = nullptr;
    uint32_t length = 0;
    uint32_t rval = GetLogPage0(ctrlId, &page, &length);
    Buffer owned(page);
    if (rval != QX_SUCCESS) return rval;
    uint32_t entries = logEntries(page, length);
    if (entries == 0) return QX_SUCCESS;
    Queue q = makeQueue(kQueueFirmwareLog, page + 20, entries);
    if (!q) return QX_ERR_MEMORY_ALLOC_FAILED;
    int16_t newest = GetNewestElementIndex(q.get());
    int16_t oldest = GetOldestElementIndex(q.get());
    if (newest < 0) return QX_SUCCESS;
    wr32(info, 0, q->m_seqQueue[newest]);
    wr32(info, 4, q->m_seqQueue[oldest]);
    wr32(info, 8, q->m_seqQueue[oldest]);
    for (int i = newest; i >= 0; --i) {
        const uint8_t* e = q->m_evtDataQueue + static_cast<uint32_t>(i) * kLogEntrySize;
        if (rd32(e, 0) == 0 && rd32(e, 4) == 0) {
            wr32(info, 12, q->m_seqQueue[i]);
            wr32(info, 16, q->m_seqQueue[i]);
            break;
        }
    }
    return QX_SUCCESS;
}

uint32_t LogPage0Entries(const uint8_t* page, uint32_t length) { return logEntries(page, length); }

uint32_t GetEventSequenceInfo(QxLibCmdParam* packet) {
    if (packet == nullptr || packet->pData == 0) {
        QXLOG(kLogError, "[plcp] OR [pData] is NULL");
        return QX_ERR_INCORRECT_DATA_POINTER;
    }
    if (packet->dataSize < 20) {
        QXLOG(kLogError, "dataSize (0x%x) < VX_EVT_LOG_INFO (0x%x)", packet->dataSize, 20u);
        return QX_ERR_INCORRECT_DATA_SIZE;
    }
    return GetEventSequenceInfoFunc(packet->ctrlId, static_cast<uint8_t*>(packetData(packet)));
}

}  // namespace qxit
