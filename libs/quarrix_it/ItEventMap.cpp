// Driver events and firmware-log entries mapped to event records through the event catalogue.
#include "libs/quarrix_it/ItEventMap.h"

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "libs/quarrix_it/ItConnections.h"
#include "libs/quarrix_it/ItDeviceCache.h"
#include "libs/quarrix_it/ItEventCatalogue.h"
#include "libs/quarrix_it/ItLog.h"
#include "libs/quarrix_it/ItOs.h"
#include "libs/quarrix_it/ItState.h"
#include "qxcore/QxEventTime.h"

namespace qxit {

namespace {

// Turns queued driver events and firmware log entries into fixed-size event records. Both mappers
// find the start position in a ring queue, walk it with wrap-around and, for each entry, open a
// record slot, fill in arguments and text, and finish it against the class and locale filter.
// Driver events also depend on the device cache: their handlers may refresh it before a look-up,
// limited by the last sequence number kept per controller and by the slot's topologyChanged flag.
// The plain mappers do not lock the controller; the WithMutex forms run them under its mutex.
const uint32_t kAddedAttempts = 3;

// Discovery status bits and their topology error codes, in the order they are tried.
const struct {
    // The first matching row wins: a status of 0x6 has bits 0x2 and 0x4 set and gives code 120.
    uint32_t bit;
    uint32_t code;
} kDiscoveryErrors[] = {{0x1, 119},  {0x2, 120},   {0x4, 121},   {0x10, 123},   {0x20, 124},  {0x40, 125},
                        {0x80, 126}, {0x100, 127}, {0x200, 128}, {0x1000, 129}, {0x2000, 130}};

// Firmware log codes and the event codes they become.
const struct {
    // A log code without a row here is logged as not mapped and produces no record.
    uint32_t logCode;
    uint32_t code;
} kLogCodes[] = {
    {1, kCodePciIds},      {2, kCodeFlashError},     {3, kCodeFlashing},          {4, kCodeFlashDone},
    {27, kCodeSasSataMix}, {30, kCodeNvramMismatch}, {93, kCodeMicrocodeStarted}, {94, kCodeMicrocodeDone}};

// A device's printable address. The defaults are all ones and stand for unknown parts, so a device
// that was not found still yields a printable record.
struct DeviceAddress {
    uint16_t deviceId = 0xFFFF;
    uint8_t enclIndex = 0xFF;
    uint8_t slot = 0xFF;
    uint32_t packed() const {
        // Device id 0x000A, enclosure 3 and slot 5 pack to 0x0503000A, the layout PdString takes
        // apart.
        return deviceId | (static_cast<uint32_t>(enclIndex) << 16) | (static_cast<uint32_t>(slot) << 24);
    }
};

DeviceAddress addressOf(const QX_IT_PD_INFO_S& e) {
    DeviceAddress a;
    a.deviceId = e.deviceId;
    // The cached index is cut to its low 8 bits, the width of the record's enclosure field.
    a.enclIndex = static_cast<uint8_t>(e.enclIndex);
    a.slot = e.slotNumber;
    return a;
}

// The pointer must point into the gQXSystemIT.ctrl array, because the index is found by pointer
// subtraction.
uint32_t slotIndexOf(const QX_IT_CTRL_S* slot) { return static_cast<uint32_t>(slot - gQXSystemIT.ctrl); }

// Limits a device count to the size of the cache arrays, so that a larger count cannot lead a loop
// past their end.
uint32_t bounded(uint32_t count) { return count < kMaxPd ? count : kMaxPd; }

// A search over the present devices and, when asked, the removed ones.
template <class Accept>
QX_IT_PD_INFO_S* findForEvent(QX_IT_CTRL_S* slot, bool removedToo, Accept accept) {
    // Present devices are tried before removed ones, so a device that is back wins over its old
    // entry. The flag given to accept tells it which array the entry is from.
    QX_PD_CACHE_S* cache = PdCacheOfSlot(slotIndexOf(slot));
    for (uint32_t i = 0; i < bounded(slot->m_count); ++i)
        if (accept(cache->m_pdInfo[i], false)) return &cache->m_pdInfo[i];
    if (!removedToo) return nullptr;
    for (uint32_t i = 0; i < bounded(slot->m_pdRmvdCount); ++i)
        if (accept(cache->m_removed_pdInfo[i], true)) return &cache->m_removed_pdInfo[i];
    return nullptr;
}

// Decides by address: an entry belongs to the removed devices when it lies inside that array of
// the slot's cache.
bool isRemoved(QX_IT_CTRL_S* slot, const QX_IT_PD_INFO_S* e) {
    const QX_IT_PD_INFO_S* gone = PdCacheOfSlot(slotIndexOf(slot))->m_removed_pdInfo;
    return e >= gone && e < gone + kMaxPd;
}

// The device an event names by its target id: a present device in use, else a removed one.
QX_IT_PD_INFO_S* GetPdInfoForEventByTargetId(QX_IT_CTRL_S* slot, uint16_t target) {
    // 0xFFFF marks an unset id. Without this test it could match entries whose own target id is
    // unset.
    if (target == 0xFFFF) return nullptr;
    // A present entry must have a device handle to count as in use; a removed entry is accepted
    // without one.
    QX_IT_PD_INFO_S* e = findForEvent(slot, true, [target](const QX_IT_PD_INFO_S& d, bool removed) {
        return (removed || d.devHandle != 0xFFFF) && d.targetId == target;
    });
    if (e != nullptr && isRemoved(slot, e))
        QXLOG(kLogInfo, "Match m_removed_pdInfo targetId:0x%x", e->targetId);
    else if (e != nullptr)
        QXLOG(kLogInfo, "Match m_pdInfo DeviceHandle:0x%x  targetId:0x%x", e->devHandle, e->targetId);
    return e;
}

// As above by the target id of the second path.
QX_IT_PD_INFO_S* GetPdInfoForEventByPartnerTargetId(QX_IT_CTRL_S* slot, uint16_t target) {
    if (target == 0xFFFF) return nullptr;
    QX_IT_PD_INFO_S* e = findForEvent(slot, true, [target](const QX_IT_PD_INFO_S& d, bool removed) {
        return (removed || d.altDevHandle != 0xFFFF) && d.partnerTargetId == target;
    });
    if (e != nullptr && isRemoved(slot, e))
        QXLOG(kLogInfo, "Match m_removed_pdInfo partnerTargetId:0x%x", e->partnerTargetId);
    else if (e != nullptr)
        QXLOG(kLogInfo, "Match m_pdInfo altDeviceHandle:0x%x  partnerTargetId:0x%x", e->altDevHandle,
              e->partnerTargetId);
    return e;
}

// A device seen a second time through a zoned enclosure, by the processor handle of that view.
QX_IT_PD_INFO_S* GetPdInfoForEventByZonedTargetId(QX_IT_CTRL_S* slot, uint16_t handle) {
    if (handle == 0xFFFF) return nullptr;
    QX_IT_PD_INFO_S* e = findForEvent(slot, true, [handle](const QX_IT_PD_INFO_S& d, bool) {
        // Unlike the two searches above, this one asks for a device handle from removed entries as
        // well. The differing enclosure indexes show that the device is seen through a second
        // enclosure.
        return d.devHandle != 0xFFFF && d.zonedSepDevHandle == handle && d.zonedEnclIndex != d.enclIndex;
    });
    if (e != nullptr)
        QXLOG(kLogInfo, "Match m_pdInfo deviceHandle:0x%x, zonedEnclIndex:0x%x  enclIndex:0x%x, zonedSepDevHandle:0x%x",
              e->devHandle, e->zonedEnclIndex, e->enclIndex, e->zonedSepDevHandle);
    return e;
}

QX_IT_PD_INFO_S* GetPdInfoByDeviceHandle(QX_IT_CTRL_S* slot, uint16_t handle) {
    QXLOG(kLogTrace, "Enter: Find [deviceHandle] 0x%x", handle);
    if (handle == 0xFFFF) return nullptr;
    QX_IT_PD_INFO_S* e =
        findForEvent(slot, false, [handle](const QX_IT_PD_INFO_S& d, bool) { return d.devHandle == handle; });
    if (e != nullptr) QXLOG(kLogInfo, "Found: DeviceHandle: 0x%x  DeviceId: 0x%x", e->devHandle, e->deviceId);
    return e;
}

QX_IT_PD_INFO_S* GetPdInfoByAltDeviceHandle(QX_IT_CTRL_S* slot, uint16_t handle) {
    QXLOG(kLogTrace, "Enter: Find [altDeviceHandle] 0x%x", handle);
    if (handle == 0xFFFF) return nullptr;
    QX_IT_PD_INFO_S* e =
        findForEvent(slot, false, [handle](const QX_IT_PD_INFO_S& d, bool) { return d.altDevHandle == handle; });
    if (e != nullptr) QXLOG(kLogInfo, "Match DeviceHandle:0x%x  DeviceId:0x%x", e->altDevHandle, e->deviceId);
    return e;
}

uint32_t* cacheUpdateSeqNum(uint32_t ctrlId) {
    // The low 24 bits of the controller id are the table index: 0x01000002 gives 2. An index
    // beyond the table gives null, which callers must test.
    uint32_t index = ctrlId & 0xFFFFFF;
    return index < kMaxControllers ? &gAenRegIT.m_cacheUpdateSeqNum[index] : nullptr;
}

// True when the event's sequence number has not refreshed the cache yet; records it.
bool firstForCache(uint32_t ctrlId, uint32_t seq) {
    uint32_t* last = cacheUpdateSeqNum(ctrlId);
    // A stored zero counts as nothing recorded yet, so an event numbered 0 still passes. A
    // controller without a place in the table returns false and so causes no refresh.
    if (last == nullptr || (*last == seq && *last != 0)) return false;
    *last = seq;
    return true;
}

void refreshCache(QX_IT_CTRL_S* slot) { UpdateCtrlCache(slot); }

// A refresh after a topology change also records the phys' attached SAS addresses again.
void refreshTopology(QX_IT_CTRL_S* slot) {
    UpdateCtrlCache(slot);
    SetSASAddresses(slot);
}

// The mapping's output: record slots filled one after another, each kept when it passes the filter.
class RecordWriter {
public:
    // The room is copied at the start because numEntries has two uses: capacity on entry, number
    // of written records on return.
    RecordWriter(QX_MAP_EVT_S* map, uint8_t* records) : map(map), records(records), room(map->numEntries) {}

