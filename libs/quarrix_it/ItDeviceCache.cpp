// Device cache update: SAS and PCIe devices collected page by page, second paths and zoned or
// redundant enclosure processors folded into one entry, and the removed list kept bounded.
//
// Locking: the caches have no read-access count of their own (readers counting themselves and an
// update holding the count, with waits in 1000 ms steps). Every reader holds the controller's
// mutex (m_ctrlMutex): the dispatcher around every command, the event code around each fetch and
// mapping (the ...WithMutex operations), the enclosure sweep around its drive list and around each
// cache look-up. Every update holds it as well (a command, a mapping, a reader behind the event
// queue; discovery before any thread runs), and m_CacheUpdateMutex for its whole run, which the
// system health's counts (command 0.5, under no controller mutex) take instead. A reader thus never
// sees an update half done, and never waits out fixed steps.
#include "libs/quarrix_it/ItDeviceCache.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "firmware/ScsiAnswer.h"
#include "libs/quarrix_it/ItLog.h"
#include "libs/quarrix_it/ItOs.h"
#include "libs/quarrix_it/ItPages.h"
#include "libs/quarrix_it/ItPassthru.h"
#include "libs/quarrix_it/ItTransport.h"
#include "qxcore/QxCacheBuild.h"
#include "qxcore/QxConnectors.h"
#include "qxcore/QxDriveAddresses.h"
#include "qxcore/QxPageNeeds.h"
#include "qxcore/QxPages.h"
#include "qxcore/QxSlots.h"

