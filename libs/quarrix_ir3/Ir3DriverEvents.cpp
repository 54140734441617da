// Driver events of an IR3 adapter mapped into event records, keeping the device cache current
// for the devices they announce.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "libs/quarrix_ir3/Ir3AenRegistration.h"
#include "libs/quarrix_ir3/Ir3Debug.h"
#include "libs/quarrix_ir3/Ir3DeviceCache.h"
#include "libs/quarrix_ir3/Ir3Discovery.h"
#include "libs/quarrix_ir3/Ir3EventLog.h"
#include "libs/quarrix_ir3/Ir3EventMap.h"
#include "libs/quarrix_ir3/Ir3LogicalDrives.h"
#include "libs/quarrix_ir3/Ir3Pages.h"
#include "libs/quarrix_ir3/Ir3Status.h"
#include "libs/quarrix_ir3/Ir3System.h"

namespace qxir3 {

namespace {

// Walks the queued driver events from a requested sequence number and writes matching event
// records into the caller's array. MapDriverEvents finds the starting slot, picks a mapper by
// event type and shares one Output among them, which tracks the room, the records kept and the
// current sequence number. The topology and enclosure mappers ask for a cache refresh before
// looking devices up, since the event may concern a device the cache has not seen. The WithMutex
// functions run the mapping under the controller's mutex.
const uint32_t kEventData = 8;  // the MPI event data within a driver event
const uint32_t kDriverEvent = 200;
// The 4-byte entries that fit after the 12-byte list header: (200 - 8 - 12) / 4 = 45.
const uint32_t kPhyEntriesMax = (kDriverEvent - kEventData - 12) / 4;
// Offset in an event record where the event's argument words begin.
const uint32_t kArgs = 32;
// Stands in for a drive word when the event's drive is not cached.
const uint32_t kNoPd = 0xFFFFFFFFu;

enum : uint32_t {
    kSasDeviceStatus = 0x0F,
    kIrOperationStatus = 0x14,
    kSasDiscovery = 0x16,
    kSasTopologyList = 0x1C,
    kSasEnclosureStatus = 0x1D,
    kDiagTrigger = 0x6E,
};

struct Bit {
    uint32_t mask;
    uint16_t code;
};
// Discovery status bits in the order they are tested, and their "SAS topology error" rows.
const Bit kDiscoveryErrors[] = {{0x1, 119},  {0x2, 120},   {0x4, 121},   {0x10, 123},   {0x20, 124},  {0x40, 125},
                                {0x80, 126}, {0x100, 127}, {0x200, 128}, {0x1000, 129}, {0x2000, 130}};
const uint8_t kRebuilding = 6;
const uint16_t kRebuildProgress = 103;
// IR operations 1-4 and their progress rows.
const uint16_t kOperationRows[] = {77, 65, 52, 65};

// Packs a drive into one argument word: device id in the low half, then enclosure and slot. Device
// 0x12 in enclosure 2, slot 5 gives 0x05020012. The slot is widened before the shift so that a
// value of 128 or more does not reach the sign bit of an int.
uint32_t pdWord(uint16_t deviceId, uint8_t enclIndex, uint8_t slot) {
    return deviceId | (static_cast<uint32_t>(enclIndex) << 16) | (static_cast<uint32_t>(slot) << 24);
}

// Searches a copy of the present devices, so the result stays usable after a later refresh. On
// false the output is untouched.
bool cachedByHandle(uint32_t ctrlId, uint16_t handle, QX_IR_PD_INFO_S* out) {
    std::vector<QX_IR_PD_INFO_S> all(kMaxPds);
    uint32_t n = CopyValidPds(ctrlId, all.data(), kMaxPds);
    for (uint32_t i = 0; i < n; ++i)
        if (all[i].devHandle == handle) {
            *out = all[i];
            return true;
        }
    return false;
}

bool removedByHandle(uint32_t ctrlId, uint16_t handle, QX_IR_PD_INFO_S* out) {
    CQXIRPDInfo* cache = CacheOf(ctrlId);
    if (cache == nullptr) return false;
    // Limits the count to the array size before the removed entries are read in place.
    uint32_t n = cache->m_pdRmvdCount < kMaxPds ? cache->m_pdRmvdCount : kMaxPds;
    for (uint32_t i = 0; i < n; ++i)
        if (cache->m_removed_pdInfo[i].devHandle == handle) {
            *out = cache->m_removed_pdInfo[i];
            return true;
        }
    return false;
}

// Produces records into the caller's array within its room.
struct Output {
    uint8_t* records;
    uint32_t room;
    // Both the number of records kept so far and the index of the slot to fill next.
    uint32_t produced;
    uint32_t filter;
    uint32_t seq;

