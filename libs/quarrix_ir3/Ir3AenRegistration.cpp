// The IR3 library's table of event registrations.
#include "libs/quarrix_ir3/Ir3AenRegistration.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "libs/quarrix_ir3/Ir3Debug.h"
#include "libs/quarrix_ir3/Ir3DeviceCache.h"
#include "libs/quarrix_ir3/Ir3EventLog.h"
#include "libs/quarrix_ir3/Ir3EventThreads.h"
#include "libs/quarrix_ir3/Ir3Monitors.h"
#include "libs/quarrix_ir3/Ir3Status.h"
#include "libs/quarrix_ir3/Ir3System.h"
#include "libs/quarrix_ir3/Ir3Transport.h"
#include "qxcore/QxAenInput.h"

namespace qxir3 {

// Keeps the event registrations and decides when a registration's event thread starts. Register
// and UnRegister change the table through their locked steps, RetrieveNewAens walks it to count
// new events, and InternalRegisterForAEN adds the library's own entry through the same Register.
// The table is changed under m_mutex; a stored entry's event count and thread flag change under
// that entry's own mutex, taken second. The first registration sets the monitoring up and the
// removal of the last one ends it. RefreshCacheOnce and NoteCacheRefreshed keep their sequence
// numbers in this object too.
CAenRegistration& gAenRegIR = *new CAenRegistration();

namespace {

const uint32_t kRetrievalPauseMs = 2000;
// Failures in a row, not in total: CleanUp sets its counter back to 0 after a success.
const uint32_t kCleanUpTries = 12;

// The blocks held this way come from calloc or as raw pointers from GetFirmwareLogWithMutex, so
// they go back through free and not delete, on early returns as well.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<uint8_t, FreeDeleter>;

}  // namespace

// Leaves m_mutex uncreated; mutexReady stays false until ready() has made it. Zero sequence words
// stand for no cache refresh so far.
CAenRegistration::CAenRegistration() : m_count(0), m_nextRegId(0), m_initAenDOne(0), mutexReady(false) {
    std::memset(m_pAenProcessor, 0, sizeof(m_pAenProcessor));
    std::memset(m_lastDrvEvtSeqNum, 0, sizeof(m_lastDrvEvtSeqNum));
    std::memset(m_lastFwLogSeqNum, 0, sizeof(m_lastFwLogSeqNum));
}

// Teardown is CleanUp.
CAenRegistration::~CAenRegistration() {}

// pthread_once takes a plain function without arguments, so the object reaches the lambda through
// a static pointer. The once flag belongs to the process, not to the object: creation is tried one
// time, and a failure is then reported to later callers through mutexReady.
bool CAenRegistration::ready() {
    static pthread_once_t once = PTHREAD_ONCE_INIT;
    static CAenRegistration* self = nullptr;
    self = this;
    pthread_once(&once, [] { self->mutexReady = QXInitMutex(&self->m_mutex) == QX_SUCCESS; });
    return mutexReady;
}

// The class is the signed top byte, from -2 to 4, and the locale the low 16 bits; bits 16 to 23
// are ignored. 0xFE00FFFF passes with class -2 and the full locale, 0x05000001 fails on class 5,
// and 0x00000100 fails because its locale is above 0x00FF.
bool IsEventMaskValid(uint32_t classLocale) {
    int8_t cls = static_cast<int8_t>(classLocale >> 24);
    uint16_t locale = static_cast<uint16_t>(classLocale);
    return cls >= -2 && cls <= 4 && (locale == 0xFFFF || locale <= 0x00FF);
}

namespace {

// Null for a controller without a slot from 0 to 63; both callers take that as nothing to
// remember.
uint32_t* lastRefreshWord(uint32_t ctrlId, bool driverEvent) {
    int slot = SlotOf(ctrlId);
    if (slot < 0 || slot >= 64) return nullptr;
    return driverEvent ? &gAenRegIR.m_lastDrvEvtSeqNum[slot] : &gAenRegIR.m_lastFwLogSeqNum[slot];
}

}  // namespace

// A remembered 0 counts as no event yet, so sequence number 0 rebuilds the cache on each call, and
// so does a controller without a slot. Otherwise, with 57 noted, another call for 57 returns at
// once, while 58 is noted and rebuilds.
void RefreshCacheOnce(uint32_t ctrlId, uint32_t seq, bool driverEvent) {
    uint32_t* last = lastRefreshWord(ctrlId, driverEvent);
    if (last != nullptr && *last != 0 && *last == seq) return;
    if (last != nullptr) *last = seq;
    UpdateCtrlCache(ctrlId);
}

// After this, RefreshCacheOnce for the same number returns without work. Driver and firmware
// numbers sit in separate words, so driver event 12 does not hide log entry 12.
void NoteCacheRefreshed(uint32_t ctrlId, uint32_t seq, bool driverEvent) {
    uint32_t* last = lastRefreshWord(ctrlId, driverEvent);
    if (last != nullptr) *last = seq;
}

// Clears the count and the ids of the reply but leaves regId as it came, because registerLocked
// reads it as a request.
uint32_t CAenRegistration::Register(const QX_REG_AEN_INPUT_S* input, QX_REG_AEN_OUTPUT_S* out) {
    QXDebugLog("Entering Register function\n");
    if (out == nullptr) return QX_ERR_INVALID_PARAMETER;
    out->regCtrlCount = 0;
    std::memset(out->ctrlId, 0, sizeof(out->ctrlId));
    QX_REG_AEN_INPUT_S in;
    // Works on a copy, so that limiting the count does not alter the caller's record.
    std::memcpy(&in, input, sizeof(in));
    // A larger count is taken as 64.
    if (in.count > kMaxAenCtrls) in.count = kMaxAenCtrls;
    if (gQXSystemIR.initialised == 0) {
        QXDebugLog("QuarrixIR not yet initialized\n");
        return QX_ERR_LIB_NOT_INITIALIZED_AEN;
    }
    if (!ready()) return QX_ERR_MUTEX_INIT_FAILED;
    uint32_t rval = QXAcquireMutex(&m_mutex);
    if (rval != QX_SUCCESS) {
        QXDebugLog("Register: QXAcquireMutex Failed %d\n", rval);
        return rval;
    }
    QXDebugLog("Register: m_mutex acquired\n");
    rval = registerLocked(in, out);
    // A failed release is only logged; the caller gets the result of the registration itself.
    const uint32_t released = QXReleaseMutex(&m_mutex);
    if (released != QX_SUCCESS)
        QXDebugLog("Register: QXReleaseMutex Failed %d\n", released);
    else
        QXDebugLog("Register: Mutex released");
    QXDebugLog("Register exit nReturn %d\n", rval);
    return rval;
}

// Builds the new entry aside and stores it at the end, so an error return frees it and leaves the
// table as it was. A controller that is unknown or has a bad event mask is skipped, not refused; a
// list with none left gives QX_ERR_INVALID_CTRL. When a read fails midway, the reply still holds
// the controllers handled before it.
uint32_t CAenRegistration::registerLocked(const QX_REG_AEN_INPUT_S& in, QX_REG_AEN_OUTPUT_S* out) {
    if (m_count >= kMaxRegistrations) {
        QXDebugLog("Register: Max. registration reached\n");
        return QX_ERR_MAX_REGISTRATIONS;
    }
    // Done once for all registrations. The flag is set after both calls succeed, so the next
    // Register repeats a failed set-up.
    if (m_initAenDOne == 0) {
        uint32_t rval = RegisterMonitorSignal();
        if (rval == QX_SUCCESS) rval = EnableIRAEN(&in);
        if (rval != QX_SUCCESS) return rval;
        m_initAenDOne = 1;
    }
    std::unique_ptr<CAenProcessor> p(new (std::nothrow) CAenProcessor());
    if (!p || p->m_initFailed != 0) {
        QXDebugLog("Memory allocation of sink object failed\n");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    Buffer batch(static_cast<uint8_t*>(std::calloc(1, DriverEventBufferSize())));
    if (!batch) {
        QXDebugLog("CAenRegistration::Register: pEventQueue : Memory alloc failed\n");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    uint32_t pending = 0;
    uint32_t n = 0;
    for (uint32_t i = 0; i < in.count; ++i) {
        const QX_REG_CTRL_S& e = in.regCtrl[i];
        if (GetCtrl(e.ctrlId) == nullptr || !IsEventMaskValid(e.classLocale)) continue;
        // Accepted controllers are packed, as n moves only for them: if the second of three is
        // skipped, the first and third fill places 0 and 1, in the reply and in the entry alike.
        out->ctrlId[n] = e.ctrlId;
        p->m_regCtrl[n] = e;
        uint32_t rval = GetDriverEventsWithMutex(e.ctrlId, batch.get(), DriverEventBufferSize());
        if (rval != QX_SUCCESS) {
            QXDebugLog("CAenRegistration: GetDriverEventsWithMutex failed nReturn %X\n", rval);
            return rval;
        }
        // Events already queued are not delivered: reading starts after the newest.
        pending += static_cast<uint32_t>(CountDriverEvents(batch.get(), 0, e.ctrlId, &p->m_drvEvtSeqNum[n]));
        QXDebugLog("CAenRegistration: pRegAenOutput->regCtrlCount %d m_drvEvtSeqNum[cno] %d\n", n,
                   p->m_drvEvtSeqNum[n]);
        uint8_t* raw = nullptr;
        uint32_t length = 0;
        rval = GetFirmwareLogWithMutex(e.ctrlId, &raw, &length);
        Buffer page(raw);
        if (rval != QX_SUCCESS) {
            QXDebugLog("CAenRegistration: GetFirmwareLogWithMutex failed nReturn %X\n", rval);
            return rval;
        }
        // Counted from the number the caller asked for, so older log entries from there on can
        // start the thread right away.
        pending += static_cast<uint32_t>(CountLogEntries(page.get(), length, e.fwLogSeqNum, e.ctrlId, nullptr));
        out->regCtrlCount = ++n;
    }
    batch.reset();
    if (n == 0) return QX_ERR_INVALID_CTRL;
    p->m_ctrlCount = n;
    p->m_pCallback = in.pFunc;
    if (out->regId == kInternalRegId) {
        p->m_regId = kInternalRegId;
    } else {
        // Still free although UnRegister does not compute it anew: the previous registration found
        // it unused, and nothing but a registration takes it.
        p->m_regId = m_nextRegId;
        out->regId = m_nextRegId;
    }
    if (pending > 0) {
        p->m_newEventFound = 1;
        // Set before the thread is created, since it may run at once with this object. If creation
        // fails, the entry is not yet in the table and its unique_ptr frees it.
        p->m_threadRunning = 1;
        QXDebugLog("Register: Creating Thread...\n");
        if (QXCreateThread(p.get()) != QX_SUCCESS) {
            QXDebugLog("CAenRegistration::Register: CreateThread failed, ret %d\n", QX_ERR_THREAD_CREATE_FAILED);
            out->regCtrlCount = 0;
            return QX_ERR_MAX_REGISTRATIONS;
        }
    }
    m_pAenProcessor[m_count++] = p.release();
    // Finds the smallest id that no entry holds, scanning the table again after each clash. With
    // 0, 1 and 3 present, 0 and 1 clash and 2 is kept for the next caller. The library's own
    // registration uses up no number, so the search is skipped for it.
    if (out->regId != kInternalRegId) {
        uint32_t id = 0;
        for (bool taken = true; taken;) {
            taken = false;
            for (uint32_t k = 0; k < m_count && !taken; ++k) taken = m_pAenProcessor[k]->m_regId == id;
            if (taken) ++id;
        }
        m_nextRegId = id;
    }
    QXDebugLog("Register: count %d, nextRegId %d\n", m_count, m_nextRegId);
    return QX_SUCCESS;
}

uint32_t CAenRegistration::UnRegister(uint32_t regId) {
    QXDebugLog("Entering UnRegisterAEN function for event Id 0x%x\n", regId);
    if (!ready()) return QX_ERR_MUTEX_INIT_FAILED;
    uint32_t rval = QXAcquireMutex(&m_mutex);
    if (rval != QX_SUCCESS) {
        QXDebugLog("RegisterAEN: QXAcquireMutex Failed %d\n", rval);
        return rval;
    }
    bool last = false;
    rval = removeLocked(regId, &last);
    if (last) {
        // The monitor may be inside a retrieval, which takes this mutex.
        QXDebugLog("UnRegister: Before CleanupAenHandler()\n");
        QXReleaseMutex(&m_mutex);
        CleanupAenHandler();
        QXDebugLog("UnRegister: After CleanupAenHandler()\n");
        const uint32_t again = QXAcquireMutex(&m_mutex);
        if (again != QX_SUCCESS) {
            QXDebugLog("RegisterAEN: QXAcquireMutex Failed %d\n", again);
            return again;
        }
        // Cleared once monitoring has ended and the mutex is held again, so that the next Register
        // sets it up anew.
        m_initAenDOne = 0;
    }
    const uint32_t released = QXReleaseMutex(&m_mutex);
    if (released != QX_SUCCESS)
        QXDebugLog("UnRegister: QXReleaseMutex Failed %d\n", released);
    else
        QXDebugLog("UnRegister: m_mutex released\n");
    QXDebugLog("UnRegister exiting with Success\n");
    return rval;
}

// Uses m_count as the position for "not found". An entry whose thread still works is kept, because
// that thread was given the object which would be deleted. The caller then gets the same code as
// for an unknown id, and CleanUp simply tries again.
uint32_t CAenRegistration::removeLocked(uint32_t regId, bool* last) {
    uint32_t at = m_count;
    for (uint32_t k = 0; k < m_count && at == m_count; ++k)
        if (m_pAenProcessor[k]->m_regId == regId) at = k;
    if (at == m_count) {
        QXDebugLog("Could not find the registration id 0x%x\n", regId);
        return QX_ERR_REGISTRATION_NOT_FOUND;
    }
    CAenProcessor* p = m_pAenProcessor[at];
    if (p->threadRunning()) {
        QXDebugLog("UnRegister: Event callback is in progress. Aborting unregister command\n");
        return QX_ERR_REGISTRATION_NOT_FOUND;
    }
    delete p;
    // Closes the gap, as the loops expect places 0 to m_count - 1 to be filled: removing place 1
    // of 4 moves 2 and 3 down and sets place 3 to null.
    for (uint32_t k = at; k + 1 < m_count; ++k) m_pAenProcessor[k] = m_pAenProcessor[k + 1];
    m_pAenProcessor[--m_count] = nullptr;
    *last = m_count == 0;
    return QX_SUCCESS;
}

// Keeps removing place 0, since a removal moves the others down. The twelfth failure in a row ends
// the loop before another pause, so a busy entry holds it for about eleven seconds and then stays
// in the table.
void CAenRegistration::CleanUp() {
    if (!ready()) return;
    if (m_initAenDOne != 0) {
        uint32_t failures = 0;
        while (m_count > 0) {
            uint32_t id = m_pAenProcessor[0]->m_regId;
            uint32_t rval = UnRegister(id);
            if (rval == QX_SUCCESS) {
                failures = 0;
                continue;
            }
            if (++failures >= kCleanUpTries) break;
            QXDebugLog(
                "CAenRegistration::CleanUp():UnRegister failed rval = 0x%x for regId = %d. Sleeping for %d sec(s) and "
                "retrying...",
                rval, static_cast<int>(id), 1);
            QXMsSleep(1000);
        }
    }
    // A monitor left by a failed registration stops as well.
    CleanupAenHandler();
}

void CAenRegistration::RetrieveNewAens() {
    QXDebugLog("RetrieveNewAens: Entry\n");
    if (!ready()) return;
    uint32_t rval = QXAcquireMutex(&m_mutex);
    if (rval != QX_SUCCESS) {
        QXDebugLog("RetrieveNewAens:QXAcquireMutex() failed. rval = %d\n", rval);
        QXDebugLog("RetrieveNewAens: Exit\n");
        return;
    }
    QXDebugLog("RetrieveNewAens:QXAcquireMutex() aquired");
    retrieveLocked();
    rval = QXReleaseMutex(&m_mutex);
    if (rval != QX_SUCCESS)
        QXDebugLog("RetrieveNewAens: QXReleaseMutex Failed %d\n", rval);
    else
        QXDebugLog("RetrieveNewAens: QXReleaseMutex released\n");
    QXDebugLog("RetrieveNewAens: Exit\n");
}

// Works in two passes: the first counts the new events of each controller, the second adds the
// counts to the registrations and starts threads. An error in the first pass returns before a
// registration is touched.
void CAenRegistration::retrieveLocked() {
    // One result per controller slot. A controller named by several registrations is read once,
    // against the numbers saved in the first registration that names it, and the others share that
    // count.
    struct Slot {
        bool counted;
        uint32_t count;
    } slots[64];
    std::memset(slots, 0, sizeof(slots));
    Buffer batch(static_cast<uint8_t*>(std::calloc(1, DriverEventBufferSize())));
    if (!batch) {
        QXDebugLog("RetrieveNewAens: pEventQueue : Memory alloc failed\n");
        return;
    }
    for (uint32_t r = 0; r < m_count; ++r) {
        CAenProcessor* p = m_pAenProcessor[r];
        for (uint32_t k = 0; k < p->m_ctrlCount && k < kMaxAenCtrls; ++k) {
            uint32_t ctrlId = p->m_regCtrl[k].ctrlId;
            int slot = SlotOf(ctrlId);
            if (slot < 0 || slot >= 64) return;
            if (slots[slot].counted) continue;
            if (GetCtrl(ctrlId) == nullptr) {
                QXDebugLog("RetrieveNewAens: pCtrl for ctrlId %d is NULL\n", ctrlId);
                return;
            }
            QXDebugLog("RetrieveNewAens : retrieving driver events\n");
            // Runs with m_mutex held, so Register and UnRegister wait meanwhile; three controllers
            // take at least six seconds.
            QXMsSleep(kRetrievalPauseMs);
            uint32_t status = GetDriverEventsWithMutex(ctrlId, batch.get(), DriverEventBufferSize());
            int32_t count = 0;
            if (status == QX_SUCCESS) {
                count = CountDriverEvents(batch.get(), p->m_drvEvtSeqNum[k], ctrlId, nullptr);
                QXDebugLog("RetrieveNewAens: seq# = %d, #new driver entries = %d\n", p->m_drvEvtSeqNum[k], count);
            }
            // The firmware log is read when the driver queue gave nothing new or could not be
            // read. Its status replaces the driver's, so a failed driver read is dropped if the
            // log can be read.
            if (count == 0) {
                uint8_t* raw = nullptr;
                uint32_t length = 0;
                QXDebugLog("RetrieveNewAens : retrieving fw events\n");
                status = GetFirmwareLogWithMutex(ctrlId, &raw, &length);
                Buffer page(raw);
                if (status == QX_SUCCESS && LogPage0Entries(page.get(), length) > 0) {
                    count = CountLogEntries(page.get(), length, p->m_regCtrl[k].fwLogSeqNum, ctrlId, nullptr);
                    QXDebugLog("RetrieveNewAens: seq# = %d, #new fw entries = %d\n", p->m_regCtrl[k].fwLogSeqNum,
                               count);
                }
            }
            if (status != QX_SUCCESS) {
                QXDebugLog(
                    "RetrieveNewAens: Get events from driver or firmware failed with nResult 0x%x on registration %d "
                    "with input %d\n",
                    status, r, k);
                return;
            }
            const int32_t library = CountLibraryEvents(static_cast<uint32_t>(slot), p->m_libEvtSeqNum[k], ctrlId);
            QXDebugLog("RetrieveNewAens: seq# = %d, #new quarrix event entries = %d\n", p->m_libEvtSeqNum[k], library);
            count += library;
            slots[slot] = {true, static_cast<uint32_t>(count)};
        }
    }
    batch.reset();
    for (uint32_t r = 0; r < m_count; ++r) {
        CAenProcessor* p = m_pAenProcessor[r];
        // The order is m_mutex first, then the entry's mutex; taking them the other way round
        // elsewhere could deadlock.
        uint32_t rval = QXAcquireMutex(&p->m_mutex);
        if (rval != QX_SUCCESS) {
            QXDebugLog("RetrieveNewAens: QXAcquireMutex Failed. Error Code %d\n", rval);
            return;
        }
        QXDebugLog("RetrieveNewAens: pAenProcessor mutex acquired\n");
        bool stop = false;
        for (uint32_t k = 0; k < p->m_ctrlCount && k < kMaxAenCtrls && !stop; ++k) {
            int slot = SlotOf(p->m_regCtrl[k].ctrlId);
            if (slot < 0 || slot >= 64) {
                QXDebugLog("RetrieveNewAens: Invalid ctrlIndex 0x%x\n", 0xFFu);
                stop = true;
            } else {
                p->m_newEventFound += slots[slot].count;
            }
        }
        // One thread per entry: while the flag is set, only the count grows.
        if (!stop && p->m_newEventFound > 0 && p->m_threadRunning == 0) {
            p->m_threadRunning = 1;
            QXDebugLog("RetrieveNewAens: Creating Thread...\n");
            if (QXCreateThread(p) != QX_SUCCESS) {
                // Without this, later retrievals would start no thread for the entry and
                // UnRegister would keep refusing it. The event count is kept for the next attempt.
                p->m_threadRunning = 0;
                QXDebugLog("AENSignalHandler::CreateThread failed, err %d\n", QX_ERR_THREAD_CREATE_FAILED);
                stop = true;
            }
        }
        rval = QXReleaseMutex(&p->m_mutex);
        // Leaves after the entry's mutex is released; registrations further on get nothing in this
        // round.
        if (stop) return;
        if (rval != QX_SUCCESS) QXDebugLog("RetrieveNewAens: QXReleaseMutex Failed. Error Code %d\n", rval);
        QXDebugLog("RetrieveNewAens: pAenProcessor mutex released\n");
    }
}

uint32_t InternalRegisterForAEN(const uint8_t* list) {
    QXDebugLog("InternalRegisterForAEN: Entry ctrl count = %d", rd16(list, 0));
    std::unique_ptr<QX_REG_AEN_INPUT_S> input(new QX_REG_AEN_INPUT_S());
    uint32_t rval = qxcore::FillInternalAenInput(
        list, reinterpret_cast<uint8_t*>(input.get()), GetEventSequenceInfoFunc, true,
        [](uint32_t r) { QXDebugLog("InternalRegisterForAEN: GetEventSequenceInfoFunc failed, rval 0x%x", r); });
    if (rval != QX_SUCCESS) return rval;
    QX_REG_AEN_OUTPUT_S out;
    std::memset(&out, 0, sizeof(out));
    // Has to follow the memset, as Register reads this field to tell the library's own request
    // from a caller's.
    out.regId = kInternalRegId;
    rval = gAenRegIR.Register(input.get(), &out);
    if (rval != QX_SUCCESS) {
        QXDebugLog("InternalRegisterForAEN: RegisterAENCall failed, rval 0x%x", rval);
        return rval;
    }
    // A failure here is logged and success returned, because the registration already made stays
    // in force.
    rval = setupEnclosureFaultMonitor();
    if (rval != QX_SUCCESS)
        QXDebugLog("InternalRegisterForAEN: setupEnclosure Fault Monitor failed. retVal = %x", rval);
    QXDebugLog("InternalRegisterForAEN: Exit");
    return QX_SUCCESS;
}

}  // namespace qxir3