    bool full() const { return produced >= room; }
    uint16_t count() const { return produced; }

    // A freshly initialised slot for an entry.
    uint8_t* begin(uint32_t seq, uint32_t time) {
        // The slot is not taken until finish counts it. A rejected record is therefore overwritten
        // by the next begin, which clears it first. Callers must test full() beforehand, as no
        // bound is checked here.
        uint8_t* r = records + static_cast<size_t>(produced) * kEventRecordSize;
        std::memset(r, 0, kEventRecordSize);
        wr32(r, kEvtSeqNum, seq);
        wr32(r, kEvtTimeStamp, time);
        return r;
    }

    // Completes the current slot with its code and description; it stays when it passes the filter.
    void finish(uint8_t* r, uint32_t code, const char* description) {
        const EventDescriptionRow* row = EventRow(code);
        if (row == nullptr) return;
        // The filter packs a signed class in the top byte and a locale mask in the low 16 bits.
        // With 0x02000004, records of class 2 or higher that have locale bit 0x4 pass; a top byte
        // of 0xFF means class -1.
        int8_t wanted = static_cast<int8_t>(map->classLocale >> 24);
        uint16_t locales = static_cast<uint16_t>(map->classLocale);
        if (row->eventClass < wanted || (row->locale & locales) == 0) return;
        wr32(r, kEvtCode, code);
        wr16(r, kEvtLocale, row->locale);
        r[kEvtClass] = static_cast<uint8_t>(row->eventClass);
        r[kEvtArgType] = static_cast<uint8_t>(row->argType);
        size_t n = std::strlen(description);
        // At most 127 characters, so that the NUL still fits in the 128-byte field.
        if (n > kDescriptionLength - 1) n = kDescriptionLength - 1;
        std::memcpy(r + kEvtDescription, description, n);
        r[kEvtDescription + n] = '\0';
        // Counting comes last, so each early return above leaves the slot free for the next entry.
        ++produced;
    }

