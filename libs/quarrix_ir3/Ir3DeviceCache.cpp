// The device cache: the reader count (compare-and-swap), the rebuild over the SAS device pages,
// the removed-device list, AddPd and the look-ups.
#include "libs/quarrix_ir3/Ir3DeviceCache.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "libs/quarrix_ir3/Ir3Debug.h"
#include "libs/quarrix_ir3/Ir3Pages.h"
#include "libs/quarrix_ir3/Ir3Scsi.h"
#include "libs/quarrix_ir3/Ir3System.h"
#include "libs/quarrix_ir3/Ir3Transport.h"

namespace qxir3 {

namespace {

const uint32_t kRebuildHolds = 0xFFFF;
const uint32_t kWaitMs = 1000;
const uint32_t kNextHandleForm = 0x00000000;
const uint32_t kByHandleForm = 0x20000000;
const uint32_t kEnclosureByHandle = 0x10000000;
const uint32_t kSataDevice = 0x80, kStpTarget = 0x200, kSspTarget = 0x400, kSepDevice = 0x4000;

CQXIRPDInfo gPdInfo[QX_MAX_CONTROLLERS];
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

// The membership of a drive handle in the active configuration: the physical disk number and the
// volume target id of a member, or of a hot spare (volume target id 0xFFFF).
bool raidMembership(uint32_t ctrlId, uint16_t handle, uint8_t* physDiskNum, uint16_t* ldTargetId) {
    QX_CTRL_S* ctrl = GetCtrl(ctrlId);
    if (ctrl == nullptr || IsCtrlIT(ctrlId)) return false;
    uint8_t* config = static_cast<uint8_t*>(std::calloc(1, 56));
    if (config == nullptr) return false;
    uint32_t length = 0;
    bool found = false;
    if (GetRaidConfigPage(ctrlId, kActiveRaidConfig, &config, 56, &length) == QX_SUCCESS) {
        const uint16_t maxHandle = rd16(ctrl->m_iocFactsReply, 56);
        for (uint32_t e = 0; e < config[44] && 48 + 8 * (e + 1) <= length && !found; ++e) {
            const uint8_t* el = config + 48 + 8 * e;
            uint8_t type = rd16(el, 0) & 0xF;
            if (type == 2 && rd16(el, 6) == handle) {
                *physDiskNum = el[5];
                *ldTargetId = kNoHandle;
                found = true;
                continue;
            }
            if (type != 0) continue;
            uint16_t volume = rd16(el, 2);
            uint8_t* page = static_cast<uint8_t*>(std::calloc(1, 44));
            uint32_t volumeLength = 0;
            if (page != nullptr &&
                ReadPage(ctrlId, kPageRaidVolume, 0, 0, 0x10000000u | volume, &page, 44, &volumeLength) == QX_SUCCESS) {
                for (uint32_t m = 0; m < page[36] && 40 + 4 * (m + 1) <= volumeLength && !found; ++m) {
                    uint8_t number = page[40 + 4 * m + 2];
                    uint8_t* disk = static_cast<uint8_t*>(std::calloc(1, 120));
                    if (disk != nullptr && GetPhysDiskPage0(ctrlId, number, &disk) == QX_SUCCESS &&
                        rd16(disk, 4) == handle) {
                        *physDiskNum = number;
                        *ldTargetId = static_cast<uint16_t>(maxHandle - volume);
                        found = true;
                    }
                    std::free(disk);
                }
            }
            std::free(page);
        }
    }
    std::free(config);
    return found;
}

// AddPd: adds or refreshes the entry of one end device from its SAS device page 0.
void addPd(uint32_t ctrlId, CQXIRPDInfo* cache, const uint8_t* dev) {
    const uint64_t address = rd64(dev, 12);
    const uint16_t handle = rd16(dev, 24);
    QX_IR_PD_INFO_S* e = nullptr;
    bool isNew = false;
    for (uint32_t i = 0; i < cache->m_count; ++i)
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
    if (enclHandle != 0) {
        uint8_t* encl = static_cast<uint8_t*>(std::calloc(1, 40));
        if (encl == nullptr) {
            QXDebugLog("AddPd: Memory alloc failed\n");
            return;
        }
        if (ReadPage(ctrlId, kPageExtended, kExtEnclosure, 0, kEnclosureByHandle | enclHandle, &encl, 40) ==
            QX_SUCCESS) {
            uint8_t mgmt = rd16(encl, 20) & 0xF;
            QXDebugLog("CQXIRPDInfo::AddPd: pSasEnclPg0->Flags & MPI_SAS_ENCLS0_FLAGS_MNG_MASK %x\n", mgmt);
            const uint16_t sep = rd16(encl, 30);
            const bool isSep = sep == handle;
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
        }
        std::free(encl);
    }
    e->slotNumber = static_cast<uint8_t>(rd16(dev, 8));
    e->sasAddr[0] = address;
    e->numPaths = 1;
    e->targetId = handle;
    e->physDiskNum = kNotRaidMember;
    e->ldTargetId = kNoHandle;
    uint8_t number = kNotRaidMember;
    uint16_t ld = kNoHandle;
    const bool hidden = raidMembership(ctrlId, handle, &number, &ld);
    if (hidden) {
        e->physDiskNum = number;
        e->ldTargetId = ld;
        uint8_t* disk = static_cast<uint8_t*>(std::calloc(1, 120));
        if (disk != nullptr && GetPhysDiskPage0(ctrlId, number, &disk) == QX_SUCCESS) e->physDiskState = disk[80];
        std::free(disk);
    }
    uint8_t inquiry[96];
    uint32_t rval = FireSCSIInquiry(ctrlId, handle, hidden, 0, sizeof(inquiry), inquiry);
    if (rval != QX_SUCCESS) {
        QXDebugLog("AddPd: FireSCSIInquiry failed!! targetId %d, rval %x\n", handle, rval);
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

// The position of the entry in the removed list by SAS address, or 0xFFFF.
uint32_t removedPosition(const CQXIRPDInfo* cache, const QX_IR_PD_INFO_S& e) {
    for (uint32_t i = 0; i < cache->m_pdRmvdCount && i < kMaxPds; ++i)
        for (uint64_t mine : e.sasAddr)
            for (uint64_t theirs : cache->m_removed_pdInfo[i].sasAddr)
                if (mine != 0 && mine == theirs) return i;
    return 0xFFFF;
}

void rememberPresent(CQXIRPDInfo* cache) {
    for (uint32_t i = 0; i < cache->m_count; ++i) {
        const QX_IR_PD_INFO_S& e = cache->m_pdInfo[i];
        if (!valid(e)) continue;
        uint32_t at = removedPosition(cache, e);
        if (at != 0xFFFF) {
            cache->m_removed_pdInfo[at] = e;
        } else if (cache->m_pdRmvdCount < kMaxPds) {
            cache->m_removed_pdInfo[cache->m_pdRmvdCount++] = e;
        }
    }
}

void pruneRemoved(CQXIRPDInfo* cache) {
    for (uint32_t i = 0; i < cache->m_count; ++i) {
        uint32_t at = removedPosition(cache, cache->m_pdInfo[i]);
        if (at == 0xFFFF) continue;
        for (uint32_t k = at; k + 1 < cache->m_pdRmvdCount; ++k)
            cache->m_removed_pdInfo[k] = cache->m_removed_pdInfo[k + 1];
        EmptyEntry(&cache->m_removed_pdInfo[--cache->m_pdRmvdCount]);
    }
    QXDebugLog("UpdateCtrlCache: m_count %d,  m_pdRmvdCount %d ", cache->m_count, cache->m_pdRmvdCount);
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
    for (uint32_t i = 0; i < kMaxPds; ++i) {
        EmptyEntry(&cache->m_pdInfo[i]);
        EmptyEntry(&cache->m_removed_pdInfo[i]);
    }
}

CQXIRPDInfo* CacheOf(uint32_t ctrlId) {
    int slot = SlotOf(ctrlId);
    return slot >= 0 && static_cast<uint32_t>(slot) < QX_MAX_CONTROLLERS ? &gPdInfo[slot] : nullptr;
}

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
    uint8_t* dev = static_cast<uint8_t*>(std::calloc(1, 56));
    if (dev == nullptr) {
        QXDebugLog("UpdateCtrlCache: Memory alloc failed\n");
        rval = QX_ERR_MEMORY_ALLOC_FAILED;
    } else if (ReadPage(ctrlId, kPageExtended, kExtSasDevice, 0, kNextHandleForm | kNoHandle, &dev, 56) == QX_SUCCESS) {
        for (uint32_t loop = 0; cache->m_count < kMaxPds; ++loop) {
            const uint16_t handle = rd16(dev, 24);
            const uint32_t info = rd32(dev, 28);
            QXDebugLog("UpdateCtrlCache: loop = %d devHandle 0x%x devicetype = 0x%x", loop, handle, info);
            const bool qualifies =
                (info & 7) == 1 && (info & (kSataDevice | kStpTarget | kSspTarget | kSepDevice)) != 0 && dev[23] != 7;
            if (qualifies && rd16(dev, 10) == 0) {
                QXDebugLog("UpdateCtrlCache: Enclosure handle was 0 for DevHandle 0x%x  This should not happen",
                           handle);
                rval = QX_ERR_INVALID_CTRL;
                break;
            }
            if (qualifies) addPd(ctrlId, cache, dev);
            if (ReadPage(ctrlId, kPageExtended, kExtSasDevice, 0, kNextHandleForm | handle, &dev, 56) != QX_SUCCESS)
                break;
        }
        pruneRemoved(cache);
        linkEnclosures(cache);
    }
    std::free(dev);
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
