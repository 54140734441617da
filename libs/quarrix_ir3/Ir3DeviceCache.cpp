// The device cache: the reader count (compare-and-swap), the rebuild over the SAS device pages,
// the removed-device list, AddPd and the look-ups.
#include "libs/quarrix_ir3/Ir3DeviceCache.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "libs/quarrix_ir3/Ir3Debug.h"
#include "libs/quarrix_ir3/Ir3Membership.h"
#include "libs/quarrix_ir3/Ir3Pages.h"
#include "libs/quarrix_ir3/Ir3Scsi.h"
#include "libs/quarrix_ir3/Ir3System.h"
#include "libs/quarrix_ir3/Ir3Transport.h"
#include "qxcore/QxCacheBuild.h"
#include "qxcore/QxDriveAddresses.h"
#include "qxcore/QxHandleWalk.h"
#include "qxcore/QxPageNeeds.h"
#include "qxcore/QxPages.h"
#include "qxcore/QxSlots.h"

namespace qxir3 {

namespace {

const uint32_t kRebuildHolds = 0xFFFF;
const uint32_t kWaitMs = 1000;
const uint32_t kNextHandleForm = 0x00000000;
const uint32_t kByHandleForm = 0x20000000;
const uint32_t kEnclosureByHandle = 0x10000000;
const uint32_t kByNumberForm = 0x10000000;
const uint32_t kSataDevice = 0x80, kStpTarget = 0x200, kSspTarget = 0x400, kSepDevice = 0x4000;

std::atomic<uint32_t> gReaders(0);

// A reader inside the cache for a scope; a rebuild's own look-ups pass through.
class ReadAccess {
public:
    explicit ReadAccess(bool withinRebuild) : counted(!withinRebuild) {
        if (!counted) return;
        uint32_t seen = gReaders.load();
        for (;;) {
            if (seen >= kRebuildHolds - 1) {
                QXDebugLog("Waiting for Read Access ... ");
                QXMsSleep(kWaitMs);
                seen = gReaders.load();
                continue;
            }
            if (gReaders.compare_exchange_weak(seen, seen + 1)) break;
        }
        QXDebugLog("Got Access, no of threads reading m_pdinfo : %d", seen + 1);
    }
    ~ReadAccess() {
        if (!counted) return;
        uint32_t left = gReaders.fetch_sub(1) - 1;
        QXDebugLog("Accessing stopped, no of threads reading m_pdinfo : %d", left);
    }
    ReadAccess(const ReadAccess&) = delete;
    ReadAccess& operator=(const ReadAccess&) = delete;

private:
    bool counted;
};

// The rebuild holds the cache from the moment no reader is inside until it lets go.
void takeForRebuild() {
    uint32_t expected = 0;
    while (!gReaders.compare_exchange_weak(expected, kRebuildHolds)) {
        if (expected != 0) {
            QXDebugLog("%d instances reading m_pdInfo. Waiting to get access to update....", expected);
            QXMsSleep(kWaitMs);
        }
        expected = 0;
    }
    QXDebugLog("In StartCacheUpdate");
}

void releaseRebuild() {
    gReaders.store(0);
    QXDebugLog("In CompleteCacheUpdate");
}

bool valid(const QX_IR_PD_INFO_S& e) { return e.devHandle != kNoHandle; }

// Volume membership (or hot-spare status) of a drive: its physical disk number and the target id
// of its volume (0xFFFF for a spare). False for a drive that is neither, or whose pages could not
// be read: a member or spare there is taken for neither.
bool raidMembership(uint32_t ctrlId, uint16_t targetId, uint8_t* physDiskNum, uint16_t* ldTargetId,
                    qxcore::CacheBuild& build) {
    QX_CTRL_S* ctrl = GetCtrl(ctrlId);
    if (ctrl == nullptr || IsCtrlIT(ctrlId)) return false;
    std::unique_ptr<QX_PD_VOL_MEMBERSHIP_S> member(new (std::nothrow) QX_PD_VOL_MEMBERSHIP_S);
    if (!member) return false;
    // The walk over the volumes ends at the adapter's "not there": a drive in none.
    build.read([&] { return IsPdInVol(ctrlId, targetId, member.get()); }, true);
    if (build.failed()) return false;
    *ldTargetId = member->ldTargetId;
    if (member->ldTargetId != kNoHandle) {
        *physDiskNum = member->physDiskPage0[7];
        return true;
    }
    uint16_t number = kNotRaidMember;
    uint32_t spare = 0;
    build.read([&] {
        spare = IsPdHSPByTargetId(ctrlId, targetId, &number, true);
        return spare == 1 ? QX_SUCCESS : spare;
    });
    if (spare == 1) {
        *physDiskNum = static_cast<uint8_t>(number);
        return true;
    }
    return false;
}

// The paths of a RAID physical disk page 1: 24 bytes each from byte 16 (the flags at 34), their
// count at 4; the first eight are taken.
const qxcore::PageEntries kPaths = {4, 36, 24, 8};

// Usable paths of a RAID physical disk page 1: their bits in the path bitmap, and the SAS address
// of each in the entry's next path slot (the count is not raised, so the last usable one stays).
void usablePaths(uint32_t ctrlId, QX_IR_PD_INFO_S* e, qxcore::CacheBuild& build) {
    uint8_t* page = static_cast<uint8_t*>(std::calloc(1, 36));
    if (page == nullptr) {
        QXDebugLog("AddPd: Memory alloc failed for RaidPhysPage1\n");
        return;
    }
    uint32_t length = 0;
    if (build.read([&] {
            return ReadPage(ctrlId, kPageRaidPhysDisk, 0, 1, kByNumberForm | e->physDiskNum, &page, 36, &length,
                            qxcore::kIr3CachePhysDiskPage1, false, &kPaths);
        }) == QX_SUCCESS) {
        for (uint32_t n = 0; n < page[4] && n < 8 && 36 + 24 * n <= length; ++n) {
            const uint16_t flags = rd16(page, 34 + 24 * n);
            if ((flags & 1) != 0 || (flags & 2) == 0) continue;
            e->pathBitmap = static_cast<uint8_t>(e->pathBitmap | 1u << n);
            if (e->numPaths < 2) e->sasAddr[e->numPaths] = rd64(page, 16 + 24 * n);
        }
    }
    std::free(page);
}

// The enclosure fields of a device from the enclosure page its device page names; a page that
// cannot be read leaves them at their defaults (not in an enclosure) and the entry unread. False
// when the page buffer cannot be had: the device is not added.
bool takeEnclosure(uint32_t ctrlId, QX_IR_PD_INFO_S* e, uint16_t handle, uint16_t enclHandle,
                   qxcore::CacheBuild& build) {
    uint8_t* encl = static_cast<uint8_t*>(std::calloc(1, 40));
    if (encl == nullptr) {
        QXDebugLog("AddPd: Memory alloc failed\n");
        return false;
    }
    const uint32_t rval = build.read([&] {
        return ReadPage(ctrlId, kPageExtended, kExtEnclosure, 0, kEnclosureByHandle | enclHandle, &encl, 40, nullptr,
                        qxcore::kIr3CacheEnclosurePage0, true);
    });
    if (rval != QX_SUCCESS) {
        QXDebugLog("AddPd: GetSasEnclosurePage0 failed!! targetId %d, rval %x\n", handle, rval);
        e->enclPlacement = qxcore::kEnclosureUnread;
        std::free(encl);
        return true;
    }
    uint8_t mgmt = rd16(encl, 20) & 0xF;
    QXDebugLog("CQXIRPDInfo::AddPd: pSasEnclPg0->Flags & MPI_SAS_ENCLS0_FLAGS_MNG_MASK %x\n", mgmt);
    const uint16_t sep = rd16(encl, 30);
    const bool isSep = sep == handle;
    if (!isSep && mgmt != 0 && mgmt != 2) e->enclPlacement = qxcore::kNeedsProcessor;
    if (mgmt != 0 || isSep) {
        e->enclIndex = static_cast<uint8_t>(rd16(encl, 22));
        e->enclLogicalId = rd64(encl, 12);
        e->sepDevHandle = sep;
    }
    if (isSep) {
        e->enclDeviceId = e->deviceId;
        e->sepBus = 0;
        e->sepTarget = static_cast<uint8_t>(handle);
        e->enclMgmtType = mgmt == 1 || mgmt == 4 ? 1 : 0;
    } else if (mgmt == 2) {
        e->enclMgmtType = 2;
        e->mgmtType2EnclHandle = static_cast<uint8_t>(enclHandle);
        e->enclIndex = 0;
    }
    std::free(encl);
    return true;
}

// AddPd: adds or refreshes the entry of one end device from its SAS device page 0; `enclosure`
// false when the walk could not read the enclosure page it names (the device is not in one). A
// device whose INQUIRY cannot be read is not added.
void addPd(uint32_t ctrlId, CQXIRPDInfo* cache, const uint8_t* dev, bool enclosure, qxcore::CacheBuild& build) {
    const uint64_t address = rd64(dev, 12);
    const uint16_t handle = rd16(dev, 24);
    QX_IR_PD_INFO_S* e = nullptr;
    bool isNew = false;
    for (uint32_t i = 0; i < cache->m_count && e == nullptr; ++i)
        if (cache->m_pdInfo[i].sasAddr[0] == address || cache->m_pdInfo[i].sasAddr[1] == address)
            e = &cache->m_pdInfo[i];
    if (e == nullptr) {
        if (cache->m_count >= kMaxPds) return;
        e = &cache->m_pdInfo[cache->m_count];
        EmptyEntry(e);
        e->deviceId = static_cast<uint16_t>(cache->m_count);
        isNew = true;
    }
    QXDebugLog("Inside AddPd SUCCESS bus=%d target=%d pDevPage0->handle=%d\n", 0, handle, handle);
    e->bus = 0;
    e->enclDeviceId = kNoHandle;
    e->partnerEnclDeviceId = kNoHandle;
    e->enclIndex = e->partnerEnclIndex = e->enclMgmtType = e->mgmtType2EnclHandle = 0;
    e->sepBus = e->sepTarget = 255;
    e->numPaths = 0;
    e->pathBitmap = 0;
    const uint16_t enclHandle = rd16(dev, 10);
    e->namedEnclHandle = enclHandle;
    e->enclPlacement = enclosure || enclHandle == 0 ? qxcore::kPlacedByPage : qxcore::kEnclosureUnread;
    if (enclosure && enclHandle != 0 && !takeEnclosure(ctrlId, e, handle, enclHandle, build)) {
        if (isNew) EmptyEntry(e);
        return;
    }
    // The processor of an enclosure that cannot be read is none of the enclosures.
    if (e->enclPlacement == qxcore::kEnclosureUnread && (rd32(dev, 28) & kSepDevice) != 0) {
        if (isNew) EmptyEntry(e);
        return;
    }
    e->slotNumber = static_cast<uint8_t>(rd16(dev, 8));
    e->sasAddr[e->numPaths++] = address;
    e->targetId = handle;
    e->physDiskNum = kNotRaidMember;
    e->ldTargetId = kNoHandle;
    uint8_t number = kNotRaidMember;
    uint16_t ld = kNoHandle;
    const bool hidden = raidMembership(ctrlId, handle, &number, &ld, build);
    if (hidden) {
        e->physDiskNum = number;
        e->ldTargetId = ld;
        usablePaths(ctrlId, e, build);
        uint8_t* disk = static_cast<uint8_t*>(std::calloc(1, 120));
        if (disk == nullptr) {
            QXDebugLog("AddPd: Memory alloc failed for RaidPhysPage0\n");
        } else if (build.read([&] { return GetPhysDiskPage0(ctrlId, number, &disk); }) == QX_SUCCESS) {
            e->physDiskState = disk[80];
        }
        std::free(disk);
    }
    // A rebuild the driver stayed busy for sends nothing more.
    if (build.failed()) {
        if (isNew) EmptyEntry(e);
        return;
    }
    // A device the adapter's pages list is there: its INQUIRY, a read asked once more when it
    // fails, that fails again leaves the device out, and the devices after it take the ids one
    // lower.
    uint8_t inquiry[96];
    uint32_t rval = build.read([&] { return FireSCSIInquiry(ctrlId, handle, hidden, 0, sizeof(inquiry), inquiry); });
    if (rval != QX_SUCCESS) {
        QXDebugLog("AddPd: FireSCSIInquiry failed!! targetId %d, rval %x\n", handle, rval);
        QXDebugLog("AddPd: DevHandle 0x%x left out of the device cache: its INQUIRY failed twice (0x%x)\n", handle,
                   rval);
        if (isNew) EmptyEntry(e);
        return;
    }
    uint8_t type = inquiry[0] & 0x1F;
    if (type == 0x14) {
        QXDebugLog("%s: targetId %d is SMR harddisk", "AddPd", handle);
        type = 0;
    }
    e->scsiDevType = type;
    e->devHandle = handle;
    if (isNew) ++cache->m_count;
}

// The valid entry with this target id, or null.
QX_IR_PD_INFO_S* entryByTargetId(CQXIRPDInfo* cache, uint16_t targetId) {
    for (uint32_t i = 0; i < cache->m_count; ++i)
        if (valid(cache->m_pdInfo[i]) && cache->m_pdInfo[i].targetId == targetId) return &cache->m_pdInfo[i];
    return nullptr;
}

// One more path of an entry; a third path takes the second's slot.
void addSecondPath(QX_IR_PD_INFO_S* e, uint64_t address, uint16_t targetId, uint8_t enclIndex) {
    e->sasAddr[1] = address;
    e->secondPathTargetId = targetId;
    e->partnerEnclIndex = enclIndex;
    if (e->numPaths < 2) ++e->numPaths;
}

// The valid drive in the enclosure slot a device page names, found by the enclosure handle the
// pages name where an enclosure page was not read: for the page's own device (`pageRead` false),
// or for the drive (`pageRead`: the drive's alone).
QX_IR_PD_INFO_S* slotByNamedHandle(CQXIRPDInfo* cache, const uint8_t* dev, bool pageRead) {
    const uint16_t enclHandle = rd16(dev, 10);
    const uint8_t slot = static_cast<uint8_t>(rd16(dev, 8));
    for (uint32_t i = 0; i < cache->m_count; ++i) {
        QX_IR_PD_INFO_S& e = cache->m_pdInfo[i];
        if (valid(e) && e.deviceId != e.enclDeviceId && e.namedEnclHandle == enclHandle && e.slotNumber == slot &&
            (!pageRead || e.enclPlacement == qxcore::kEnclosureUnread))
            return &e;
    }
    return nullptr;
}

// Adds one qualifying device, or records it as the second path of a drive already in the table
// (same enclosure logical id and slot, or, where an enclosure page was not read, the same
// enclosure handle and slot).
void mergeOrAdd(uint32_t ctrlId, CQXIRPDInfo* cache, const uint8_t* dev, const uint8_t* encl,
                qxcore::CacheBuild& build) {
    const uint16_t handle = rd16(dev, 24);
    const uint64_t address = rd64(dev, 12);
    const uint8_t mgmt = rd16(encl, 20) & 0xF;
    const bool isSep = handle == rd16(encl, 30);
    for (uint32_t i = 0; i < cache->m_count; ++i) {
        QX_IR_PD_INFO_S& e = cache->m_pdInfo[i];
        if (!valid(e) || e.enclLogicalId != rd64(encl, 12) || e.slotNumber != static_cast<uint8_t>(rd16(dev, 8)))
            continue;
        if (mgmt == 0 && isSep) {
            addPd(ctrlId, cache, dev, true, build);
            if (build.failed()) return;
            continue;
        }
        if (mgmt != 0 && isSep && e.sasAddr[0] != address) {
            addPd(ctrlId, cache, dev, true, build);
            if (build.failed()) return;
            QX_IR_PD_INFO_S* added = entryByTargetId(cache, handle);
            if (added != nullptr && added != &e) {
                added->partnerEnclDeviceId = e.deviceId;
                e.partnerEnclDeviceId = added->deviceId;
                addSecondPath(added, e.sasAddr[0], e.targetId, e.enclIndex);
            }
        }
        addSecondPath(&e, address, handle, static_cast<uint8_t>(rd16(dev, 10)));
        return;
    }
    QX_IR_PD_INFO_S* unread = isSep ? nullptr : slotByNamedHandle(cache, dev, true);
    if (unread != nullptr)
        addSecondPath(unread, address, handle, static_cast<uint8_t>(rd16(dev, 10)));
    else
        addPd(ctrlId, cache, dev, true, build);
}

// Where the entry stands in the removed list: its position, kInMultipath when a path of it is still
// present elsewhere, or kNotRemoved.
const uint32_t kNotRemoved = 0xFFFF, kInMultipath = 0xFFFE;

uint32_t CheckIfPdWithSasAddressExistinPdRemovedList(const CQXIRPDInfo* cache, const QX_IR_PD_INFO_S& e) {
    const uint32_t removed = cache->m_pdRmvdCount < kMaxPds ? cache->m_pdRmvdCount : kMaxPds;
    for (uint64_t mine : e.sasAddr) {
        for (uint32_t i = 0; i < removed; ++i) {
            const QX_IR_PD_INFO_S& r = cache->m_removed_pdInfo[i];
            for (uint64_t theirs : r.sasAddr) {
                if (e.deviceId == e.enclDeviceId && r.sasAddr[1] == e.sasAddr[0]) {
                    QXDebugLog("CheckIfPdWithSasAddressExistinPdRemovedList: PD in multipath hence dont remove it");
                    return kInMultipath;
                }
                if (theirs != mine) continue;
                QXDebugLog(
                    "CheckIfPdWithSasAddressExistinPdRemovedList: m_removed_pdInfo[i].sasAddr[k] %llx sasAddr %llx\n",
                    static_cast<unsigned long long>(theirs), static_cast<unsigned long long>(mine));
                if (theirs == 0 || mine == 0) {
                    QXDebugLog(
                        "CheckIfPdWithSasAddressExistinPdRemovedList: ZERO so continue m_removed_pdInfo[i].sasAddr[k] "
                        "%llx sasAddr %llx\n",
                        static_cast<unsigned long long>(theirs), static_cast<unsigned long long>(mine));
                    continue;
                }
                if (e.sasAddr[1] == 0 && r.sasAddr[1] != 0) {
                    QXDebugLog("CheckIfPdWithSasAddressExistinPdRemovedList: PD in multipath hence dont remove it");
                    return kInMultipath;
                }
                QXDebugLog("CheckIfPdWithSasAddressExistinPdRemovedList: PD entry found in list at position %d", i);
                return i;
            }
        }
    }
    QXDebugLog("CheckIfPdWithSasAddressExistinPdRemovedList: PD entry Not Found");
    return kNotRemoved;
}

// A device no longer listed goes to the removed list (or takes its place there).
void remember(CQXIRPDInfo* cache, const QX_IR_PD_INFO_S& e) {
    uint32_t at = CheckIfPdWithSasAddressExistinPdRemovedList(cache, e);
    QXDebugLog("UpdateCtrlCache: POS: %d \n", at);
    if (at == kNotRemoved) {
        QXDebugLog("UpdateCtrlCache: Adding the PD to the end of the m_removed_PD_List\n");
        if (cache->m_pdRmvdCount < kMaxPds) cache->m_removed_pdInfo[cache->m_pdRmvdCount++] = e;
    } else if (at == kInMultipath) {
        QXDebugLog("UpdateCtrlCache: DO NOTHING\n");
    } else {
        QXDebugLog("UpdateCtrlCache: PD already in entry hence updating the PD\n");
        cache->m_removed_pdInfo[at] = e;
    }
    QXDebugLog("Printing m_removed_pdInfo  DATA: \n TargetId:%u sasaddr: %llx EnclIndex: %x\n", e.targetId,
               static_cast<unsigned long long>(e.sasAddr[0]), e.enclIndex);
}

void rememberPresent(CQXIRPDInfo* cache) {
    for (uint32_t i = 0; i < cache->m_count; ++i)
        if (valid(cache->m_pdInfo[i])) remember(cache, cache->m_pdInfo[i]);
}

void pruneRemoved(CQXIRPDInfo* cache) {
    for (uint32_t i = 0; i < cache->m_count; ++i) {
        if (!valid(cache->m_pdInfo[i])) continue;
        uint32_t at = CheckIfPdWithSasAddressExistinPdRemovedList(cache, cache->m_pdInfo[i]);
        if (at == kNotRemoved) {
            QXDebugLog("UpdateCtrlCache: Affter Updating m_irPdInfo[] : PD not in entry \n");
            continue;
        }
        if (at == kInMultipath) {
            QXDebugLog("UpdateCtrlCache: DO NOTHING\n");
            continue;
        }
        QXDebugLog("UpdateCtrlCache: Affter Updating m_irPdInfo[] : PD in entry \n");
        for (uint32_t k = at; k + 1 < cache->m_pdRmvdCount; ++k)
            cache->m_removed_pdInfo[k] = cache->m_removed_pdInfo[k + 1];
        EmptyEntry(&cache->m_removed_pdInfo[--cache->m_pdRmvdCount]);
    }
    QXDebugLog("UpdateCtrlCache: m_count %d,  m_pdRmvdCount %d ", cache->m_count, cache->m_pdRmvdCount);
}

// Devices the adapter can hold: no handle it hands out is above its maximum device handle.
uint32_t adapterDevices(uint32_t ctrlId) {
    const QX_CTRL_S* ctrl = GetCtrl(ctrlId);
    return ctrl != nullptr ? rd16(ctrl->m_iocFactsReply, 56) : 0;
}

// The walk over the SAS device pages; the status of the last enclosure-page read or handle
// conversion, or 0x800A for a qualifying device without an enclosure. A handle that comes again
// ends it with the devices found so far, as does a device page that cannot be read or a rebuild
// the driver stayed busy for. A drive whose enclosure page cannot be read is kept, in no enclosure;
// that enclosure's processor is left out.
uint32_t walkDevices(uint32_t ctrlId, CQXIRPDInfo* cache, uint8_t** dev, uint8_t** encl, qxcore::CacheBuild& build,
                     std::vector<uint16_t>& processorsMet) {
    uint32_t rval = QX_SUCCESS;
    uint32_t lastEncl = 0;  // 0: no enclosure page in hand
    qxcore::HandleWalk walk(adapterDevices(ctrlId));
    for (uint32_t loop = 0; cache->m_count < kMaxPds; ++loop) {
        const uint16_t handle = rd16(*dev, 24);
        const uint32_t info = rd32(*dev, 28);
        const qxcore::HandleWalk::End end = walk.visit(handle);
        if (end == qxcore::HandleWalk::kRepeated) {
            QXDebugLog("UpdateCtrlCache: devHandle 0x%x came again after %u devices, walk ended", handle, walk.steps());
            break;
        }
        if (end == qxcore::HandleWalk::kStepsUsed) {
            QXDebugLog("UpdateCtrlCache: walk ended after %u devices, the adapter's maximum", walk.steps());
            break;
        }
        QXDebugLog("UpdateCtrlCache: loop = %d devHandle 0x%x devicetype = 0x%x", loop, handle, info);
        // 0xFFFF is no device's handle: the page is passed over.
        const bool qualifies = handle != kNoHandle && (info & 7) == 1 &&
                               (info & (kSataDevice | kStpTarget | kSspTarget | kSepDevice)) != 0 && (*dev)[23] != 7;
        const uint16_t enclHandle = rd16(*dev, 10);
        if (qualifies && (info & kSepDevice) != 0) processorsMet.push_back(handle);
        if (qualifies && enclHandle == 0) {
            QXDebugLog("UpdateCtrlCache: Enclosure handle was 0 for DevHandle 0x%x  This should not happen", handle);
            return QX_ERR_INVALID_CTRL;
        }
        if (qualifies && enclHandle != lastEncl) {
            // The enclosure a device page names is there: its "not there" is asked once more too.
            rval = build.read([&] {
                return ReadPage(ctrlId, kPageExtended, kExtEnclosure, 0, kEnclosureByHandle | enclHandle, encl, 40,
                                nullptr, qxcore::kIr3CacheEnclosurePage0, true);
            });
            lastEncl = rval == QX_SUCCESS ? enclHandle : 0;
            if (rval != QX_SUCCESS) QXDebugLog("UpdateCtrlCache: GetSasEnclosurePage0 returned rval: 0x%x", rval);
        }
        if (build.failed()) break;
        QX_IR_PD_INFO_S* occupant = nullptr;
        if (qualifies && lastEncl != 0)
            mergeOrAdd(ctrlId, cache, *dev, *encl, build);
        else if (qualifies && (info & kSepDevice) == 0 && (occupant = slotByNamedHandle(cache, *dev, false)) != nullptr)
            addSecondPath(occupant, rd64(*dev, 12), handle, static_cast<uint8_t>(enclHandle));
        else if (qualifies && (info & kSepDevice) == 0)
            addPd(ctrlId, cache, *dev, false, build);
        if (build.failed()) break;
        QXDebugLog("loop = %d devHandle = 0x%x devicetype = 0x%x\n", loop, handle, info);
        if (build.read(
                [&] {
                    return ReadPage(ctrlId, kPageExtended, kExtSasDevice, 0, kNextHandleForm | handle, dev, 56, nullptr,
                                    qxcore::kIr3CacheSasDevicePage0);
                },
                true) != QX_SUCCESS)
            break;
    }
    return rval;
}

// Drives take the enclosure fields of their enclosure's processor device.
void linkEnclosures(CQXIRPDInfo* cache) {
    for (uint32_t p = 0; p < cache->m_count; ++p) {
        const QX_IR_PD_INFO_S& sep = cache->m_pdInfo[p];
        if (!valid(sep) || sep.deviceId != sep.enclDeviceId || sep.enclDeviceId == kNoHandle) continue;
        for (uint32_t r = 0; r < cache->m_count; ++r) {
            QX_IR_PD_INFO_S& e = cache->m_pdInfo[r];
            if (!valid(e)) continue;
            const bool sameIndex = e.enclIndex == sep.enclIndex;
            if (!sameIndex && !(e.sepDevHandle != kNoHandle && e.sepDevHandle == sep.sepDevHandle)) continue;
            e.enclDeviceId = sep.enclDeviceId;
            e.partnerEnclDeviceId = sep.partnerEnclDeviceId;
            e.enclMgmtType = sep.enclMgmtType;
            e.mgmtType2EnclHandle = sep.mgmtType2EnclHandle;
            if (sameIndex) e.partnerEnclIndex = sep.partnerEnclIndex;
        }
    }
}

// A drive whose enclosure page was not read is in the enclosure whose processor the table holds
// under the enclosure handle its device page named (as linkEnclosures places a drive, with the
// enclosure's own fields from the processor's entry); without one it stays in no enclosure.
void placeUnreadDrives(CQXIRPDInfo* cache) {
    for (uint32_t r = 0; r < cache->m_count; ++r) {
        QX_IR_PD_INFO_S& e = cache->m_pdInfo[r];
        if (!valid(e) || e.enclPlacement != qxcore::kEnclosureUnread) continue;
        for (uint32_t p = 0; p < cache->m_count; ++p) {
            const QX_IR_PD_INFO_S& sep = cache->m_pdInfo[p];
            if (!valid(sep) || sep.deviceId != sep.enclDeviceId || sep.enclIndex != (e.namedEnclHandle & 0xFF))
                continue;
            e.enclDeviceId = sep.enclDeviceId;
            e.partnerEnclDeviceId = sep.partnerEnclDeviceId;
            e.enclMgmtType = sep.enclMgmtType;
            e.mgmtType2EnclHandle = sep.mgmtType2EnclHandle;
            e.enclIndex = sep.enclIndex;
            e.partnerEnclIndex = sep.partnerEnclIndex;
            e.enclLogicalId = sep.enclLogicalId;
            e.sepDevHandle = sep.sepDevHandle;
            QXDebugLog(
                "UpdateCtrlCache: DeviceId %u: enclosure page not read; in the enclosure of DeviceId %u by "
                "handle 0x%x\n",
                e.deviceId, sep.deviceId, e.namedEnclHandle);
            break;
        }
    }
}

// Leaves out each drive no address names alone (qxcore::LeaveOutSharedAddresses); it is among the
// removed, as a device the walk did not list.
void leaveOutSharedAddresses(CQXIRPDInfo* cache, const std::vector<uint16_t>& processorsMet) {
    cache->m_count = qxcore::LeaveOutSharedAddresses(
        cache->m_pdInfo, cache->m_count < kMaxPds ? cache->m_count : kMaxPds, processorsMet, EmptyEntry,
        [cache](const QX_IR_PD_INFO_S& e) {
            QXDebugLog(
                "UpdateCtrlCache: DeviceId %u deviceHandle:0x%x sasaddr: %llx left out: its enclosure is not "
                "known and slot %d of no enclosure is another drive's\n",
                e.deviceId, e.devHandle, static_cast<unsigned long long>(e.sasAddr[0]), e.slotNumber);
            remember(cache, e);
        });
}

void logEntries(const CQXIRPDInfo* cache) {
    for (uint32_t i = 0; i < cache->m_count; ++i) {
        const QX_IR_PD_INFO_S& e = cache->m_pdInfo[i];
        if (!valid(e)) continue;
        QXDebugLog(
            "Printing DeviceId:%u deviceHandle:0x%x EnclDeviceId: %u PartnerEnclDeviceId: %u EnclIndex: %u "
            "PartnerEnclIndex: %u slotNumber:%d \n",
            e.deviceId, e.devHandle, e.enclDeviceId, e.partnerEnclDeviceId, e.enclIndex, e.partnerEnclIndex,
            e.slotNumber);
    }
}

}  // namespace

void EmptyEntry(QX_IR_PD_INFO_S* e) {
    std::memset(e, 0, sizeof(*e));
    e->deviceId = e->devHandle = e->targetId = e->ldTargetId = kNoHandle;
    e->secondPathTargetId = e->partnerEnclDeviceId = kNoHandle;
    e->physDiskNum = kNotRaidMember;
}

void ResetPdInfo(CQXIRPDInfo* cache) {
    cache->m_count = 0;
    cache->m_pdRmvdCount = 0;
    cache->m_buildFailure = QX_SUCCESS;
    for (uint32_t i = 0; i < kMaxPds; ++i) {
        EmptyEntry(&cache->m_pdInfo[i]);
        EmptyEntry(&cache->m_removed_pdInfo[i]);
    }
}

CQXIRPDInfo* CacheOf(uint32_t ctrlId) {
    int slot = SlotOf(ctrlId);
    return slot >= 0 ? qxcore::lastingSlotStore<CQXIRPDInfo, QX_MAX_CONTROLLERS>().at(static_cast<uint32_t>(slot))
                     : nullptr;
}

void FreePdCaches() { qxcore::lastingSlotStore<CQXIRPDInfo, QX_MAX_CONTROLLERS>().release(); }

uint32_t CacheReaderCount() { return gReaders.load(); }

uint32_t UpdateCtrlCache(uint32_t ctrlId) {
    QXDebugLog("UpdateCtrlCache Entry\n");
    CQXIRPDInfo* cache = CacheOf(ctrlId);
    if (cache == nullptr) return QX_ERR_INVALID_CTRL;
    if (QXAcquireMutex(&gQXSystemIR.m_CacheUpdateMutex) != QX_SUCCESS) {
        QXDebugLog("UpdateCtrlCache: QXAccquireMutex Failed ");
        return QX_SUCCESS;
    }
    QXDebugLog("UpdateCtrlCache: Mutex acquired\n");
    takeForRebuild();
    if (cache->m_pdRmvdCount > kMaxPds - 1) {
        QXDebugLog("UpdateCtrlCache: Remove Count %d >= Max Count %d", cache->m_pdRmvdCount, kMaxPds);
        cache->m_pdRmvdCount = 0;
    }
    rememberPresent(cache);
    cache->m_count = 0;
    for (QX_IR_PD_INFO_S& e : cache->m_pdInfo) EmptyEntry(&e);
    uint32_t rval = QX_SUCCESS;
    qxcore::CacheBuild build;
    uint8_t* dev = static_cast<uint8_t*>(std::calloc(1, 56));
    uint8_t* encl = static_cast<uint8_t*>(std::calloc(1, 40));
    if (dev == nullptr || encl == nullptr) {
        QXDebugLog("UpdateCtrlCache: Memory alloc failed\n");
        rval = QX_ERR_MEMORY_ALLOC_FAILED;
    } else {
        // The first device: "not there" is asked once more before the cache is left empty.
        rval = build.read(
            [&] {
                return ReadPage(ctrlId, kPageExtended, kExtSasDevice, 0, kNextHandleForm | kNoHandle, &dev, 56, nullptr,
                                qxcore::kIr3CacheSasDevicePage0, true);
            },
            true);
        if (rval == QX_SUCCESS) {
            std::vector<uint16_t> processorsMet;
            rval = walkDevices(ctrlId, cache, &dev, &encl, build, processorsMet);
            if (rval != QX_ERR_INVALID_CTRL) {
                pruneRemoved(cache);
                linkEnclosures(cache);
                placeUnreadDrives(cache);
                leaveOutSharedAddresses(cache, processorsMet);
            }
        }
        if (rval != QX_ERR_INVALID_CTRL) logEntries(cache);
    }
    std::free(dev);
    std::free(encl);
    cache->m_buildFailure = build.failure();
    if (build.failed())
        QXDebugLog("UpdateCtrlCache: the table is not whole, a read stayed busy (0x%x)\n", build.failure());
    if (QXReleaseMutex(&gQXSystemIR.m_CacheUpdateMutex) == QX_SUCCESS)
        QXDebugLog("UpdateCtrlCache: QXReleaseMutex released\n");
    releaseRebuild();
    QXDebugLog("UpdateCtrlCache Exit rval 0x%x\n", rval);
    return rval;
}

bool GetPdByDeviceId(uint32_t ctrlId, uint16_t deviceId, QX_IR_PD_INFO_S* out) {
    CQXIRPDInfo* cache = CacheOf(ctrlId);
    if (cache == nullptr) return false;
    ReadAccess access(false);
    if (deviceId >= cache->m_count || !valid(cache->m_pdInfo[deviceId])) return false;
    *out = cache->m_pdInfo[deviceId];
    return true;
}

bool GetPdByTargetId(uint32_t ctrlId, uint16_t targetId, QX_IR_PD_INFO_S* out, bool withinRebuild) {
    CQXIRPDInfo* cache = CacheOf(ctrlId);
    if (cache == nullptr) return false;
    ReadAccess access(withinRebuild);
    const QX_IR_PD_INFO_S* e = entryByTargetId(cache, targetId);
    if (e == nullptr) return false;
    *out = *e;
    return true;
}

uint32_t CorrectPhysDiskNum(uint32_t ctrlId, uint16_t targetId, uint16_t ldTargetId, uint8_t physDiskNum) {
    CQXIRPDInfo* cache = CacheOf(ctrlId);
    if (cache == nullptr) return 0;
    ReadAccess access(false);
    uint32_t corrected = 0;
    for (uint32_t i = 0; i < cache->m_count; ++i) {
        QX_IR_PD_INFO_S& e = cache->m_pdInfo[i];
        if (!valid(e) || e.targetId != targetId || e.ldTargetId != ldTargetId || e.physDiskNum == physDiskNum) continue;
        QXDebugLog(
            "IsPdOutOfSync: PhysDiskNum mismatch detected between cached and FW, pdTargetId %d, oldPhyDiskNum %d, "
            "newPhyDiskNum %d. Updating cache with FW's value.\n",
            targetId, e.physDiskNum, physDiskNum);
        e.physDiskNum = physDiskNum;
        ++corrected;
    }
    return corrected;
}

uint32_t CountValidPds(uint32_t ctrlId, uint32_t* disks) {
    if (disks != nullptr) *disks = 0;
    CQXIRPDInfo* cache = CacheOf(ctrlId);
    if (cache == nullptr) return 0;
    ReadAccess access(false);
    uint32_t n = 0;
    for (uint32_t i = 0; i < cache->m_count; ++i) {
        if (!valid(cache->m_pdInfo[i])) continue;
        ++n;
        if (disks != nullptr && cache->m_pdInfo[i].scsiDevType == 0) ++*disks;
    }
    return n;
}

uint32_t CopyValidPds(uint32_t ctrlId, QX_IR_PD_INFO_S* out, uint32_t room) {
    CQXIRPDInfo* cache = CacheOf(ctrlId);
    if (cache == nullptr) return 0;
    ReadAccess access(false);
    uint32_t n = 0;
    for (uint32_t i = 0; i < cache->m_count && n < room; ++i)
        if (valid(cache->m_pdInfo[i])) out[n++] = cache->m_pdInfo[i];
    return n;
}

}  // namespace qxir3