    // A record naming a device by the PD string.
    void finishPd(uint8_t* r, uint32_t code, const DeviceAddress& a) {
        // The arguments hold the same three parts as the packed address, for readers that do not
        // parse the text. The code must have a catalogue row, because its text is read before
        // finish looks the row up.
        wr16(r, kEvtArgs, a.deviceId);
        r[kEvtArgs + 2] = a.enclIndex;
        r[kEvtArgs + 3] = a.slot;
        char text[kDescriptionWork];
        GenerateDescStr(text, kArgPd, EventRow(code)->text, 1, a.packed());
        finish(r, code, text);
    }

private:
    QX_MAP_EVT_S* map;
    uint8_t* records;
    uint16_t room;
    uint16_t produced = 0;
};

// The queue positions to map: the first wanted entry (or the oldest when it is gone) and how many.
bool entriesToMap(QX_MAP_EVT_S* map, uint32_t* start, uint32_t* count) {
    if (map->queue == nullptr || map->queue->m_count == 0) return false;
    uint32_t next = map->firstSeq;
    // The sequence number goes in by address, so the look-up below works with whatever value the
    // call leaves in it.
    int32_t n = GetQueueCount(map->queue, &next, map->ctrlId);
    if (n <= 0) return false;
    int16_t at = GetElementIndex(map->queue, next);
    if (at < 0) at = GetOldestElementIndex(map->queue);
    if (at < 0) return false;
    *start = static_cast<uint32_t>(at);
    *count = static_cast<uint32_t>(n) < map->queue->m_count ? static_cast<uint32_t>(n) : map->queue->m_count;
    return true;
}

// The enclosure handle's low byte names the enclosure unless it is a zoned one.
void enclosureHandleRule(uint32_t ctrlId, uint16_t enclHandle, DeviceAddress* a) {
    // A handle of 0x0102 gives enclosure 2. A low byte of 0 leaves the address as the cache filled
    // it.
    uint8_t low = static_cast<uint8_t>(enclHandle);
    if (low != 0 && !isZonedEnclosureHandle(ctrlId, low)) a->enclIndex = low;
}

// A device that arrived: the cache is refreshed once per event, and again while it cannot name it.
void targetAdded(RecordWriter& w, QX_IT_CTRL_S* slot, uint32_t ctrlId, uint32_t seq, uint16_t enclHandle,
                 uint16_t handle, bool pcie) {
    // firstForCache stands first so that the sequence number is recorded even when the flag
    // prevents the refresh. While topologyChanged is set, later arrivals skip this refresh and the
    // discovery event makes up for it.
    if (firstForCache(ctrlId, seq) && slot->topologyChanged == 0) refreshTopology(slot);
    slot->topologyChanged = 1;
    DeviceAddress a;
    // Three look-ups at most with a cache refresh between them; the last round breaks before
    // another refresh.
    for (uint32_t attempt = 1; attempt <= kAddedAttempts; ++attempt) {
        // PCIe events name a device by its handle, SAS events by its target id. The second path is
        // tried when the first finds nothing.
        QX_IT_PD_INFO_S* e = pcie ? GetPdInfoByDeviceHandle(slot, handle) : FindPdByTarget(slot, handle);
        if (e == nullptr)
            e = pcie ? GetPdInfoByAltDeviceHandle(slot, handle) : GetPdInfoForEventByPartnerTargetId(slot, handle);
        if (e != nullptr) a = addressOf(*e);
        // Tested in each round, because a refresh can bring in the entry that shows the zoned
        // view. Such a device gets no record here.
        if (GetPdInfoForEventByZonedTargetId(slot, handle) != nullptr) {
            QXLOG_AS("MapDriverEvents", kLogInfo,
                     "target = %d is zoned device handle; don't log event (VX_EVT_PD_INSERTED)", handle);
            return;
        }
        enclosureHandleRule(ctrlId, enclHandle, &a);
        // After the last attempt the record is written even without a device id. With nothing
        // known at all its text names "PD ffff(e255/s255)".
        if (a.deviceId != 0xFFFF || attempt == kAddedAttempts) break;
        QXLOG_AS("MapDriverEvents", kLogError, "Invalid device id!!! Retry count = %d", static_cast<int>(attempt));
        refreshCache(slot);
    }
    if (pcie) QXLOG_AS("MapDriverEvents", kLogInfo, "TOPOLOGY ADDED:  devHandle 0x%x", handle);
    w.finishPd(w.begin(seq, CurrentEventTime()), kCodeInserted, a);
}

// A device that left: named by its enclosure and slot from the cache, present or removed.
void targetGone(RecordWriter& w, QX_IT_CTRL_S* slot, uint32_t ctrlId, uint32_t seq, uint16_t enclHandle,
                uint16_t handle, bool zonedCheck) {
    // The refresh comes before the look-up, which searches removed devices too, so a device that
    // the refresh has moved there is still found.
    if (firstForCache(ctrlId, seq)) refreshCache(slot);
    slot->topologyChanged = 1;
    DeviceAddress a;
    QX_IT_PD_INFO_S* e = GetPdInfoForEventByTargetId(slot, handle);
    if (e == nullptr) e = GetPdInfoForEventByPartnerTargetId(slot, handle);
    // Enclosure and slot are copied but the device id keeps its default, so a drive from enclosure
    // 3, slot 5 is named "PD ffff(e3/s5)".
    if (e != nullptr) {
        a.enclIndex = static_cast<uint8_t>(e->enclIndex);
        a.slot = e->slotNumber;
    }
    // The PCIe list passes false for zonedCheck, so this test applies to SAS targets.
    if (zonedCheck && GetPdInfoForEventByZonedTargetId(slot, handle) != nullptr) {
        QXLOG_AS("MapDriverEvents", kLogInfo, "target = %d is zoned device handle; don't log event (VX_EVT_PD_REMOVED)",
                 handle);
        return;
    }
    enclosureHandleRule(ctrlId, enclHandle, &a);
    QXLOG_AS("MapDriverEvents", kLogInfo, "VX_EVT_PD_REMOVED-> devId = 0x%x, enclIndex = 0x%x, slot = 0x%x", a.deviceId,
             a.enclIndex, a.slot);
    w.finishPd(w.begin(seq, CurrentEventTime()), kCodeRemoved, a);
}

void sasTopologyList(RecordWriter& w, QX_IT_CTRL_S* slot, uint32_t ctrlId, uint32_t seq, const uint8_t* data) {
    uint16_t enclHandle = rd16(data, 0);
    uint32_t entries = data[8];
    uint8_t firstPhy = data[9];
    uint8_t port = data[11];
    // 4-byte phy entries from byte 12 within the 192 bytes of event data.
    if (entries > (192 - 12) / 4) entries = (192 - 12) / 4;
    // The room is tested before each entry, since one topology event can produce a record per phy.
    for (uint32_t k = 0; k < entries && !w.full(); ++k) {
        const uint8_t* phy = data + 12 + 4 * k;
        uint16_t handle = rd16(phy, 0);
        // One byte holds both rates: 0x0A means new rate 0 and old rate 10.
        uint8_t newRate = phy[2] >> 4, oldRate = phy[2] & 0x0F;
        switch (phy[3] & 0x0F) {
            case 1:
                targetAdded(w, slot, ctrlId, seq, enclHandle, handle, false);
                break;
            case 2:
                targetGone(w, slot, ctrlId, seq, enclHandle, handle, true);
                break;
            case 3: {
                // Zero serves as "no record". It is also the value of kCodePciIds, but that code
                // cannot arise in this switch.
                uint32_t code = 0;
                if (newRate == oldRate) break;
                // A rate above 7 counts as link up. Byte 0x0A crosses downwards and gives link
                // lost, 0xA0 gives link restored, and 0x9A stays above 7 on both sides and gives
                // no record.
                if (newRate <= 7 && oldRate > 7) code = kCodeLinkLost;
                if (oldRate <= 7 && newRate > 7) code = kCodeLinkRestored;
                if (code == 0) break;
                uint8_t* r = w.begin(seq, CurrentEventTime());
                // Entries run on from the first phy: with firstPhy 4 the third entry is phy 6.
                uint32_t phyNumber = static_cast<uint32_t>(firstPhy) + k;
                wr32(r, kEvtArgs, port);
                wr32(r, kEvtArgs + 4, phyNumber);
                char text[kDescriptionWork];
                FormatEventText(text, sizeof(text), EventRow(code)->text,
                                {EventArg::num(port), EventArg::num(phyNumber)});
                w.finish(r, code, text);
                break;
            }
            default:
                break;
        }
    }
    uint32_t* last = cacheUpdateSeqNum(ctrlId);
    // Recorded even when no device came or went, so that mapping this event again does not refresh
    // the cache.
    if (last != nullptr) *last = seq;
}

void pcieTopologyList(RecordWriter& w, QX_IT_CTRL_S* slot, uint32_t ctrlId, uint32_t seq, const uint8_t* data) {
    uint16_t enclHandle = rd16(data, 0);
    uint32_t entries = data[8];
    // 8-byte port entries from byte 12.
    if (entries > (192 - 12) / 8) entries = (192 - 12) / 8;
    for (uint32_t k = 0; k < entries && !w.full(); ++k) {
        const uint8_t* port = data + 12 + 8 * k;
        uint16_t handle = rd16(port, 0);
        // Arrivals and departures become records; the other known reasons are just logged.
        switch (port[2]) {
            case 1:
                targetAdded(w, slot, ctrlId, seq, enclHandle, handle, true);
                break;
            case 2:
                targetGone(w, slot, ctrlId, seq, enclHandle, handle, false);
                break;
            case 3:
                QXLOG_AS("MapDriverEvents", kLogInfo, "curr_lr=%x, prev_lr=%x ", port[4] & 0x0F, port[6] & 0x0F);
                break;
            case 4:
                QXLOG_AS("MapDriverEvents", kLogInfo, "Skipping port offset 0x%x as it has no CHANGE ", k);
                break;
            case 5:
                QXLOG_AS("MapDriverEvents", kLogInfo, "port %02x devH %04x pending removal event", data[9] + k, handle);
                break;
            default:
                break;
        }
    }
}

void enclosureStatus(RecordWriter& w, QX_IT_CTRL_S* slot, uint32_t ctrlId, uint32_t seq, const uint8_t* data) {
    uint16_t enclHandle = rd16(data, 0);
    // Handle 0 names no enclosure, so the event is dropped before it can cause a refresh.
    if (enclHandle == 0) return;
    if (firstForCache(ctrlId, seq)) refreshCache(slot);
    uint8_t reason = data[2];
    // Finds the enclosure's own entry, the one whose device id equals its enclosure's device id,
    // rather than a drive in that enclosure.
    auto ownDevice = [enclHandle](const QX_IT_PD_INFO_S& e, bool removed) {
        return (removed || e.devHandle != 0xFFFF) && e.deviceId == e.enclDeviceId && e.enclIndex == enclHandle;
    };
    if (reason == 1) {
        QX_IT_PD_INFO_S* e = findForEvent(slot, false, [&](const QX_IT_PD_INFO_S& d, bool removed) {
            // A discovered enclosure must be present and have management kind 1; otherwise no
            // record is written.
            return ownDevice(d, removed) && d.enclMgmtKind == 1;
        });
        if (e == nullptr) return;
        if (isZonedEnclosureHandle(ctrlId, enclHandle)) {
            QXLOG_AS("MapDriverEvents", kLogInfo,
                     "pDeviceStat->EnclosureHandle = %d is zoned device handle; don't log event "
                     "(VX_EVT_ENCL_DISCOVERED_SES)",
                     enclHandle);
            return;
        }
        DeviceAddress a = addressOf(*e);
        a.enclIndex = static_cast<uint8_t>(enclHandle);
        w.finishPd(w.begin(seq, CurrentEventTime()), kCodeSesDiscovered, a);
    } else if (reason == 2) {
        QX_PD_CACHE_S* cache = PdCacheOfSlot(slotIndexOf(slot));
        QX_IT_PD_INFO_S* e = nullptr;
        // A lost enclosure is searched among the removed devices alone, which is why the refresh
        // above has to come first.
        for (uint32_t i = 0; i < bounded(slot->m_pdRmvdCount) && e == nullptr; ++i)
            if (ownDevice(cache->m_removed_pdInfo[i], true)) e = &cache->m_removed_pdInfo[i];
        DeviceAddress a;
        if (e != nullptr) {
            if (e->enclMgmtKind == 1 && isZonedEnclosureHandle(ctrlId, enclHandle)) {
                QXLOG_AS("MapDriverEvents", kLogInfo,
                         "pDeviceStat->EnclosureHandle = %d is zoned device handle; don't log event "
                         "(VX_EVT_ENCL_COMMUNICATION_LOST)",
                         enclHandle);
                return;
            }
            a = addressOf(*e);
        }
        // Written even when no entry was found; the address then keeps its all-ones defaults.
        w.finishPd(w.begin(seq, CurrentEventTime()), kCodeCommLost, a);
    } else {
        QXLOG_AS("MapDriverEvents", kLogError, "IOPI_EVENT_SAS_DEVICE_STATUS_CHANGE -> Unknown reasonCode %d", reason);
    }
}

void discovery(RecordWriter& w, QX_IT_CTRL_S* slot, uint32_t seq, const uint8_t* data) {
    uint8_t reason = data[1];
    uint32_t status = rd32(data, 4);
    // Bit 0x1 clears the flag before bit 0x2 is tested, so a reason with both bits set does no
    // refresh. With 0x2 alone, the topology events since the last clearing lead to one refresh
    // here.
    if (reason & 0x1) slot->topologyChanged = 0;
    if ((reason & 0x2) && slot->topologyChanged != 0) {
        refreshTopology(slot);
        slot->topologyChanged = 0;
    }
    for (const auto& e : kDiscoveryErrors) {
        if ((status & e.bit) == 0) continue;
        // One record at most per event: the loop returns at the first matching bit, and a status
        // without a listed bit gives none.
        w.finish(w.begin(seq, CurrentEventTime()), e.code, EventRow(e.code)->text);
        return;
    }
}

void pcieDeviceStatus(RecordWriter& w, QX_IT_CTRL_S* slot, uint32_t ctrlId, uint32_t seq, const uint8_t* data) {
    uint8_t reason = data[2];
    uint16_t handle = rd16(data, 6);
    if (reason != 5 && reason != 8 && reason != 14) {
        QXLOG_AS("MapDriverEvents", kLogError, "MPI2_EVENT_PCIE_DEVICE_STATUS_CHANGE -> Unknown reasonCode %d", reason);
        return;
    }
    uint32_t* last = cacheUpdateSeqNum(ctrlId);
    // Marks the event as seen without refreshing the cache, so the look-up below uses the entries
    // as they stand.
    if (last != nullptr) *last = seq;
    DeviceAddress a;
    QX_IT_PD_INFO_S* e = GetPdInfoByDeviceHandle(slot, handle);
    if (e == nullptr) e = GetPdInfoByAltDeviceHandle(slot, handle);
    if (e != nullptr) a = addressOf(*e);
    uint8_t* r = w.begin(seq, CurrentEventTime());
    // Reason 5 becomes a predictive record; reasons 8 and 14 go on to the reset record.
    if (reason == 5) {
        w.finishPd(r, kCodePredictive, a);
        return;
    }
    // The reset text's type field carries the event's reason code.
    wr16(r, kEvtArgs, a.deviceId);
    r[kEvtArgs + 2] = a.enclIndex;
    r[kEvtArgs + 3] = a.slot;
    char text[kDescriptionWork];
    FormatEventText(text, sizeof(text), EventRow(kCodeReset)->text,
                    {EventArg::str(PdString(a.packed())), EventArg::num(reason)});
    w.finish(r, kCodeReset, text);
}

void sasDeviceStatus(RecordWriter& w, QX_IT_CTRL_S* slot, uint32_t ctrlId, uint32_t seq, const uint8_t* data) {
    uint8_t reason = data[2];
    if (reason != 5) {
        QXLOG_AS("MapDriverEvents", kLogError, "IOPI_EVENT_SAS_DEVICE_STATUS_CHANGE -> Unknown reasonCode %d", reason);
        return;
    }
    if (firstForCache(ctrlId, seq)) refreshCache(slot);
    uint16_t target = rd16(data, 6);
    DeviceAddress a;
    QX_IT_PD_INFO_S* e = FindPdByTarget(slot, target);
    // The target may belong to the second path. If that fails too, the record carries the unknown
    // address.
    if (e == nullptr) e = GetPdInfoForEventByPartnerTargetId(slot, target);
    if (e != nullptr) a = addressOf(*e);
    w.finishPd(w.begin(seq, CurrentEventTime()), kCodePredictive, a);
}

}  // namespace

int64_t getLocalTime(int64_t epochSeconds) { return qxcore::LocalSeconds(epochSeconds); }

uint32_t CurrentEventTime() { return qxcore::EventTimeSince2000(static_cast<int64_t>(std::time(nullptr))); }

uint32_t FirmwareLogEventTime(uint64_t stamp) {
    // A stamp below 2^32 is not treated as a calendar time but marked by a top byte of 0xFF:
    // 0x1234 becomes 0xFF001234. Zero stays zero.
    if ((stamp >> 32) == 0) return stamp == 0 ? 0 : static_cast<uint32_t>(stamp) | 0xFF000000u;
    // Larger stamps are milliseconds and are cut to whole seconds: 1700000000999 gives 1700000000.
    return qxcore::EventTimeSince2000(static_cast<int64_t>(stamp / 1000));
}

// True when a present enclosure device has this index as its zoned index and another as its own.
// An unknown controller gives false, so callers then treat the handle as an ordinary one.
bool isZonedEnclosureHandle(uint32_t ctrlId, uint16_t index) {
    QX_IT_CTRL_S* slot = GetCtrl(ctrlId);
    if (slot == nullptr) return false;
    return findForEvent(slot, false, [index](const QX_IT_PD_INFO_S& e, bool) {
               return e.devHandle != 0xFFFF && e.deviceId == e.enclDeviceId && e.zonedEnclIndex == index &&
                      e.zonedEnclIndex != e.enclIndex;
           }) != nullptr;
}

void FillDeviceAddress(uint32_t ctrlId, const uint8_t* address, uint8_t* record) {
    QX_IT_CTRL_S* slot = GetCtrl(ctrlId);
    // The record's argument bytes stay as the caller left them when the controller is unknown.
    if (slot == nullptr) return;
    uint16_t fwDevice = rd16(address, 0);
    uint8_t fwEncl = address[2];
    uint8_t fwSlot = address[3];
    QX_IT_PD_INFO_S* e = FindPdByTarget(slot, fwDevice);
    // The firmware's id is replaced by the cached device id, or by 0xFFFF when the target is not
    // in the cache.
    uint16_t deviceId = e != nullptr ? e->deviceId : 0xFFFF;
    bool enclosureKnown = findForEvent(slot, false, [fwEncl](const QX_IT_PD_INFO_S& d, bool) {
                              return d.devHandle != 0xFFFF && d.deviceId == d.enclDeviceId && d.enclIndex == fwEncl;
                          }) != nullptr;
    // An enclosure index that no present enclosure has becomes 0; the slot is passed on unchanged.
    uint8_t enclIndex = enclosureKnown ? fwEncl : 0;
    QXLOG(kLogInfo, "FWDeviceID = 0x%x FWEnclIndex = 0x%x, Slot = 0x%x, AppDeviceID = 0x%x, AppEnclIndex = 0x%x",
          fwDevice, fwEncl, fwSlot, deviceId, enclIndex);
    wr16(record, kEvtArgs, deviceId);
    record[kEvtArgs + 2] = enclIndex;
    record[kEvtArgs + 3] = fwSlot;
}

// Gives an upper bound for the records a mapping can write, so a buffer can be sized beforehand.
// It starts at the oldest entry when firstSeq is gone, as the mapper does.
uint32_t DriverRecordsNeeded(const CCircularQueue* queue, uint32_t firstSeq, uint32_t count) {
    if (queue == nullptr || queue->m_count == 0) return 0;
    int16_t at = GetElementIndex(queue, firstSeq);
    if (at < 0) at = GetOldestElementIndex(queue);
    if (at < 0) return 0;
    const uint32_t start = static_cast<uint32_t>(at);
    if (count > queue->m_count) count = queue->m_count;
    uint32_t needed = 0;
    for (uint32_t k = 0; k < count; ++k) {
        const uint8_t* e = queue->m_evtDataQueue + static_cast<size_t>((start + k) % queue->m_count) * kDriverEventSize;
        uint32_t type = rd32(e, 0);
        // Event data starts at byte 8, and byte 8 of that data is the entry count in both topology
        // lists.
        uint32_t entries = e[8 + 8];
        // A topology list with 5 entries adds 5, one with 0 entries adds 1, and each other event
        // adds 1.
        needed += (type == kMpiSasTopologyList || type == kMpiPcieTopologyList) && entries > 1 ? entries : 1;
    }
    return needed;
}

// Takes the record capacity in map->numEntries and returns the written count there. Handlers read
// and refresh the device cache, so the controller's mutex should be held by the caller.
void MapDriverEvents(QX_MAP_EVT_S* map, uint8_t* records) {
    RecordWriter w(map, records);
    QX_IT_CTRL_S* slot = GetCtrl(map->ctrlId);
    uint32_t start = 0, count = 0;
    if (slot == nullptr) {
        QXLOG(kLogError, "Invalid Ctrl Id 0x%x", map->ctrlId);
    } else if (records != nullptr && entriesToMap(map, &start, &count)) {
        for (uint32_t k = 0; k < count && !w.full(); ++k) {
            // Tested between events, so that a library exit ends a long mapping early. Records
            // finished so far are still counted.
            if (gQuitAEN == 1) {
                QXLOG(kLogInfo, "Library Exit is called");
                break;
            }
            const uint8_t* e =
                map->queue->m_evtDataQueue + static_cast<size_t>((start + k) % map->queue->m_count) * kDriverEventSize;
            // Each entry holds its type at byte 0, its sequence number at byte 4 and the event
            // data from byte 8.
            uint32_t type = rd32(e, 0);
            uint32_t seq = rd32(e, 4);
            const uint8_t* data = e + 8;
            switch (type) {
                case kMpiSasDeviceStatus:
                    sasDeviceStatus(w, slot, map->ctrlId, seq, data);
                    break;
                case kMpiSasDiscovery:
                    discovery(w, slot, seq, data);
                    break;
                case kMpiSasTopologyList:
                    sasTopologyList(w, slot, map->ctrlId, seq, data);
                    break;
                case kMpiSasEnclosureStatus:
                    enclosureStatus(w, slot, map->ctrlId, seq, data);
                    break;
                case kMpiPcieDeviceStatus:
                    pcieDeviceStatus(w, slot, map->ctrlId, seq, data);
                    break;
                case kMpiPcieEnumeration:
                    QXLOG(kLogInfo, "on PhysicalPort %d, reason code %d , Enumeration Status 0x%x", data[3], data[2],
                          rd32(data, 4));
                    break;
                case kMpiPcieTopologyList:
                    pcieTopologyList(w, slot, map->ctrlId, seq, data);
                    break;
                default:
                    QXLOG(kLogError, "MapDriverEvents : Event not mapped; pInfo->EventType = 0x%x", type);
                    break;
            }
        }
    }
    // Set on each path, so an unknown controller or an empty queue returns 0 instead of the
    // capacity.
    map->numEntries = w.count();
}

void MapFirmwareLog(QX_MAP_EVT_S* map, uint8_t* records) {
    RecordWriter w(map, records);
    uint32_t start = 0, count = 0;
    if (GetCtrl(map->ctrlId) == nullptr) {
        QXLOG(kLogError, "Invalid Ctrl Id 0x%x", map->ctrlId);
    } else if (records != nullptr && entriesToMap(map, &start, &count)) {
        for (uint32_t k = 0; k < count && !w.full(); ++k) {
            const uint8_t* e =
                map->queue->m_evtDataQueue + static_cast<size_t>((start + k) % map->queue->m_count) * kLogEntrySize;
            uint64_t stamp = rd32(e, 0) | (static_cast<uint64_t>(rd32(e, 4)) << 32);
            uint32_t logCode = rd32(e, 20);
            const uint8_t* data = e + 28;
            // kEventCodes marks "not found", because 0 would not do: it is the valid code
            // kCodePciIds.
            uint32_t code = kEventCodes;
            for (const auto& c : kLogCodes)
                if (c.logCode == logCode) code = c.code;
            if (code == kEventCodes) {
                QXLOG(kLogError, "MapFirmwareLog : Event not mapped; pLogDetail->EventCode = 0x%x", logCode);
                continue;
            }
            // The log's sequence number is 16 bits wide, unlike the 32-bit one of driver events.
            uint8_t* r = w.begin(rd16(e, 12), FirmwareLogEventTime(stamp));
            char text[kDescriptionWork];
            const char* format = EventRow(code)->text;
            if (code == kCodePciIds) {
                // The arguments keep the log's order 0, 1, 2, 3, while the text takes the words as
                // 1, 0, 3, 2.
                for (int i = 0; i < 4; ++i) wr16(r, kEvtArgs + 2 * i, rd16(data, 2 * i));
                FormatEventText(text, sizeof(text), format,
                                {EventArg::num(rd16(data, 2)), EventArg::num(rd16(data, 0)),
                                 EventArg::num(rd16(data, 6)), EventArg::num(rd16(data, 4))});
            } else if (code == kCodeFlashing) {
                // Up to 20 characters: the log data runs to the end of the 48-byte entry.
                char name[21];
                size_t n = 0;
                while (n < 20 && data[n] != '\0') ++n;
                std::memcpy(name, data, n);
                name[n] = '\0';
                // Copied without the NUL; the bytes behind a shorter name are already zero from
                // begin.
                std::memcpy(r + kEvtArgs, name, n);
                FormatEventText(text, sizeof(text), format, {EventArg::str(name)});
            } else if (code == kCodeSasSataMix || code == kCodeMicrocodeStarted || code == kCodeMicrocodeDone) {
                // Translates the firmware's address into the library's ids inside the record; the
                // four bytes are then read back as the packed address for the text.
                FillDeviceAddress(map->ctrlId, data, r);
                uint32_t packed = rd32(r, kEvtArgs);
                GenerateDescStr(text, kArgPd, format, 1, packed);
            } else {
                // The remaining codes have no values to fill in, so a conversion in their text
                // would print nothing.
                FormatEventText(text, sizeof(text), format, {});
            }
            w.finish(r, code, text);
        }
    }
    // The capacity is replaced by the count, which GetEventDetailsFunc puts in its answer's
    // header.
    map->numEntries = w.count();
}

uint32_t MapDriverEventsWithMutex(uint32_t ctrlId, QX_MAP_EVT_S* map, uint8_t* records) {
    // The mapping itself reports success in each case, so the number of records has to be read
    // from map->numEntries.
    return WithCtrlMutex(__func__, ctrlId, [&] {
        MapDriverEvents(map, records);
        return static_cast<uint32_t>(QX_SUCCESS);
    });
}

uint32_t MapFirmwareLogWithMutex(uint32_t ctrlId, QX_MAP_EVT_S* map, uint8_t* records) {
    return WithCtrlMutex(__func__, ctrlId, [&] {
        MapFirmwareLog(map, records);
        return static_cast<uint32_t>(QX_SUCCESS);
    });
}

}  // namespace qxit