namespace qxit {

namespace {

const uint8_t kExtSasDevice = 0x12;
const uint8_t kExtSasEnclosure = 0x15;
const uint8_t kExtPcieDevice = 0x1D;
const uint32_t kDevicePageSize = 56;
const uint32_t kEnclosurePageSize = 40;
const uint32_t kFormNext = 0x00000000;
const uint32_t kFormEnclosureHandle = 0x10000000;
const uint32_t kFormDeviceHandle = 0x20000000;
const uint32_t kInquirySize = 96;
const uint32_t kSasEndDeviceBits = 0x6680;
const uint32_t kSepDevice = 0x4000;
// SAS enclosure page 0 flags: the chassis slot (byte 28) is valid; the enclosure level (byte 29)
// is valid; a level of the enclosure's own (byte 32) is given. With both levels flagged, the page
// is asked again after kEnclLevelWaitMs before one is taken.
const uint16_t kEnclChassisSlotValid = 0x20;
const uint16_t kEnclLevelValid = 0x40;
const uint16_t kEnclOemLevel = 0x80;
const uint32_t kEnclLevelWaitMs = 5000;

// One page read into a caller buffer of the page's size, of which the cache takes `need` bytes. A
// page the adapter named (an enclosure a device page gives, the first device) that answers "not
// there" is asked once more, as any failed read is.
uint32_t readPage(uint32_t ctrlId, uint8_t extType, uint32_t address, uint8_t* out, uint32_t size, uint32_t need,
                  bool named) {
    uint8_t* buffer = nullptr;
    uint32_t length = 0;
    uint32_t rval = ReadPage(ctrlId, kPageTypeExtended, extType, 0, address, kActionReadCurrent, &buffer, size, &length,
                             need, named);
    std::memset(out, 0, size);
    if (rval == QX_SUCCESS && buffer != nullptr) std::memcpy(out, buffer, length < size ? length : size);
    std::free(buffer);
    return rval;
}

uint32_t slotIndex(const QX_IT_CTRL_S* slot) { return static_cast<uint32_t>(slot - gQXSystemIT.ctrl); }

QX_IT_PD_INFO_S* present(QX_IT_CTRL_S* slot) { return PdCacheOfSlot(slotIndex(slot))->m_pdInfo; }
QX_IT_PD_INFO_S* removed(QX_IT_CTRL_S* slot) { return PdCacheOfSlot(slotIndex(slot))->m_removed_pdInfo; }

uint32_t boundedCount(uint32_t count) { return count < kMaxPd ? count : kMaxPd; }

// The first present entry the predicate accepts, or null.
template <typename Accept>
QX_IT_PD_INFO_S* findPresent(QX_IT_CTRL_S* slot, Accept accept) {
    QX_IT_PD_INFO_S* list = present(slot);
    for (uint32_t i = 0; i < boundedCount(slot->m_count); ++i)
        if (list[i].devHandle != 0xFFFF && accept(list[i])) return &list[i];
    return nullptr;
}

QX_IT_PD_INFO_S* findBySasAddress(QX_IT_CTRL_S* slot, uint64_t address) {
    if (address == 0) return nullptr;
    return findPresent(
        slot, [address](const QX_IT_PD_INFO_S& e) { return e.sasAddr[0] == address || e.sasAddr[1] == address; });
}

bool CheckIfPdInRemovedList(QX_IT_CTRL_S* slot, const QX_IT_PD_INFO_S& entry, uint32_t* position) {
    QX_IT_PD_INFO_S* list = removed(slot);
    uint32_t count = boundedCount(slot->m_pdRmvdCount);
    for (int k = 0; k < 2; ++k) {
        if (entry.sasAddr[k] == 0) continue;
        for (uint32_t r = 0; r < count; ++r) {
            for (int j = 0; j < 2; ++j) {
                if (entry.deviceId == entry.enclDeviceId && list[r].sasAddr[1] == entry.sasAddr[0]) {
                    QXLOG(kLogInfo, ": 1. PD id %d in multipath hence dont remove it", entry.deviceId);
                    return false;
                }
                if (list[r].sasAddr[j] != entry.sasAddr[k] || list[r].sasAddr[j] == 0) continue;
                if (entry.sasAddr[1] == 0 && list[r].sasAddr[1] != 0) {
                    QXLOG(kLogInfo, ": 2. PD id %d in multipath hence dont remove it", entry.deviceId);
                    return false;
                }
                QXLOG(kLogInfo, "PD entry found in list at position 0x%x", r);
                *position = r;
                return true;
            }
        }
    }
    QXLOG(kLogInfo, "PD not in the Removed List");
    return false;
}

void SavePdInfo(QX_IT_CTRL_S* slot) {
    QX_IT_PD_INFO_S* list = present(slot);
    QX_IT_PD_INFO_S* gone = removed(slot);
    QXLOG(kLogTrace, "Entry PDCountj:0x%x", slot->m_count);
    for (uint32_t i = 0; i < boundedCount(slot->m_count); ++i) {
        uint32_t p = 0;
        bool found = CheckIfPdInRemovedList(slot, list[i], &p);
        QXLOG(kLogInfo, "POS(1): 0x%x  found:0x%x", p, found ? 1u : 0u);
        if (found) {
            gone[p] = list[i];
        } else if (slot->m_pdRmvdCount < kMaxPd) {
            gone[slot->m_pdRmvdCount++] = list[i];
        }
    }
}

void CleanRemovedPdInfo(QX_IT_CTRL_S* slot) {
    QX_IT_PD_INFO_S* list = present(slot);
    QX_IT_PD_INFO_S* gone = removed(slot);
    for (uint32_t i = 0; i < boundedCount(slot->m_count); ++i) {
        uint32_t p = 0;
        if (!CheckIfPdInRemovedList(slot, list[i], &p)) continue;
        uint32_t count = boundedCount(slot->m_pdRmvdCount);
        std::memmove(&gone[p], &gone[p + 1], (count - p - 1) * sizeof(QX_IT_PD_INFO_S));
        std::memset(&gone[count - 1], 0, sizeof(QX_IT_PD_INFO_S));
        gone[count - 1].deviceId = gone[count - 1].devHandle = gone[count - 1].altDevHandle = 0xFFFF;
        slot->m_pdRmvdCount = count - 1;
        QXLOG(kLogInfo, "Removed entry at pos:0x%x m_pdRmvdCount:0x%x", p, slot->m_pdRmvdCount);
    }
}

// Standard INQUIRY to a target; buffer of kInquirySize bytes.
uint32_t inquiry(uint32_t ctrlId, uint16_t targetId, uint8_t* buffer) {
    uint8_t cdb[6] = {0x12, 0, 0, 0, static_cast<uint8_t>(kInquirySize), 0};
    return FireScsiRead(ctrlId, targetId, 0, cdb, sizeof(cdb), buffer, kInquirySize, 180);
}

void defaults(QX_IT_PD_INFO_S* e) {
    e->enclDeviceId = e->volumeTargetId = e->partnerEnclDeviceId = e->altDevHandle = e->zonedSepDevHandle = 0xFFFF;
    e->enclIndex = 0;
    e->enclMgmtKind = 0;
    e->sgpioEnclHandle = 0;
    e->pathCount = 0;
    e->zonedEnclIndex = 0;
    e->sepBus = e->sepTarget = e->mediaType = 0xFF;
    e->sasAddr[0] = e->sasAddr[1] = 0;
}

// The entry an added device takes, or null when the cache is full.
QX_IT_PD_INFO_S* entryFor(QX_IT_CTRL_S* slot, uint64_t sasAddress, bool* isNew) {
    QX_IT_PD_INFO_S* reuse = sasAddress != 0 ? findBySasAddress(slot, sasAddress) : nullptr;
    *isNew = reuse == nullptr;
    if (reuse != nullptr) return reuse;
    if (slot->m_count >= kMaxPd) {
        QXLOG_AS("AddPd", kLogError, "Device cache full (0x%x entries)", kMaxPd);
        return nullptr;
    }
    QX_IT_PD_INFO_S* e = &present(slot)[slot->m_count];
    ClearPdEntry(e);
    e->deviceId = static_cast<uint16_t>(slot->m_count);
    return e;
}

// A device not added leaves its new entry unused.
void dropNew(QX_IT_PD_INFO_S* e, bool isNew) {
    if (!isNew) return;
    ClearPdEntry(e);
    e->devHandle = 0xFFFF;
}

// The enclosure page an added device names, read into encl; false when the device names none, when
// the walk could not read it (encl null) or when it cannot be read: the device's enclosure fields
// then stay at their defaults (not in an enclosure).
bool enclosurePage(QX_IT_CTRL_S* slot, uint16_t enclHandle, uint8_t* encl, const char* fn, qxcore::CacheBuild& build) {
    if (enclHandle == 0 || encl == nullptr) return false;
    // A read that fails leaves the walk's page of that enclosure as it was.
    uint8_t page[kEnclosurePageSize];
    uint32_t rval = build.read([&] {
        return readPage(slot->ctrlId, kExtSasEnclosure, kFormEnclosureHandle | enclHandle, page, kEnclosurePageSize,
                        qxcore::kItCacheEnclosurePage0, true);
    });
    if (rval == QX_SUCCESS) {
        std::memcpy(encl, page, kEnclosurePageSize);
        return true;
    }
    QXLOG_AS(fn, kLogError, "GetSasEnclosurePage0 returned rval: 0x%x", rval);
    return false;
}

// The level an added device takes from its enclosure page; fn names the builder in the lines.
void enclosureLevel(QX_IT_CTRL_S* slot, QX_IT_PD_INFO_S* e, const uint8_t* encl, uint8_t m, const char* fn,
                    qxcore::CacheBuild& build) {
    const uint16_t flags = rd16(encl, 20);
    if (flags & kEnclChassisSlotValid) {
        e->enclLevel = encl[28];
        e->enclLevelKind = 2;
        QXLOG_AS(fn, kLogInfo, "pSasEnclPg0->ChassisSlot = 0x%x", e->enclLevel);
        return;
    }
    if ((flags & kEnclOemLevel) && (flags & kEnclLevelValid)) {
        // Only the level is taken from the second answer; without one it stays as it was.
        QXMsSleep(kEnclLevelWaitMs);
        uint8_t again[kEnclosurePageSize];
        uint32_t rval = build.read([&] {
            return readPage(slot->ctrlId, kExtSasEnclosure, kFormEnclosureHandle | e->enclIndex, again,
                            kEnclosurePageSize, qxcore::kItCacheEnclosurePage0, true);
        });
        if (rval != QX_SUCCESS) {
            QXLOG_AS(fn, kLogWarn, "GetSasEnclosurePage0 failed returned rval: %d", static_cast<int>(rval));
        } else if (rd16(again, 20) & kEnclLevelValid) {
            e->enclLevel = again[29];
            QXLOG_AS(fn, kLogInfo, "pSasEnclPg0->EnclosureLevel = 0x%x", e->enclLevel);
        } else {
            e->enclLevel = again[32];
            QXLOG_AS(fn, kLogInfo, "pSasEnclPg0->OEMRD = 0x%x", e->enclLevel);
        }
        return;
    }
    if (flags & kEnclOemLevel) {
        e->enclLevel = encl[32];
        QXLOG_AS(fn, kLogInfo, "2 pSasEnclPg0->OEMRD = 0x%x", e->enclLevel);
    } else {
        e->enclLevel = encl[29];
        QXLOG_AS(fn, kLogInfo, "2 pSasEnclPg0->EnclosureLevel = 0x%x", e->enclLevel);
    }
    e->enclLevelKind = m == 1 ? 5 : (m == 6 ? 7 : 0);
}

// The INQUIRY and the last fields of an added device; its lines are the builder's.
void finishAdd(QX_IT_CTRL_S* slot, QX_IT_PD_INFO_S* e, bool isNew, uint16_t devHandle, uint32_t info, uint8_t typeMask,
               bool pcie, qxcore::CacheBuild& build) {
    const char* fn = pcie ? "AddPciePd" : "AddPd";
    uint8_t data[kInquirySize];
    std::memset(data, 0, sizeof(data));
    e->physDiskNum = 0xFF;
    // A rebuild the driver stayed busy for sends nothing more.
    if (build.failed()) {
        dropNew(e, isNew);
        return;
    }
    // A device the adapter's pages list is there: its INQUIRY, a read asked once more when it
    // fails, that fails again leaves the device out, and the devices after it take the ids one
    // lower.
    uint32_t rval = build.read([&] { return inquiry(slot->ctrlId, e->targetId, data); });
    if (rval != QX_SUCCESS) {
        if (pcie)
            QXLOG_AS(fn, kLogError, " FireSCSIInquiry failed!! DevHandle 0x%x, rval %x", devHandle, rval);
        else
            QXLOG_AS(fn, kLogError, " FireSCSIInquiry failed!! targetId 0x%x, rval %x", e->targetId, rval);
        QXLOG_AS(fn, kLogError, "DevHandle 0x%x left out of the device cache: its INQUIRY failed twice (0x%x)",
                 devHandle, rval);
        dropNew(e, isNew);
        return;
    }
    uint8_t type = data[0] & typeMask;
    if (!pcie && type == 0x14) {
        QXLOG_AS(fn, kLogInfo, "targetId 0x%x is SMR harddisk", e->targetId);
        type = 0;
    }
    e->peripheralDeviceType = type;
    e->devHandle = devHandle;
    e->deviceInfo = pcie ? (info & 0x0F) : info;
    e->zonedEnclIndex = e->enclIndex;
    e->zonedSepDevHandle = e->sepDevHandle;
    if (isNew) ++slot->m_count;
}

void AddPd(QX_IT_CTRL_S* slot, const uint8_t* page, uint8_t* encl, qxcore::CacheBuild& build) {
    bool isNew = false;
    QX_IT_PD_INFO_S* e = entryFor(slot, rd64(page, 12), &isNew);
    if (e == nullptr) return;
    uint16_t handle = rd16(page, 24);
    e->busNumber = 0;
    QXLOG(kLogInfo, "Inside AddPd SUCCESS target=0x%x pDevPage0->handle=0x%x", handle, handle);
    defaults(e);
    uint16_t enclHandle = rd16(page, 10);
    e->namedEnclHandle = enclHandle;
    e->enclPlacement = qxcore::kPlacedByPage;
    if (enclosurePage(slot, enclHandle, encl, "AddPd", build)) {
        uint16_t flags = rd16(encl, 20);
        uint8_t m = flags & 0x0F;
        QXLOG(kLogInfo, "pSasEnclPg0->Flags & MPI_SAS_ENCLS0_FLAGS_MNG_MASK %x", m);
        bool isSep = handle == rd16(encl, 30);
        if (!isSep && m != 0 && m != 2) e->enclPlacement = qxcore::kNeedsProcessor;
        if (m != 0 || isSep) {
            e->enclIndex = rd16(encl, 22);
            e->enclLogicalId = rd64(encl, 12);
            e->sepDevHandle = rd16(encl, 30);
        }
        if (isSep) {
            e->enclDeviceId = e->deviceId;
            e->sepBus = 0;
            e->sepTarget = static_cast<uint8_t>(rd16(encl, 30));
            if (m == 1 || m == 4) e->enclMgmtKind = 1;
        } else if (m == 2) {
            e->enclMgmtKind = 2;
            e->sgpioEnclHandle = rd16(encl, 22);
            e->enclIndex = 0;
        }
        enclosureLevel(slot, e, encl, m, "AddPd", build);
        e->enclFlags = flags;
        QXLOG(kLogInfo, "pSasEnclPg0->Flags = 0x%x", flags);
    } else if (enclHandle != 0) {
        // The processor of an enclosure that cannot be read is none of the enclosures.
        if (rd32(page, 28) & kSepDevice) {
            dropNew(e, isNew);
            return;
        }
        e->enclPlacement = qxcore::kEnclosureUnread;
    }
    e->slotNumber = static_cast<uint8_t>(rd16(page, 8));
    e->sasAddr[e->pathCount < 2 ? e->pathCount : 1] = rd64(page, 12);
    ++e->pathCount;
    e->targetId = handle;
    finishAdd(slot, e, isNew, handle, rd32(page, 28), 0x1F, false, build);
}

void AddPciePd(QX_IT_CTRL_S* slot, const uint8_t* page, uint8_t* encl, qxcore::CacheBuild& build) {
    bool isNew = true;
    if (slot->m_count >= kMaxPd) {
        QXLOG(kLogError, "Device cache full (0x%x entries)", kMaxPd);
        return;
    }
    QX_IT_PD_INFO_S* e = &present(slot)[slot->m_count];
    ClearPdEntry(e);
    e->deviceId = static_cast<uint16_t>(slot->m_count);
    uint16_t handle = rd16(page, 24);
    defaults(e);
    uint16_t enclHandle = rd16(page, 10);
    e->namedEnclHandle = enclHandle;
    e->enclPlacement = qxcore::kPlacedByPage;
    if (enclosurePage(slot, enclHandle, encl, "AddPciePd", build)) {
        uint16_t flags = rd16(encl, 20);
        uint8_t m = flags & 0x0F;
        QXLOG(kLogInfo, "pSasEnclPg0->Flags & MPI_SAS_ENCLS0_FLAGS_MNG_MASK %x", m);
        if (m != 0) {
            e->enclIndex = rd16(encl, 22);
            e->enclLogicalId = rd64(encl, 12);
            e->sepDevHandle = rd16(encl, 30);
            if (m == 1 || m == 6) e->enclMgmtKind = 1;
            if (m == 2) {
                e->enclMgmtKind = 2;
                e->sgpioEnclHandle = rd16(encl, 22);
            }
        }
        enclosureLevel(slot, e, encl, m, "AddPciePd", build);
        e->enclFlags = flags;
        QXLOG(kLogInfo, "pSasEnclPg0->Flags = 0x%x", flags);
    } else if (enclHandle != 0) {
        e->enclPlacement = qxcore::kEnclosureUnread;
    }
    e->slotNumber = static_cast<uint8_t>(rd16(page, 8));
    QXLOG(kLogInfo, "pDevPage0->Slot 0x%x", e->slotNumber);
    e->sasAddr[0] = rd64(page, 12);
    e->pathCount = 1;
    e->targetId = handle;
    finishAdd(slot, e, isNew, handle, rd32(page, 28), 0x0F, true, build);
}

void secondPath(QX_IT_PD_INFO_S* e, const uint8_t* page) {
    e->altDevHandle = rd16(page, 24);
    e->sasAddr[1] = rd64(page, 12);
    e->partnerTargetId = rd16(page, 24);
    ++e->pathCount;
}

// The present drive in the enclosure slot a device page names, found by the enclosure handle the
// pages name where an enclosure page was not read: for the page's own device (`pageRead` false),
// or for the drive (`pageRead`: the drive's alone).
QX_IT_PD_INFO_S* slotByNamedHandle(QX_IT_CTRL_S* slot, const uint8_t* page, bool pageRead) {
    const uint16_t enclHandle = rd16(page, 10);
    const uint8_t slotNumber = static_cast<uint8_t>(rd16(page, 8));
    return findPresent(slot, [&](const QX_IT_PD_INFO_S& e) {
        return e.deviceId != e.enclDeviceId && e.namedEnclHandle == enclHandle && e.slotNumber == slotNumber &&
               (!pageRead || e.enclPlacement == qxcore::kEnclosureUnread);
    });
}

// A second path to a drive found by the enclosure handle and slot.
void foldUnread(QX_IT_PD_INFO_S* e, const uint8_t* page) {
    QXLOG_AS("CollectSasDevInfo", kLogInfo, "Device exists slotNumber:0x%x devHandle:0x%x", e->slotNumber,
             e->devHandle);
    secondPath(e, page);
}

// Folds a device found in an occupied enclosure slot into the entry there.
void foldIntoSlot(QX_IT_CTRL_S* slot, QX_IT_PD_INFO_S* e, const uint8_t* page, uint8_t* encl,
                  qxcore::CacheBuild& build) {
    QXLOG_AS("CollectSasDevInfo", kLogInfo, "Device exists slotNumber:0x%x devHandle:0x%x", e->slotNumber,
             e->devHandle);
    bool managed = (rd16(encl, 20) & 0x0F) != 0;
    bool isSep = rd16(page, 24) == rd16(encl, 30);
    if (managed && isSep) {
        if (rd64(page, 12) == e->sasAddr[0]) {
            QXLOG_AS("CollectSasDevInfo", kLogInfo, "Zoned enclosure handles: 0x%x & 0x%x", e->enclIndex,
                     rd16(encl, 22));
            e->zonedEnclIndex = rd16(encl, 22);
            e->zonedSepDevHandle = rd16(encl, 30);
            return;
        }
        uint16_t eHandle = e->devHandle, eDevice = e->deviceId, eTarget = e->targetId;
        uint64_t eAddress = e->sasAddr[0];
        AddPd(slot, page, encl, build);
        QX_IT_PD_INFO_S* o = FindPdByTarget(slot, rd16(page, 24));
        if (o == nullptr || o == e) return;
        e->partnerEnclDeviceId = o->deviceId;
        e->altDevHandle = o->devHandle;
        o->altDevHandle = eHandle;
        o->partnerEnclDeviceId = eDevice;
        o->sasAddr[1] = eAddress;
        o->partnerTargetId = eTarget;
        ++o->pathCount;
        e->sasAddr[1] = rd64(page, 12);
        e->partnerTargetId = rd16(page, 24);
        ++e->pathCount;
        return;
    }
    if (!managed && isSep) {
        AddPd(slot, page, encl, build);
        return;
    }
    secondPath(e, page);
}

// The walk over one kind of device page by next handle from 0xFFFF, each page handed to `visit`,
// which answers a status other than 0 to end the walk with it. A page that cannot be read ends the
// walk with the devices found so far, as does a rebuild the driver stayed busy for. Answers the
// last status.
template <typename Visit>
uint32_t walkDevicePages(QX_IT_CTRL_S* slot, uint8_t extType, uint32_t need, qxcore::CacheBuild& build, Visit visit) {
    std::unique_ptr<uint8_t[]> page(new uint8_t[kDevicePageSize]());
    // The first device is asked once more for "not there" too; a second "not there" is no device.
    uint32_t rval = build.read(
        [&] { return readPage(slot->ctrlId, extType, kFormNext | 0xFFFF, page.get(), kDevicePageSize, need, true); },
        true);
    if (rval != QX_SUCCESS) return rval;
    // Each handle is visited once: a firmware that repeats handles cannot keep the loop going.
    for (uint32_t loop = 0; slot->m_count < kMaxPd && loop < 0x10000; ++loop) {
        uint16_t handle = rd16(page.get(), 24);
        // 0xFFFF is no device's handle: the page is passed over (the walk then starts again and ends).
        if (handle != 0xFFFF) rval = visit(loop, page.get());
        if (rval != QX_SUCCESS || build.failed()) break;
        rval = build.read(
            [&] {
                return readPage(slot->ctrlId, extType, kFormNext | handle, page.get(), kDevicePageSize, need, false);
            },
            true);
        if (rval != QX_SUCCESS) {
            if (!qxcore::WalkEnded(rval)) slot->cacheIncomplete = 1;
            break;
        }
        if (rd16(page.get(), 24) <= handle) break;
    }
    return rval;
}

// Collects the SAS devices; `processorsMet` gets the handle of each enclosure processor device the
// walk meets, kept or not.
uint32_t CollectSasDevInfo(QX_IT_CTRL_S* slot, qxcore::CacheBuild& build, std::vector<uint16_t>& processorsMet) {
    QXLog(kLogTrace, "%s Entry", __func__);
    std::unique_ptr<uint8_t[]> encl(new uint8_t[kEnclosurePageSize]());
    uint16_t enclInHand = 0;
    uint32_t rval = walkDevicePages(
        slot, kExtSasDevice, qxcore::kItCacheSasDevicePage0, build,
        [&](uint32_t loop, const uint8_t* page) -> uint32_t {
            uint16_t handle = rd16(page, 24);
            uint32_t info = rd32(page, 28);
            QXLOG_AS("CollectSasDevInfo", kLogInfo, "loop = 0x%x devHandle 0x%x devicetype = 0x%x", loop, handle,
                     info & 7);
            if ((info & 7) != 1 || (info & kSasEndDeviceBits) == 0 || page[23] == 7) return QX_SUCCESS;
            if (info & kSepDevice) processorsMet.push_back(handle);
            uint16_t enclHandle = rd16(page, 10);
            if (enclHandle == 0) {
                QXLOG_AS("CollectSasDevInfo", kLogError,
                         "Enclosure handle was 0 for DevHandle 0x%x. This should not happen", handle);
                return QX_ERR_INVALID_CTRL;
            }
            if (enclHandle != enclInHand) {
                uint32_t e = build.read([&] {
                    return readPage(slot->ctrlId, kExtSasEnclosure, kFormEnclosureHandle | enclHandle, encl.get(),
                                    kEnclosurePageSize, qxcore::kItCacheEnclosurePage0, true);
                });
                if (e != QX_SUCCESS) {
                    // A drive is kept, not in an enclosure, or folded into the drive its enclosure
                    // slot already holds; the processor of an enclosure that cannot be read is none
                    // of the enclosures.
                    QXLOG_AS("CollectSasDevInfo", kLogError, "GetSasEnclosurePage0 returned rval: 0x%x", e);
                    enclInHand = 0;
                    if (build.failed() || (info & kSepDevice) != 0) return QX_SUCCESS;
                    QX_IT_PD_INFO_S* occupant = slotByNamedHandle(slot, page, false);
                    if (occupant != nullptr)
                        foldUnread(occupant, page);
                    else
                        AddPd(slot, page, nullptr, build);
                    return QX_SUCCESS;
                }
                enclInHand = enclHandle;
            }
            QX_IT_PD_INFO_S* occupant = nullptr;
            QX_IT_PD_INFO_S* list = present(slot);
            for (QX_IT_PD_INFO_S* q = GetFirstPd(list, slot->m_count); q != nullptr;
                 q = GetNextPd(list, slot->m_count, q))
                if (q->enclLogicalId == rd64(encl.get(), 12) && q->slotNumber == rd16(page, 8)) {
                    occupant = q;
                    break;
                }
            // A drive whose enclosure page was not read is found by the handle both pages name.
            if (occupant == nullptr && handle != rd16(encl.get(), 30)) {
                occupant = slotByNamedHandle(slot, page, true);
                if (occupant != nullptr) {
                    foldUnread(occupant, page);
                    return QX_SUCCESS;
                }
            }
            if (occupant == nullptr)
                AddPd(slot, page, encl.get(), build);
            else
                foldIntoSlot(slot, occupant, page, encl.get(), build);
            return QX_SUCCESS;
        });
    QXLOG(kLogTrace, "Exit rval 0x%x", rval);
    return rval;
}

uint32_t CollectPcieDevInfo(QX_IT_CTRL_S* slot, qxcore::CacheBuild& build) {
    QXLog(kLogTrace, "%s Entry", __func__);
    std::unique_ptr<uint8_t[]> encl(new uint8_t[kEnclosurePageSize]());
    uint32_t rval = walkDevicePages(slot, kExtPcieDevice, qxcore::kItCachePcieDevicePage0, build,
                                    [&](uint32_t, const uint8_t* page) -> uint32_t {
                                        uint32_t type = rd32(page, 28) & 0x0F;
                                        if ((type != 3 && type != 4) || page[23] == 7) return QX_SUCCESS;
                                        if (rd16(page, 10) == 0) return QX_ERR_INVALID_CTRL;
                                        AddPciePd(slot, page, encl.get(), build);
                                        return QX_SUCCESS;
                                    });
    QXLog(kLogTrace, "%s Exit", __func__);
    return rval;
}

void UpdateEnclInfo(QX_IT_CTRL_S* slot) {
    QX_IT_PD_INFO_S* list = present(slot);
    uint32_t count = boundedCount(slot->m_count);
    for (uint32_t i = 0; i < count; ++i) {
        QX_IT_PD_INFO_S& q = list[i];
        if (q.devHandle == 0xFFFF || q.deviceId != q.enclDeviceId) continue;
        for (uint32_t j = 0; j < count; ++j) {
            QX_IT_PD_INFO_S& s = list[j];
            if (s.devHandle == 0xFFFF) continue;
            bool same = s.enclIndex == q.enclIndex && q.enclDeviceId != 0xFFFF;
            bool zoned = s.enclIndex == q.zonedEnclIndex && q.zonedEnclIndex != q.enclIndex;
            if (same || zoned) {
                s.enclDeviceId = q.enclDeviceId;
                s.partnerEnclDeviceId = q.partnerEnclDeviceId;
                s.enclMgmtKind = q.enclMgmtKind;
                s.sgpioEnclHandle = q.sgpioEnclHandle;
                if (zoned) {
                    s.sepDevHandle = q.sepDevHandle;
                    s.zonedEnclIndex = q.zonedEnclIndex;
                    s.zonedSepDevHandle = q.zonedSepDevHandle;
                }
                s.enclIndex = q.enclIndex;
            } else if (s.sepDevHandle != 0xFFFF && s.sepDevHandle == q.sepDevHandle && q.enclDeviceId != 0xFFFF) {
                s.enclDeviceId = q.enclDeviceId;
                s.partnerEnclDeviceId = q.partnerEnclDeviceId;
                s.enclMgmtKind = q.enclMgmtKind;
                s.sgpioEnclHandle = q.sgpioEnclHandle;
            }
        }
    }
}

// A drive whose enclosure page was not read is in the enclosure whose processor the cache holds
// under the enclosure handle its device page named (as UpdateEnclInfo places a drive, with the
// enclosure's own fields from the processor's entry); without one it stays in no enclosure.
void placeUnreadDrives(QX_IT_CTRL_S* slot) {
    QX_IT_PD_INFO_S* list = present(slot);
    for (uint32_t i = 0; i < boundedCount(slot->m_count); ++i) {
        QX_IT_PD_INFO_S& s = list[i];
        if (s.devHandle == 0xFFFF || s.enclPlacement != qxcore::kEnclosureUnread) continue;
        const uint16_t named = s.namedEnclHandle;
        const QX_IT_PD_INFO_S* q = findPresent(slot, [named](const QX_IT_PD_INFO_S& e) {
            return e.deviceId == e.enclDeviceId && (e.enclIndex == named || e.zonedEnclIndex == named);
        });
        if (q == nullptr) continue;
        s.enclDeviceId = q->enclDeviceId;
        s.partnerEnclDeviceId = q->partnerEnclDeviceId;
        s.enclMgmtKind = q->enclMgmtKind;
        s.sgpioEnclHandle = q->sgpioEnclHandle;
        s.enclIndex = q->enclIndex;
        s.enclLogicalId = q->enclLogicalId;
        s.enclFlags = q->enclFlags;
        s.enclLevel = q->enclLevel;
        s.enclLevelKind = q->enclLevelKind;
        s.sepDevHandle = q->sepDevHandle;
        s.zonedEnclIndex = named;
        s.zonedSepDevHandle = q->enclIndex == named ? q->sepDevHandle : q->zonedSepDevHandle;
        QXLOG(kLogInfo, "DeviceId:0x%x: enclosure page not read; in the enclosure of DeviceId:0x%x by handle 0x%x",
              s.deviceId, q->deviceId, named);
    }
}

// Leaves out each drive no address names alone (qxcore::LeaveOutSharedAddresses).
void leaveOutSharedAddresses(QX_IT_CTRL_S* slot, const std::vector<uint16_t>& processorsMet) {
    slot->m_count = qxcore::LeaveOutSharedAddresses(
        present(slot), boundedCount(slot->m_count), processorsMet, ClearPdEntry, [](const QX_IT_PD_INFO_S& e) {
            QXLOG_AS("UpdateCtrlCache", kLogError,
                     "DeviceId:0x%x DevH:0x%x sasaddr: %llx left out: its enclosure is not known and slot 0x%x "
                     "of no enclosure is another drive's",
                     e.deviceId, e.devHandle, static_cast<unsigned long long>(e.sasAddr[0]), e.slotNumber);
        });
}

}  // namespace

QX_PD_CACHE_S* PdCacheOfSlot(uint32_t slotIndex) {
    return qxcore::lastingSlotStore<QX_PD_CACHE_S, kMaxControllers>().at(slotIndex < kMaxControllers ? slotIndex : 0);
}

void FreePdCaches() { qxcore::lastingSlotStore<QX_PD_CACHE_S, kMaxControllers>().release(); }

void ClearPdEntry(QX_IT_PD_INFO_S* e) {
    std::memset(e, 0, sizeof(*e));
    e->deviceId = e->devHandle = e->altDevHandle = e->targetId = e->volumeTargetId = e->enclDeviceId = 0xFFFF;
    e->sepDevHandle = e->sgpioEnclHandle = e->partnerTargetId = e->partnerEnclDeviceId = e->zonedSepDevHandle = 0xFFFF;
    e->slotNumber = e->physDiskNum = 0xFF;
    e->peripheralDeviceType = 0x1F;
    e->enclLogicalId = 0xFFFFFFFFu;
}

QX_IT_PD_INFO_S* GetFirstPd(QX_IT_PD_INFO_S* list, uint32_t count) {
    for (uint32_t i = 0; i < boundedCount(count); ++i)
        if (list[i].devHandle != 0xFFFF) return &list[i];
    return nullptr;
}

QX_IT_PD_INFO_S* GetNextPd(QX_IT_PD_INFO_S* list, uint32_t count, const QX_IT_PD_INFO_S* current) {
    uint32_t n = boundedCount(count);
    uint32_t at = 0;
    for (uint32_t i = 0; i < n; ++i)
        if (list[i].deviceId == current->deviceId) {
            at = i;
            break;
        }
    for (uint32_t i = at + 1; i < n; ++i)
        if (list[i].devHandle != 0xFFFF) return &list[i];
    return nullptr;
}

uint32_t GetDeviceCount(QX_IT_CTRL_S* slot) {
    uint32_t n = 0;
    QX_IT_PD_INFO_S* list = present(slot);
    for (uint32_t i = 0; i < boundedCount(slot->m_count); ++i)
        if (list[i].devHandle != 0xFFFF) ++n;
    return n;
}

PdCounts CountPds(QX_IT_CTRL_S* slot) {
    PdCounts counts = {0, 0, 0};
    if (slot == nullptr) return counts;
    // A cache update in progress is waited for, so that the counts are of one cache.
    QXMutexHold hold(&gQXSystemIT.m_CacheUpdateMutex);
    QX_IT_PD_INFO_S* list = present(slot);
    for (QX_IT_PD_INFO_S* q = GetFirstPd(list, slot->m_count); q != nullptr; q = GetNextPd(list, slot->m_count, q)) {
        ++counts.devices;
        if (q->peripheralDeviceType != 0) continue;
        ++counts.disks;
        if (q->enclMgmtKind != 1 && q->enclMgmtKind != 2) ++counts.unmanagedDisks;
    }
    return counts;
}

QX_IT_PD_INFO_S* FindPdById(QX_IT_CTRL_S* slot, uint16_t deviceId) {
    return findPresent(slot, [deviceId](const QX_IT_PD_INFO_S& e) { return e.deviceId == deviceId; });
}

QX_IT_PD_INFO_S* FindPdByTarget(QX_IT_CTRL_S* slot, uint16_t targetId) {
    return findPresent(slot, [targetId](const QX_IT_PD_INFO_S& e) { return e.targetId == targetId; });
}

uint32_t UpdateCtrlCache(QX_IT_CTRL_S* slot) {
    QXLOG(kLogTrace, "Entry");
    if (slot == nullptr) return QX_ERR_INVALID_CTRL;
    int lock = pthread_mutex_lock(&gQXSystemIT.m_CacheUpdateMutex);
    if (lock != 0) {
        QXLOG(kLogError, "[m_CacheUpdateMutex] QXAccquireMutex Failed retVal 0x%x", QX_ERR_MUTEX_ACQUIRE_FAILED);
        return QX_ERR_MUTEX_ACQUIRE_FAILED;
    }
    if (slot->m_pdRmvdCount > kMaxPd - 1) {
        QXLOG(kLogInfo, "Remove Count 0x%x >= Max Count 0x%x", slot->m_pdRmvdCount, kMaxPd);
        slot->m_pdRmvdCount = 0;
    }
    SavePdInfo(slot);
    QX_IT_PD_INFO_S* list = present(slot);
    for (uint32_t i = 0; i < boundedCount(slot->m_count); ++i) ClearPdEntry(&list[i]);
    slot->m_count = 0;
    // A read the driver stayed busy for fails the cache: the list built from it answers busy.
    qxcore::CacheBuild build;
    std::vector<uint16_t> processorsMet;
    CollectSasDevInfo(slot, build, processorsMet);
    if (!build.failed()) CollectPcieDevInfo(slot, build);
    slot->cacheFailure = build.failure();
    if (build.failed()) QXLOG(kLogError, "The device cache is not whole: a read stayed busy (0x%x)", build.failure());
    UpdateEnclInfo(slot);
    placeUnreadDrives(slot);
    leaveOutSharedAddresses(slot, processorsMet);
    CleanRemovedPdInfo(slot);
    for (QX_IT_PD_INFO_S* q = GetFirstPd(list, slot->m_count); q != nullptr; q = GetNextPd(list, slot->m_count, q))
        QXLOG_AS("PrintDeviceList", kLogInfo,
                 "DeviceId:0x%x DevH:0x%x AltDevH:0x%x EnclDeviceId:0x%x PartnerEnclDeviceId:0x%x  EnclIndex:0x%x",
                 q->deviceId, q->devHandle, q->altDevHandle, q->enclDeviceId, q->partnerEnclDeviceId, q->enclIndex);
    pthread_mutex_unlock(&gQXSystemIT.m_CacheUpdateMutex);
    slot->cacheIncomplete = 0;
    QXLOG(kLogTrace, "Update completed, access to read is available: Exit rval 0x%x", 0u);
    return QX_SUCCESS;
}

uint32_t GetPDListIT(QxLibCmdParam* packet) {
    if (packet->pData == 0) return QX_ERR_INCORRECT_DATA_POINTER;
    QX_IT_CTRL_S* slot = GetCtrl(packet->ctrlId);
    if (slot == nullptr) {
        QXLOG(kLogError, "ERROR: Invalid ctrlId 0x%x", packet->ctrlId);
        return QX_ERR_INVALID_CTRL;
    }
    if (slot->cacheFailure != QX_SUCCESS) {
        QXLOG(kLogError, "The device cache is not whole (0x%x): no list", slot->cacheFailure);
        return slot->cacheFailure;
    }
    uint32_t count = GetDeviceCount(slot);
    if (count == 0) return QX_SUCCESS;
    uint8_t* man7 = nullptr;
    uint32_t manLength = 0;
    uint32_t rval =
        ReadPage(packet->ctrlId, 9, 0, 7, 0, kActionReadCurrent, &man7, 64, &manLength, qxcore::kConnectorPageHead);
    bool connectorsValid = false;
    if (rval != QX_SUCCESS) {
        QXLOG(kLogError, " Error getting Man page 7 0x%x", rval);
    } else {
        const uint32_t connectors = qxcore::ConnectorEntryCount(man7, manLength);
        for (uint32_t i = 0; i < connectors; ++i) {
            const uint8_t id = qxcore::ConnectorReceptacle(man7, i);
            if (id >= 1 && id <= 8)
                connectorsValid = true;
            else
                QXLOG(kLogError, " Error Invalid ReceptacleID 0x%x for Ph 0x%x in Man Page 7 must be between (1..%x)",
                      id, i, 8u);
        }
    }
    std::free(man7);
    uint32_t size = 32 + kPdListEntry * count;
    std::unique_ptr<uint8_t[]> built(new uint8_t[size]());
    wr32(built.get(), 0, size);
    QX_IT_PD_INFO_S* list = present(slot);
    uint32_t written = 0;
    for (QX_IT_PD_INFO_S* q = GetFirstPd(list, slot->m_count); q != nullptr && written < count;
         q = GetNextPd(list, slot->m_count, q), ++written) {
        uint8_t* e = built.get() + kPdListHeader + kPdListEntry * written;
        wr16(e, 0, q->deviceId);
        wr16(e, 2, q->enclDeviceId);
        bool ownDevice = q->enclDeviceId == q->deviceId;
        e[4] = ownDevice && connectorsValid ? q->enclLevel : static_cast<uint8_t>(q->enclIndex);
        e[5] = ownDevice && connectorsValid ? 0 : q->slotNumber;
        e[6] = q->peripheralDeviceType;
        wr64(e, 8, q->sasAddr[0]);
        wr64(e, 16, q->sasAddr[1]);
    }
    wr32(built.get(), 4, written);
    std::memcpy(packetData(packet), built.get(), size < packet->dataSize ? size : packet->dataSize);
    return rval;
}

// A read that fails or comes back short is asked once more, as every read of the library is, but
// for the device's own answer (a SCSI status, its sense retried already); a write is sent once.
uint32_t FireScsiRead(uint32_t ctrlId, uint16_t targetId, uint8_t lun, const uint8_t* cdb, uint8_t cdbLength,
                      uint8_t* buffer, uint32_t length, uint32_t timeout) {
    bool answered = false;
    const uint32_t rval = qxcore::AskOnceMore(
        [&] { return FireScsiIo(ctrlId, targetId, lun, cdb, cdbLength, buffer, length, timeout, false, &answered); },
        [&](uint32_t r) { return !answered && qxcore::RequestAskedAgain(r); }, [] {});
    qxcore::NoteScsiReadOutcome(cdb, cdbLength, targetId, rval);
    return rval;
}

uint32_t FireScsiWrite(uint32_t ctrlId, uint16_t targetId, const uint8_t* cdb, uint8_t cdbLength, const uint8_t* data,
                       uint32_t length, uint32_t timeout) {
    return FireScsiIo(ctrlId, targetId, 0, cdb, cdbLength, const_cast<uint8_t*>(data), length, timeout, true);
}

// Both directions through the library's SCSI IO road.
uint32_t FireScsiIo(uint32_t ctrlId, uint16_t targetId, uint8_t lun, const uint8_t* cdb, uint8_t cdbLength,
                    uint8_t* buffer, uint32_t length, uint32_t timeout, bool write, bool* deviceAnswered) {
    if (deviceAnswered != nullptr) *deviceAnswered = false;
    if (cdbLength > kMaxCdb) return QX_ERR_INCORRECT_DATA_SIZE;
    std::unique_ptr<uint8_t[]> block(new uint8_t[kScsiHeader + length]());
    wr16(block.get(), 0, targetId);
    block[2] = 1;
    block[3] = lun;
    block[4] = write ? QX_DIR_TO_DEVICE : QX_DIR_FROM_DEVICE;
    wr16(block.get(), 8, static_cast<uint16_t>(timeout));
    block[11] = cdbLength;
    std::memcpy(block.get() + 12, cdb, cdbLength);
    wr32(block.get(), 60, length);
    if (write && length != 0) std::memcpy(block.get() + kScsiHeader, buffer, length);
    uint32_t rval = FireScsiCmd(ctrlId, block.get(), kScsiHeader + length);
    if (deviceAnswered != nullptr) *deviceAnswered = block[10] != 0;
    if (rval != QX_SUCCESS) return rval;
    if (block[10] != 0) return QX_IOC_STATUS_BASE + block[10];
    // An answer the transfer stopped short of is no answer: the underrun fails the read.
    if (!write && scsiBlockShort(block.get(), length)) {
        QXLOG(kLogError, "SCSI read 0x%x moved 0x%x of its answer", cdb[0], rd32(block.get(), 60));
        return QX_IOC_STATUS_BASE + kIocUnderrun;
    }
    if (!write) std::memcpy(buffer, block.get() + kScsiHeader, length);
    return QX_SUCCESS;
}

}  // namespace qxit
