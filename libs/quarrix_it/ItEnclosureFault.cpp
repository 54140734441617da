// Enclosure-fault checks: power supplies, fans, temperature sensors and communication ports of
// the extended SES status compared with the enclosure's last record.
#include "libs/quarrix_it/ItEnclosureFault.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "libs/quarrix_it/ItDeviceCache.h"
#include "libs/quarrix_it/ItEventCatalogue.h"
#include "libs/quarrix_it/ItEventMap.h"
#include "libs/quarrix_it/ItEvents.h"
#include "libs/quarrix_it/ItLog.h"
#include "libs/quarrix_it/ItOs.h"
#include "libs/quarrix_it/ItSes.h"
#include "libs/quarrix_it/ItState.h"
#include "qxcore/QxEnclFault.h"

namespace qxit {

namespace {

// Compares an enclosure's extended SES status with the last one kept for it and turns each
// reported difference into an event record. A sweep walks the controllers, takes the enclosure
// devices from each drive list, looks up their enclosure index in the cache and hands them to the
// single-enclosure check. That check keeps one status record per controller slot and enclosure
// index in a shared table, and the compare calls back into the event writer. The sweep sets a
// controller's event count to zero before its checks and retrieves events after them, so a
// controller's stored records have to be picked up before its next pass.
const uint16_t kEnclosureLocale = 0x0004;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<uint8_t, FreeDeleter>;

// Owning pointers to calloc'ed records, null until a first status read succeeds or
// ResetEnclSnapshot fills the place. Whoever replaces an entry must free the old one.
uint8_t* gSnapshots[kMaxControllers][kEnclSnapshots];

// Stores one library event record for a controller index; a full store drops the surplus.
void storeEvent(uint32_t ci, uint32_t code, uint16_t enclDeviceId, uint32_t enclIndex, uint32_t element) {
    EventRecord* records = LibraryEvents(ci);
    if (records == nullptr) return;
    // The count is also the index of the next free record, so it is tested before it is used to
    // address the store.
    if (gQXEventCount[ci] >= kLibraryEventsPerCtrl) {
        QXLOG_AS("getEnclosureFault", kLogWarn,
                 "Library event store full for ctrlInd 0x%x; event 0x%x element 0x%x dropped", ci, code, element);
        return;
    }
    const EventDescriptionRow* row = EventRow(code);
    uint8_t* r = records[gQXEventCount[ci]];
    std::memset(r, 0, kEventRecordSize);
    // The sequence number is drawn after the full-store test, so a dropped event uses up no
    // number.
    wr32(r, kEvtSeqNum, gMaxQxitEvents[ci]++);
    wr32(r, kEvtTimeStamp, CurrentEventTime());
    wr32(r, kEvtCode, code);
    wr16(r, kEvtLocale, kEnclosureLocale);
    r[kEvtClass] = static_cast<uint8_t>(row->eventClass);
    r[kEvtArgType] = kArgEnclElement;
    // Argument layout: device id in bytes 0-1, enclosure index in byte 2, element number in bytes
    // 4-7. Byte 3 stays zero from the memset.
    wr16(r, kEvtArgs, enclDeviceId);
    r[kEvtArgs + 2] = static_cast<uint8_t>(enclIndex);
    wr32(r, kEvtArgs + 4, element);
    char text[kDescriptionWork];
    GenerateDescStr(text, kArgEnclElement, row->text, 2, enclIndex, element);
    // The work text may hold up to 511 characters but the record field takes 127 and a NUL, so
    // longer texts are cut here.
    size_t n = strnlen(text, kDescriptionLength - 1);
    std::memcpy(r + kEvtDescription, text, n);
    r[kEvtDescription + n] = '\0';
    ++gQXEventCount[ci];
}

// Carries what the compare does not pass to its callback. It lives on the stack of
// getEnclosureFault, so it serves callbacks made during that call.
struct Target {
    uint32_t ci;
    uint16_t dev;
    uint32_t encl;
};

// Adapts storeEvent to the compare's callback form. The class argument is left unused because
// storeEvent takes the class from the catalogue row.
void store(void* context, uint32_t code, int8_t, uint32_t element) {
    const Target* t = static_cast<const Target*>(context);
    storeEvent(t->ci, code, t->dev, t->encl, element);
}

}  // namespace

// The table keeps ownership: the caller must not free the result, and a later reset or free of the
// same place leaves it dangling.
uint8_t* EnclSnapshot(uint32_t ctrlIndex, uint32_t enclIndex) {
    if (ctrlIndex >= kMaxControllers || enclIndex >= kEnclSnapshots) return nullptr;
    return gSnapshots[ctrlIndex][enclIndex];
}

uint8_t* ResetEnclSnapshot(uint32_t ctrlIndex, uint32_t enclIndex) {
    if (ctrlIndex >= kMaxControllers || enclIndex >= kEnclSnapshots) return nullptr;
    // Freeing null does nothing, so an empty place can be reset too. If the allocation below
    // fails, the place holds null and the next check takes a new snapshot.
    std::free(gSnapshots[ctrlIndex][enclIndex]);
    gSnapshots[ctrlIndex][enclIndex] = static_cast<uint8_t*>(std::calloc(1, kEnclStatusExSize));
    return gSnapshots[ctrlIndex][enclIndex];
}

void FreeEnclSnapshots(uint32_t ctrlIndex) {
    if (ctrlIndex >= kMaxControllers) return;
    for (uint32_t e = 0; e < kEnclSnapshots; ++e) {
        std::free(gSnapshots[ctrlIndex][e]);
        // Cleared so that a later look-up or second free does not touch released memory.
        gSnapshots[ctrlIndex][e] = nullptr;
    }
}

uint32_t getEnclosureFault(uint32_t ctrlId, uint16_t enclDeviceId, uint32_t enclIndex) {
    return getEnclosureFault(ctrlId, enclDeviceId, enclIndex, ReadEnclStatusEx);
}

uint32_t getEnclosureFault(uint32_t ctrlId, uint16_t enclDeviceId, uint32_t enclIndex, EnclStatusExReader read) {
    if (GetCtrl(ctrlId) == nullptr) {
        QXLOG(kLogError, "Null controller pointer.");
        return QX_ERR_INCORRECT_DATA_POINTER;
    }
    uint8_t ci = GetCtrlIndex(ctrlId);
    if (ci >= kMaxControllers) {
        QXLOG(kLogError, "Error: Invalid ctrlId (for ctrlIndex) 0x%x", ctrlId);
        return QX_ERR_INVALID_CTRL;
    }
    // The snapshot table has 32 places; a higher enclosure index is not monitored.
    if (enclIndex >= kEnclSnapshots) {
        QXLOG(kLogError, "Enclosure index 0x%x has no snapshot place", enclIndex);
        return QX_ERR_INVALID_PARAMETER;
    }
    Buffer current(static_cast<uint8_t*>(std::calloc(1, kEnclStatusExSize)));
    if (!current) {
        QXLOG(kLogError, "[ptrCurEnclStatus] Memory allocation failed.");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    // A reference to the table's place, so that the assignment below fills the table itself.
    uint8_t*& snapshot = gSnapshots[ci][enclIndex];
    if (snapshot == nullptr) {
        QXLOG(kLogInfo, "[ptrPrevEnclStatus] is NULL");
        Buffer first(static_cast<uint8_t*>(std::calloc(1, kEnclStatusExSize)));
        if (!first) {
            QXLOG(kLogError, "[ptrPrevEnclStatus] Memory allocation failed.");
            return QX_ERR_MEMORY_ALLOC_FAILED;
        }
        // The first read goes into a temporary owner. When it fails the buffer is freed and the
        // place stays null, so the next call starts over.
        uint32_t rval = read(ctrlId, enclDeviceId, first.get(), kEnclStatusExSize);
        if (rval != QX_SUCCESS) return rval;
        snapshot = first.release();
    }
    // The status is read again even right after the first snapshot, so a first check reports what
    // changed between two readings, not what was already faulty. A failed read keeps the old
    // snapshot as the base for the next compare.
    uint32_t rval = read(ctrlId, enclDeviceId, current.get(), kEnclStatusExSize);
    if (rval != QX_SUCCESS) return rval;
    Target target = {ci, enclDeviceId, enclIndex};
    qxcore::CompareEnclStatusEx(snapshot, current.get(), store, &target);
    // Must follow the compare: copied earlier, both records would be equal and no change would be
    // found.
    std::memcpy(snapshot, current.get(), kEnclStatusExSize);
    return QX_SUCCESS;
}

void EnclosureFaultSweep() { EnclosureFaultSweep(ReadEnclStatusEx); }

void EnclosureFaultSweep(EnclStatusExReader read) {
    for (uint32_t i = 0; i < GetCtrlCount() && i < kMaxControllers; ++i) {
        QX_IT_CTRL_S* ctrl = GetCtrlByIndex(static_cast<uint8_t>(i));
        if (ctrl == nullptr) {
            QXLOG_AS("monitorEnclosureFault", kLogError, "Following controller not found : ctrlInd 0x%x", i);
            continue;
        }
        if (ctrl->failedRead != nullptr) continue;
        uint32_t ctrlId = ctrl->ctrlId;
        QXLOG_AS("monitorEnclosureFault", kLogInfo, "ctrlId 0x%x", ctrlId);
        Buffer list;
        uint32_t listed = QX_ERR_FAILED;
        {
            // The block ends the hold before the enclosure checks start; they take the mutex again
            // just for the cache look-up.
            QXMutexHold hold(&ctrl->m_ctrlMutex);
            if (!hold.ok()) {
                QXLOG_AS("monitorEnclosureFault", kLogError, "[GetCtrlMutex(ptrCtrl)] QXAcquireMutex Failed 0x%x",
                         hold.result());
                continue;
            }
            // Empties the controller's event store for this pass; storeEvent fills it again from
            // record 0.
            gQXEventCount[i] = 0;
            list.reset(static_cast<uint8_t*>(std::calloc(1, kPdListSize)));
            if (!list) {
                QXLOG_AS("monitorEnclosureFault", kLogError, "[ptrPdList] Memory alloc failed");
                return;
            }
            QxLibCmdParam packet;
            std::memset(&packet, 0, sizeof(packet));
            packet.cmdType = 1;
            packet.cmd = 4;
            packet.ctrlId = ctrlId;
            packet.dataSize = kPdListSize;
            packet.pData = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(list.get()));
            listed = GetPDListIT(&packet);
        }
        if (listed == QX_SUCCESS) {
            QXLOG_AS("monitorEnclosureFault", kLogInfo, "Calling getEnclosureFault");
            uint32_t entries = rd32(list.get(), 4);
            uint32_t room = (kPdListSize - kPdListHeader) / kPdListEntry;
            // The count comes from the answer, so it is limited to what the buffer can hold before
            // the loop uses it.
            if (entries > room) entries = room;
            for (uint32_t k = 0; k < entries; ++k) {
                const uint8_t* e = list.get() + kPdListHeader + kPdListEntry * k;
                uint16_t deviceId = rd16(e, 0);
                // Goes on with entries whose ids at bytes 0 and 2 agree, the mark of an
                // enclosure's own device.
                if (deviceId != rd16(e, 2)) continue;
                // A cache reader holds the controller's mutex, which was released after the drive
                // list: taken again for the look-up, so that no update changes the entry under it.
                uint16_t enclIndex = 0;
                {
                    QXMutexHold hold(&ctrl->m_ctrlMutex);
                    QX_IT_PD_INFO_S* cached = hold.ok() ? FindPdById(ctrl, deviceId) : nullptr;
                    if (cached == nullptr) continue;
                    enclIndex = cached->enclIndex;
                }
                uint32_t rval = getEnclosureFault(ctrlId, deviceId, enclIndex, read);
                if (rval != QX_SUCCESS)
                    QXLOG_AS("monitorEnclosureFault", kLogError, "Error getEnclosureFault CtrlID:0x%x Result 0x%x",
                             ctrlId, rval);
            }
        }
        list.reset();
        // Runs even when the drive list could not be read.
        RetrieveNewAens();
    }
}

}  // namespace qxit