    // Prepares the current slot without claiming it: until finish counts the record, another call
    // returns the same slot. The caller must know that there is room, because no bound is checked
    // here.
    uint8_t* next() {
        uint8_t* rec = records + static_cast<size_t>(produced) * kEventRecord;
        std::memset(rec, 0, kEventRecord);
        wr32(rec, 0, seq);
        // The time is taken while mapping; the sequence number is the part that comes from the
        // driver event.
        wr32(rec, 4, GetCurrentEventTime());
        return rec;
    }
    bool full() const { return produced >= room; }
    void finish(uint8_t* rec, const QX_EVT_DESC_S& row, const char* desc) {
        // A record that FinishEventRecord turns down is not counted, so its slot is overwritten by
        // the next one and the array has no gaps.
        if (FinishEventRecord(rec, row, desc, filter)) ++produced;
    }
    void pdEvent(uint16_t code, uint32_t pd) {
        // Tests the room itself, so mappers may call it for several devices in a row.
        if (full()) return;
        uint8_t* rec = next();
        wr32(rec, kArgs, pd);
        char desc[kDescBuffer] = {0};
        GenerateDescStr(desc, 10, qxir3_EventDescription[code].text, 1, pd);
        finish(rec, qxir3_EventDescription[code], desc);
    }
};

void topologyList(uint32_t ctrlId, const uint8_t* ed, Output* out) {
    // The entry count comes from the event. With 45 entries the last one ends at 12 + 180 = 192,
    // exactly the end of the event data.
    uint32_t entries = ed[8] < kPhyEntriesMax ? ed[8] : kPhyEntriesMax;
    uint16_t enclosure = rd16(ed, 0);
    for (uint32_t i = 0; i < entries && !out->full(); ++i) {
        const uint8_t* e = ed + 12 + 4 * i;
        uint16_t handle = rd16(e, 0);
        // The high half of the byte is the link rate now, the low half the one before; values from
        // 8 up count as a working link. 0x0A means the link was lost (223), 0xA0 that it came back
        // (224).
        uint8_t now = e[2] >> 4, before = e[2] & 0x0F;
        switch (e[3] & 0x0F) {
            case 3: {
                uint16_t code = 0;
                if (now <= 7 && before >= 8) code = 223;
                if (now >= 8 && before <= 7) code = 224;
                // A change between two working rates, such as 0xBA, is no event.
                if (code == 0) break;
                uint8_t* rec = out->next();
                uint32_t port = ed[11], phy = ed[9] + i;
                wr32(rec, kArgs, port);
                wr32(rec, kArgs + 4, phy);
                char desc[kDescBuffer] = {0};
                snprintf(
                    desc, sizeof(desc),
                    code == 223 ? "SAS wide port %u lost link on PHY %u" : "SAS wide port %u restored link on PHY %u",
                    port, phy);
                out->finish(rec, qxir3_EventDescription[code], desc);
                break;
            }
            case 1: {
                RefreshCacheOnce(ctrlId, out->seq, true);
                GetSASPhyConnectionOfCtrl(ctrlId);
                QX_IR_PD_INFO_S pd;
                bool found = cachedByHandle(ctrlId, handle, &pd);
                // A new device may not be in the cache yet, so up to two further full updates are
                // made before its event is dropped.
                for (int retry = 1; !found && retry <= 2; ++retry) {
                    QXDebugLog("Invalid device id!!! Retry count = %d", retry);
                    UpdateCtrlCache(ctrlId);
                    found = cachedByHandle(ctrlId, handle, &pd);
                }
                if (!found) {
                    QXDebugLog("Invalid device id!!! Retry count = %d", 3);
                    break;
                }
                // An enclosure number above 1 in the event overrides the cached index; 0 and 1 say
                // nothing useful here, so the cache decides.
                uint8_t encl = enclosure > 1 ? static_cast<uint8_t>(enclosure) : pd.enclIndex;
                out->pdEvent(91, pdWord(pd.deviceId, encl, pd.slotNumber));
                break;
            }
            case 2: {
                RefreshCacheOnce(ctrlId, out->seq, true);
                QX_IR_PD_INFO_S pd;
                // Used when the removed device is not remembered either: the event is still
                // reported, with 0xFF for whatever stays unknown.
                uint8_t encl = 0xFF, slot = 0xFF;
                if (removedByHandle(ctrlId, handle, &pd)) encl = pd.enclIndex, slot = pd.slotNumber;
                if (enclosure > 1) encl = static_cast<uint8_t>(enclosure);
                QXDebugLog(
                    "IOPI_EVENT_SAS_DEVICE_STATUS_CHANGE: VX_EVT_PD_REMOVED-> devId = 0x%x, enclIndex = 0x%x, slot = "
                    "0x%x",
                    kNoHandle, encl, slot);
                // The removed drive is reported under kNoHandle instead of its former device id,
                // so enclosure and slot are what identify it.
                out->pdEvent(112, pdWord(kNoHandle, encl, slot));
                break;
            }
            default:
                break;
        }
    }
    NoteCacheRefreshed(ctrlId, out->seq, true);
}

// Enclosure added (an SES enclosure discovered) or no longer responding.
void enclosureStatus(uint32_t ctrlId, const uint8_t* ed, Output* out) {
    uint16_t handle = rd16(ed, 0);
    // Handles 0 and 1 give no event, in line with the test for an enclosure above 1 in the
    // topology list.
    if (handle <= 1) return;
    RefreshCacheOnce(ctrlId, out->seq, true);
    const uint8_t index = static_cast<uint8_t>(handle);
    std::vector<QX_IR_PD_INFO_S> all(kMaxPds);
    all.resize(CopyValidPds(ctrlId, all.data(), kMaxPds));
    // The enclosure's own table entry is the one whose device id equals its enclosure device id;
    // drives inside it carry a different id.
    auto ownEnclosure = [](const QX_IR_PD_INFO_S& e) { return e.deviceId == e.enclDeviceId; };
    if (ed[2] == 1) {
        for (const QX_IR_PD_INFO_S& e : all) {
            if (!ownEnclosure(e) || e.enclIndex != index) continue;
            QXDebugLog("MapDriverEvents: enclosure added, enclType %d\n", e.enclMgmtType);
            // An added enclosure is reported for management type 1 alone. The search stops at the
            // first match either way.
            if (e.enclMgmtType == 1) out->pdEvent(164, pdWord(e.deviceId, e.enclIndex, e.slotNumber));
            return;
        }
        return;
    }
    if (ed[2] != 2) {
        QXDebugLog("MapDriverEvents: IOPI_EVENT_SAS_DEVICE_STATUS_CHANGE -> Unknown reasonCode %d\n", ed[2]);
        return;
    }
    // An enclosure that stopped responding has usually left the table by now: the removed
    // entries are searched after the present ones.
    CQXIRPDInfo* cache = CacheOf(ctrlId);
    if (cache != nullptr) {
        uint32_t n = cache->m_pdRmvdCount < kMaxPds ? cache->m_pdRmvdCount : kMaxPds;
        for (uint32_t i = 0; i < n; ++i) all.push_back(cache->m_removed_pdInfo[i]);
    }
    for (const QX_IR_PD_INFO_S& e : all) {
        // The partner index matches too, so an enclosure known under two indexes is found by
        // either of them.
        if (!ownEnclosure(e) || (e.enclIndex != index && e.partnerEnclIndex != index)) continue;
        // Reports the index named by the event, which may be the partner's and not the entry's
        // own.
        out->pdEvent(166, pdWord(e.deviceId, index, e.slotNumber));
        return;
    }
}

// The drive being rebuilt in a volume: the cached one marked rebuilding, else the first member
// whose RAID physical disk state says so, marked in the cache.
bool GetPhysDiskNumOfRbldDrive(uint32_t ctrlId, uint16_t volumeHandle, QX_IR_PD_INFO_S* out) {
    uint8_t target = 0;
    if (VolumeHandleToLdTargetId(ctrlId, volumeHandle, &target) != QX_SUCCESS) return false;
    // First try without controller reads: a cached drive of this volume already marked as
    // rebuilding is taken straight away.
    std::vector<QX_IR_PD_INFO_S> all(kMaxPds);
    all.resize(CopyValidPds(ctrlId, all.data(), kMaxPds));
    for (const QX_IR_PD_INFO_S& e : all)
        if (e.ldTargetId == target && e.physDiskState == kRebuilding) {
            *out = e;
            return true;
        }
    uint8_t* page = static_cast<uint8_t*>(std::calloc(1, 44));
    uint32_t length = 0;
    bool found = false;
    if (page != nullptr &&
        ReadPage(ctrlId, kPageRaidVolume, 0, 0, 0x10000000u | volumeHandle, &page, 44, &length, 40) == QX_SUCCESS) {
        // Bounded by the page's member count as well as by the bytes read. With a count of 3 but a
        // length of 48, only two 4-byte members after offset 40 are looked at.
        for (uint32_t m = 0; m < page[36] && 40 + 4 * (m + 1) <= length && !found; ++m) {
            uint8_t number = page[40 + 4 * m + 2];
            uint8_t* disk = static_cast<uint8_t*>(std::calloc(1, 120));
            if (disk != nullptr && GetPhysDiskPage0(ctrlId, number, &disk) == QX_SUCCESS && disk[80] == kRebuilding) {
                QXDebugLog("GetPhysDiskNumOfRbldDrive: pd with physdisknum %d is rebuilding", number);
                CQXIRPDInfo* cache = CacheOf(ctrlId);
                for (uint32_t i = 0; cache != nullptr && i < cache->m_count && i < kMaxPds && !found; ++i) {
                    // A reference into the cache itself, not a copy, so the state set below
                    // persists and can spare the page reads for later progress events.
                    QX_IR_PD_INFO_S& e = cache->m_pdInfo[i];
                    if (e.deviceId == kNoHandle || e.physDiskNum != number) continue;
                    e.physDiskState = kRebuilding;
                    *out = e;
                    found = true;
                }
            }
            // Freed in every round, whether or not the page could be read or the drive matched.
            std::free(disk);
        }
    }
    std::free(page);
    return found;
}

void irOperation(uint32_t ctrlId, const uint8_t* ed, Output* out) {
    uint8_t op = ed[4];
    uint8_t target = 0;
    uint32_t percent = ed[5] <= 100 ? ed[5] : 100;
    uint32_t elapsed = rd32(ed, 8) < 0xFFFF ? rd32(ed, 8) : 0xFFFF;
    // Scales the percentage to 65535 in the low half and puts the seconds in the high half. 50
    // percent after 120 seconds gives 32767 and 120, that is 0x00787FFF; the caps above keep
    // either value from spilling over.
    uint32_t progress = (percent * 65535 / 100) | (elapsed << 16);
    // Operation 0 is a rebuild and is reported against the drive; the others are reported against
    // the volume. Without a drive found to be rebuilding there is no event.
    if (op == 0) {
        QX_IR_PD_INFO_S pd;
        if (!GetPhysDiskNumOfRbldDrive(ctrlId, rd16(ed, 0), &pd) || out->full()) return;
        uint32_t word = pdWord(pd.deviceId, pd.enclIndex, pd.slotNumber);
        uint8_t* rec = out->next();
        wr32(rec, kArgs, word);
        wr32(rec, kArgs + 4, progress);
        char desc[kDescBuffer] = {0};
        GenerateDescStr(desc, 14, qxir3_EventDescription[kRebuildProgress].text, 2, word, progress);
        out->finish(rec, qxir3_EventDescription[kRebuildProgress], desc);
        return;
    }
    // Operations above 4 have no row. Since 0 was handled above, op - 1 stays within 0 to 3;
    // operation 3, for example, takes row 52.
    if (op > 4 || VolumeHandleToLdTargetId(ctrlId, rd16(ed, 0), &target) != QX_SUCCESS) return;
    uint16_t code = kOperationRows[op - 1];
    // Needs no room test: the main loop enters with room for at least one record, and this path
    // produces no more than one.
    uint8_t* rec = out->next();
    wr32(rec, kArgs, target);
    wr32(rec, kArgs + 4, progress);
    char desc[kDescBuffer] = {0};
    GenerateDescStr(desc, 7, qxir3_EventDescription[code].text, 2, static_cast<uint32_t>(target), progress);
    out->finish(rec, qxir3_EventDescription[code], desc);
}

}  // namespace

void MapDriverEvents(QX_MAP_EVT_S* context, uint8_t* records) {
    const CCircularQueue* q = context->queue;
    QXDebugLog("MapDriverEvents : Entry : numEntries = %d count = %d, currIndex = %d\n", context->numEntries,
               q->count(), q->indexOf(context->seqNum));
    // On entry numEntries is the capacity of the array. It is saved here and then zeroed, so that
    // the early returns report no records.
    Output out = {records, context->numEntries, 0, context->classLocale, 0};
    context->numEntries = 0;
    // A copy, so the count call cannot move the context's sequence number, which is needed again
    // to find the starting slot.
    uint32_t next = context->seqNum;
    int32_t n = q->GetCount(&next, context->ctrlId);
    // A failed count (an unknown controller) is no events.
    if (n <= 0 || GetCtrl(context->ctrlId) == nullptr) return;
    int32_t start = q->indexOf(context->seqNum);
    // The requested number is no longer in the queue. The slot after the newest is the oldest one
    // in a full ring: with 50 slots and the newest at 49, mapping starts at 0.
    if (start < 0) start = (q->newestIndex() + 1) % q->count();
    for (int32_t done = 0; done < n && !out.full(); ++done) {
        // Looked at before each event so that a library exit is not held up by a long queue. The
        // records made so far are still reported.
        if (gQuitAEN == 1) {
            QXDebugLog("MapDriverEvents: Library Exit is called %d\n", gQuitAEN);
            break;
        }
        // Wraps around the ring: with 50 slots, a start of 48 and done at 3, slot 1 is read.
        const uint8_t* ev = q->record(static_cast<uint32_t>((start + done) % q->count()));
        if (ev == nullptr) break;
        QXDebugDump("Event Data Dump", ev, kDriverEvent);
        const uint8_t* ed = ev + kEventData;
        // Set before the switch because the mappers stamp it into their records and pass it to the
        // cache refresh.
        out.seq = rd32(ev, 4);
        switch (rd32(ev, 0)) {
            case kSasDeviceStatus: {
                // Reason 5 is the one device status change mapped here; arrivals and removals come
                // through the topology list.
                if (ed[2] != 5) {
                    QXDebugLog("MapDriverEvents: IOPI_EVENT_SAS_DEVICE_STATUS_CHANGE -> Unknown reasonCode %d\n",
                               ed[2]);
                    break;
                }
                QX_IR_PD_INFO_S pd;
                out.pdEvent(96, cachedByHandle(context->ctrlId, rd16(ed, 6), &pd)
                                    ? pdWord(pd.deviceId, pd.enclIndex, pd.slotNumber)
                                    : kNoPd);
                break;
            }
            case kIrOperationStatus:
                irOperation(context->ctrlId, ed, &out);
                break;
            case kSasDiscovery:
                // The first matching bit ends the search, so one event gives at most one record. A
                // status of 0x24 yields row 121 for 0x4 and nothing for 0x20.
                for (const Bit& b : kDiscoveryErrors) {
                    if ((rd32(ed, 4) & b.mask) == 0) continue;
                    uint8_t* rec = out.next();
                    out.finish(rec, qxir3_EventDescription[b.code], qxir3_EventDescription[b.code].text);
                    break;
                }
                break;
            case kSasTopologyList:
                topologyList(context->ctrlId, ed, &out);
                break;
            case kSasEnclosureStatus:
                enclosureStatus(context->ctrlId, ed, &out);
                break;
            // Three words of the event data are handed on unchanged as arguments, and the row's
            // fixed text serves as the description.
            case kDiagTrigger: {
                uint8_t* rec = out.next();
                wr32(rec, kArgs, rd32(ed, 0));
                wr32(rec, kArgs + 4, rd32(ed, 4));
                wr32(rec, kArgs + 8, rd32(ed, 8));
                out.finish(rec, qxir3_DiagEvtDescription[0], qxir3_DiagEvtDescription[0].text);
                break;
            }
            default:
                QXDebugLog("MapDriverEvents : Event not mapped; pInfo->EventType = 0x%x\n", rd32(ev, 0));
                break;
        }
    }
    // Replaces the capacity with the number of records written, after filtering.
    context->numEntries = static_cast<uint16_t>(out.produced);
    QXDebugLog("MapDriverEvents : Exit : numEntries = %d\n", out.produced);
}

namespace {

// Runs fn between acquiring and releasing the controller's mutex. The return value tells about the
// controller and the mutex only; what fn produced is found through the context it was given. If
// the mutex cannot be had, fn does not run and the context keeps its entry values.
template <class Fn>
uint32_t underCtrlMutex(uint32_t ctrlId, const char* who, Fn fn) {
    QX_CTRL_S* ctrl = GetCtrl(ctrlId);
    if (ctrl == nullptr) {
        QXDebugLog("%s: pCtrl for ctrlId %d is NULL\n", who, ctrlId);
        return QX_ERR_INVALID_CTRL;
    }
    uint32_t rval = QXAcquireMutex(&ctrl->ctrlMutex);
    if (rval != QX_SUCCESS) return rval;
    fn();
    return QXReleaseMutex(&ctrl->ctrlMutex);
}

}  // namespace

// The ctrlId argument picks the mutex while the mapper works on context->ctrlId, so both must name
// the same controller for the lock to protect the right cache.
uint32_t MapDriverEventsWithMutex(uint32_t ctrlId, QX_MAP_EVT_S* context, uint8_t* records) {
    return underCtrlMutex(ctrlId, "MapDriverEventsWithMutex", [&] { MapDriverEvents(context, records); });
}

uint32_t MapFirmwareLogWithMutex(uint32_t ctrlId, QX_MAP_EVT_S* context, uint8_t* records) {
    return underCtrlMutex(ctrlId, "MapFirmwareLogWithMutex", [&] { MapFirmwareLog(context, records); });
}

}  // namespace qxir3
