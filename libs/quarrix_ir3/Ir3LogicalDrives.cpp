// The LD records of an IR3 adapter, read afresh from its RAID pages on every command.
#include "libs/quarrix_ir3/Ir3LogicalDrives.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "libs/quarrix_ir3/Ir3CtrlInfo.h"
#include "libs/quarrix_ir3/Ir3Debug.h"
#include "libs/quarrix_ir3/Ir3DeviceCache.h"
#include "libs/quarrix_ir3/Ir3Discovery.h"
#include "libs/quarrix_ir3/Ir3Pages.h"
#include "libs/quarrix_ir3/Ir3PdInfo.h"
#include "libs/quarrix_ir3/Ir3RaidConfig.h"
#include "libs/quarrix_ir3/Ir3System.h"

namespace qxir3 {

namespace {

const uint32_t kByNumber = 0x10000000;
const uint32_t kByHandle = 0x20000000;
const uint32_t kFlagEnabled = 0x1, kFlagInactive = 0x4, kFlagAdjacentMirror = 0x10, kFlagExpansionAllowed = 0x40;
const uint32_t kFlagResync = 0x00010000, kFlagBgi = 0x00020000, kFlagExpansion = 0x00040000, kFlagCc = 0x00080000;
const uint8_t kOpPresent = 0x20, kOpCcAllowed = 0x04, kOpCcRunning = 0x08, kOpExpansion = 0x10;
const uint8_t kActionIndicator = 0x01, kActionWriteCache = 0x17, kActionName = 0x18, kActionCompatibility = 0x23;
const uint32_t kMfg10Size = 104;
const uint32_t kIoc6Size = 60;

uint16_t maxDevHandle(const QX_CTRL_S* ctrl) { return rd16(ctrl->m_iocFactsReply, 56); }

uint32_t raidPage(uint32_t ctrlId, uint8_t type, uint8_t number, uint32_t address, uint8_t** buffer, uint32_t size) {
    if (IsCtrlIT(ctrlId)) return QX_ERR_INVALID_CONFIG_PAGE;
    std::memset(*buffer, 0, size);
    return ReadPage(ctrlId, type, 0, number, address, buffer, size);
}

// Target id, name, disk cache policy and no-BGI flag into bytes 0-31.
uint32_t FillLDProperties(uint32_t ctrlId, const uint8_t* page0, uint8_t* props, uint8_t* wwid8) {
    uint8_t target = 0;
    uint32_t rval = VolumeHandleToLdTargetId(ctrlId, rd16(page0, 4), &target);
    if (rval != QX_SUCCESS) return rval;
    props[0] = target;
    RaidPage page1(64);
    if (!page1.ok()) {
        QXDebugLog("FillLDProperties: Memory alloc failed\n");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    rval = GetVolumePage1(ctrlId, target, page1.slot());
    if (rval != QX_SUCCESS) return rval;
    std::memcpy(props + 4, page1.get() + 32, 16);
    if (wwid8 != nullptr) std::memcpy(wwid8, page1.get() + 48, 8);
    const uint16_t cache = rd16(page0, 12) & 0x3;
    props[22] = cache == 1 ? 2 : (cache == 2 ? 1 : 0);
    props[24] = page0[7] == 0 ? 1 : 0;
    return QX_SUCCESS;
}

// 2 when the volume supports protection information, else 0; memory shortage answers 0x8015.
uint32_t protectionOf(uint32_t ctrlId, const uint8_t* page0, uint8_t* pi) {
    *pi = 0;
    RaidPage mfg10(kMfg10Size);
    if (!mfg10.ok()) return QX_ERR_MEMORY_ALLOC_FAILED;
    uint32_t rval = ReadPage(ctrlId, kPageManufacturing, 0, 10, 0, mfg10.slot(), kMfg10Size, nullptr, 14);
    if (rval != QX_SUCCESS) {
        QXDebugLog("GetLdInfoFunc: GetManufacturingPage10 failed : 0x%x!!!\n", rval);
        return QX_SUCCESS;
    }
    if (mfg10.get()[4] == 0) {
        QXDebugLog("GetLdInfoFunc: OEM identifier not found.\n");
        return QX_SUCCESS;
    }
    const uint32_t flags = rd32(page0, 8);
    if ((mfg10.get()[13] & 1) == 0 || (flags & kFlagEnabled) == 0 || (flags & kFlagInactive) != 0) {
        QXDebugLog("GetLDInfoFunc: LD is Inactive Defaulting to Type None\n");
        return QX_SUCCESS;
    }
    const uint8_t first = page0[42];
    std::vector<QX_IR_PD_INFO_S> pds(kMaxPds);
    const uint32_t n = CopyValidPds(ctrlId, pds.data(), kMaxPds);
    const QX_IR_PD_INFO_S* drive = nullptr;
    for (uint32_t i = 0; i < n && drive == nullptr; ++i)
        if (pds[i].physDiskNum == first) drive = &pds[i];
    if (drive == nullptr) return QX_SUCCESS;
    uint8_t data[16] = {0};
    wr16(data, 0, rd16(page0, 4));
    wr16(data, 2, drive->devHandle);
    wr32(data, 4, 2);
    QX_RAID_ACTION_S a;
    std::memset(&a, 0, sizeof(a));
    a.ctrlId = ctrlId;
    a.request[0] = kActionCompatibility;
    wr16(a.request, 4, rd16(page0, 4));
    a.request[6] = first;
    a.data = data;
    a.dataSize = sizeof(data);
    a.direction = 1;
    rval = RaidActionRequest(&a);
    if (rval != QX_SUCCESS) {
        QXDebugLog("GetLDInfoFunc: RAID Compatibility Action Failed: 0x%x!!!\n", rval);
        return QX_SUCCESS;
    }
    QXDebugLog("GetLDInfoFunc: RAID Compatibility Action Success!!!\n");
    const uint32_t attributes = rd32(a.reply, 20 + 8);
    *pi = (attributes & 3) == 3 ? 2 : 0;
    QXDebugLog(*pi != 0 ? "GetLDInfoFunc: LD is PI Supported, %d\n" : "GetLDInfoFunc: LD is not PI Supported, %d\n",
               attributes);
    return QX_SUCCESS;
}

// The allowed-operation bits a volume's page 0 gives, beside "present".
uint8_t volumeOps(uint32_t ctrlId, const uint8_t* page0) {
    const uint32_t flags = rd32(page0, 8);
    uint8_t ops = 0;
    if (IsCcAllowed(ctrlId, page0)) ops |= kOpCcAllowed;
    if ((flags & kFlagCc) != 0) ops |= kOpCcRunning;
    if ((flags & kFlagExpansionAllowed) != 0) ops |= kOpExpansion;
    return ops;
}

// Page 0 of the active volume with this target id.
uint32_t activeVolume(uint32_t ctrlId, uint32_t targetId, RaidPage* page0) {
    uint16_t handle = 0;
    uint32_t rval = LdTargetIdToHandle(ctrlId, targetId, &handle);
    if (rval != QX_SUCCESS) return rval;
    if (!page0->ok()) return QX_ERR_MEMORY_ALLOC_FAILED;
    return GetActiveRaidVolumePage0(ctrlId, handle, page0->slot());
}

uint16_t progressOf(uint64_t total, uint64_t remaining) {
    if (total == 0 || remaining > total) return 0;
    return static_cast<uint16_t>(((total - remaining) * 0xFFFFull) / total);
}

}  // namespace

uint32_t LdTargetIdToHandle(uint32_t ctrlId, uint32_t targetId, uint16_t* handle) {
    QX_CTRL_S* ctrl = GetCtrl(ctrlId);
    if (ctrl == nullptr) return QX_ERR_INVALID_CTRL;
    const uint16_t max = maxDevHandle(ctrl);
    if (targetId > 0xFF || targetId >= max) return QX_ERR_INVALID_PARAMETER;
    *handle = static_cast<uint16_t>(max - targetId);
    return QX_SUCCESS;
}

uint32_t VolumeHandleToLdTargetId(uint32_t ctrlId, uint16_t handle, uint8_t* targetId) {
    QX_CTRL_S* ctrl = GetCtrl(ctrlId);
    if (ctrl == nullptr) return QX_ERR_INVALID_CTRL;
    const uint16_t max = maxDevHandle(ctrl);
    if (handle == 0 || handle > max || max - handle > 0xFF) {
        QXDebugLog("VolumeHandleToLdTargetId: volume handle 0x%x out of range, MaxDevHandle 0x%x\n", handle, max);
        return QX_ERR_INVALID_PARAMETER;
    }
    *targetId = static_cast<uint8_t>(max - handle);
    return QX_SUCCESS;
}

uint32_t ReadVolumePage0(uint32_t ctrlId, uint16_t handle, uint8_t** buffer) {
    return raidPage(ctrlId, kPageRaidVolume, 0, kByNumber | handle, buffer, kVolPage0Size);
}

uint32_t GetNextVolumePage0(uint32_t ctrlId, uint16_t previous, uint8_t** buffer) {
    return raidPage(ctrlId, kPageRaidVolume, 0, previous, buffer, kVolPage0Size);
}

uint32_t GetActiveRaidVolumePage0(uint32_t ctrlId, uint16_t handle, uint8_t** buffer) {
    uint32_t rval = ReadVolumePage0(ctrlId, handle, buffer);
    if (rval == QX_SUCCESS && (rd32(*buffer, 8) & kFlagInactive) != 0) return QX_ERR_INVALID_DEVICE_STATE;
    return rval;
}

uint32_t GetInactiveVolumePage0(uint32_t ctrlId, uint16_t handle, uint8_t** buffer) {
    uint32_t rval = ReadVolumePage0(ctrlId, handle, buffer);
    if (rval == QX_SUCCESS && (rd32(*buffer, 8) & kFlagInactive) == 0) return QX_ERR_INVALID_DEVICE_STATE;
    return rval;
}

uint32_t GetVolumePage1(uint32_t ctrlId, uint8_t targetId, uint8_t** buffer) {
    if (IsCtrlIT(ctrlId)) return QX_ERR_INVALID_CONFIG_PAGE;
    uint16_t handle = 0;
    uint32_t rval = LdTargetIdToHandle(ctrlId, targetId, &handle);
    if (rval != QX_SUCCESS) return rval;
    return raidPage(ctrlId, kPageRaidVolume, 1, kByNumber | handle, buffer, 64);
}

uint32_t ReadPhysDiskPage0(uint32_t ctrlId, uint8_t physDiskNum, uint8_t** buffer) {
    return raidPage(ctrlId, kPageRaidPhysDisk, 0, kByNumber | physDiskNum, buffer, kPhysDiskPage0Size);
}

uint32_t GetPhysDiskPage1(uint32_t ctrlId, uint8_t physDiskNum, uint8_t** buffer) {
    return raidPage(ctrlId, kPageRaidPhysDisk, 1, kByNumber | physDiskNum, buffer, 36);
}

uint32_t SendRaidAction(uint32_t ctrlId, uint8_t action, uint16_t handle, uint8_t physDiskNum, uint32_t word,
                        QX_RAID_ACTION_S* record) {
    QX_RAID_ACTION_S own;
    QX_RAID_ACTION_S* a = record != nullptr ? record : &own;
    std::memset(a, 0, sizeof(*a));
    a->ctrlId = ctrlId;
    a->request[0] = action;
    wr16(a->request, 4, handle);
    a->request[6] = physDiskNum;
    wr32(a->request, 16, word);
    return RaidActionRequest(a);
}

uint32_t ActiveConfigElements(uint32_t ctrlId, std::vector<RaidElement>* elements, uint8_t* volumes) {
    elements->clear();
    if (volumes != nullptr) *volumes = 0;
    RaidPage config(56);
    if (!config.ok()) return QX_ERR_MEMORY_ALLOC_FAILED;
    uint32_t length = 0;
    uint32_t rval = GetRaidConfigPage(ctrlId, kActiveRaidConfig, config.slot(), 56, &length);
    if (rval != QX_SUCCESS) return rval;
    const uint8_t* p = config.get();
    if (volumes != nullptr) *volumes = p[10];
    for (uint32_t e = 0; e < p[44] && 48 + 8 * (e + 1) <= length; ++e) {
        const uint8_t* el = p + 48 + 8 * e;
        elements->push_back({static_cast<uint8_t>(rd16(el, 0) & 0xF), rd16(el, 2), el[5], rd16(el, 6)});
    }
    return QX_SUCCESS;
}

uint32_t ActiveVolumeHandles(uint32_t ctrlId, uint16_t* handles, uint32_t room, uint32_t* count) {
    *count = 0;
    std::vector<RaidElement> elements;
    uint32_t rval = ActiveConfigElements(ctrlId, &elements);
    for (const RaidElement& e : elements)
        if (e.type == 0 && *count < room) handles[(*count)++] = e.volDevHandle;
    return rval;
}

uint64_t GetVolumeBlockCount(const uint8_t* page0) {
    const uint64_t maxLba = rd64(page0, 16);
    return maxLba == 0 ? 0 : maxLba + 1;
}

uint8_t VolumeStateToLdState(uint8_t volumeState) {
    if (volumeState == 4) return 2;
    if (volumeState == 5) return 3;
    return 0;
}

uint32_t GetLDListFunc(uint32_t ctrlId, uint8_t* list) {
    std::memset(list, 0, kLdListSize);
    RaidPage ioc6(kIoc6Size);
    if (!ioc6.ok()) return QX_ERR_MEMORY_ALLOC_FAILED;
    uint32_t rval = GetIOCPage6(ctrlId, ioc6.slot());
    if (rval != QX_SUCCESS || ioc6.get()[22] == 0) {
        QXDebugLog("GetLDListFunc: GetIOCPage6 failed rval %d", rval);
        return rval;
    }
    uint16_t handles[kMaxLds];
    uint32_t count = 0;
    rval = ActiveVolumeHandles(ctrlId, handles, kMaxLds, &count);
    if (rval != QX_SUCCESS) {
        QXDebugLog("GetLDListFunc: GetRaidConfigPage failed rval: %d", rval);
        return rval;
    }
    RaidPage page0(kVolPage0Size);
    if (!page0.ok()) return QX_ERR_MEMORY_ALLOC_FAILED;
    uint32_t n = 0, first = QX_SUCCESS;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t target = 0;
        rval = ReadVolumePage0(ctrlId, handles[i], page0.slot());
        if (rval == QX_SUCCESS) rval = VolumeHandleToLdTargetId(ctrlId, handles[i], &target);
        if (rval != QX_SUCCESS) {
            QXDebugLog("GetLDListFunc: GetVolumePage0 failed rval %d\n", rval);
            if (first == QX_SUCCESS) first = rval;
            continue;
        }
        uint8_t* e = list + 8 + 16 * n++;
        wr32(e, 0, target);
        e[4] = VolumeStateToLdState(page0.get()[6]);
        wr64(e, 8, GetVolumeBlockCount(page0.get()));
    }
    wr32(list, 0, n);
    return first;
}

uint32_t FillLdProgressInfo(uint32_t ctrlId, uint8_t targetId, uint8_t* progress) {
    std::memset(progress, 0, kLdProgressSize);
    uint16_t handle = 0;
    uint32_t rval = LdTargetIdToHandle(ctrlId, targetId, &handle);
    if (rval != QX_SUCCESS) return rval;
    QX_RAID_ACTION_S a;
    rval = SendRaidAction(ctrlId, kActionIndicator, handle, 0, 0, &a);
    if (rval != QX_SUCCESS) {
        QXDebugLog("FillLdProgressInfo: pRaidVolIndicator is NULL\n");
        return rval;
    }
    const uint8_t* d = a.reply + 20;
    const uint16_t value = progressOf(rd64(d, 0), rd64(d, 8));
    const uint32_t flags = rd32(d, 16);
    switch (flags & 0xF) {
        case 0:
            wr32(progress, 0, 0x02);
            wr16(progress, 8, value);
            break;
        case 2:
        case 4:
            wr32(progress, 0, 0x01);
            wr16(progress, 4, value);
            break;
        case 1:
        case 3: {
            wr32(progress, 0, 0x08);
            wr16(progress, 16, value);
            const uint32_t elapsed = rd32(d, 20);
            if ((flags & 0x80000000u) != 0) wr16(progress, 18, elapsed > 0xFFFF ? 0xFFFF : elapsed);
            break;
        }
        default:
            break;
    }
    return QX_SUCCESS;
}

bool IsCcAllowed(uint32_t ctrlId, const uint8_t* page0) {
    const uint32_t flags = rd32(page0, 8);
    if ((flags & kFlagCc) != 0) {
        QXDebugLog("GetLDAllowedOperation: CC already in progress\n");
        return false;
    }
    uint16_t handles[kMaxLds];
    uint32_t count = 0;
    if (ActiveVolumeHandles(ctrlId, handles, kMaxLds, &count) != QX_SUCCESS) return false;
    RaidPage other(kVolPage0Size);
    if (!other.ok()) return false;
    for (uint32_t i = 0; i < count; ++i) {
        if (ReadVolumePage0(ctrlId, handles[i], other.slot()) != QX_SUCCESS) return false;
        if ((rd32(other.get(), 8) & kFlagCc) != 0) {
            QXDebugLog("IsCcAllowed: CC already in progress\n");
            return false;
        }
    }
    if (page0[7] == 0) {
        QXDebugLog("GetLDAllowedOperation: PRL is raid 0\n");
        return false;
    }
    if (page0[6] != 5) {
        QXDebugLog("GetLDAllowedOperation: State is not optimal: %d\n", page0[6]);
        return false;
    }
    if ((flags & kFlagExpansion) != 0) {
        QXDebugLog("GetLDAllowedOperation: Recon in progress \n");
        return false;
    }
    if ((flags & kFlagBgi) != 0) {
        QXDebugLog("GetLDAllowedOperation: BGI in progress\n");
        return false;
    }
    return true;
}

uint32_t GetLDInfoFunc(uint32_t ctrlId, uint8_t* info, const uint8_t* page0, uint16_t driveIndex) {
    std::memset(info, 0, kLdInfoSize);
    uint8_t wwid[8] = {0};
    uint32_t rval = FillLDProperties(ctrlId, page0, info, wwid);
    if (rval == QX_SUCCESS) {
        const uint32_t flags = rd32(page0, 8);
        info[368] = kOpPresent | volumeOps(ctrlId, page0);
        const uint64_t blocks = GetVolumeBlockCount(page0);
        const uint8_t drives = page0[36];
        if (blocks != 0 && drives != 0) {
            const uint8_t type = page0[7];
            if (type > 2) {
                QXDebugLog("GetLDInfoFunc: Invalid RAID Vol Type: %d", type);
                return QX_ERR_INVALID_RAID_LEVEL;
            }
            wr64(info, 256, blocks);
            wr64(info, 64, 0);
            wr64(info, 72, (type == 0 ? blocks : blocks * 2) / drives);
            wr16(info, 80, driveIndex);
            char* text = reinterpret_cast<char*>(info + 304);
            for (int i = 0; i < 8; ++i) std::snprintf(text + 2 * i, 3, "%.2x", wwid[i]);
            info[32] = type == 0 ? 0 : (type == 2 ? 1 : 17);
            info[33] = type == 1 && (flags & kFlagAdjacentMirror) == 0 ? 1 : 0;
            uint8_t pi = 0;
            if (protectionOf(ctrlId, page0, &pi) == QX_ERR_MEMORY_ALLOC_FAILED) return QX_ERR_MEMORY_ALLOC_FAILED;
            info[49] = pi;
            info[34] = 0;
            info[35] = 7;
            info[36] = drives;
            info[37] = 1;
            info[38] = VolumeStateToLdState(page0[6]);
            info[39] = 0;
        }
    }
    rval = FillLdProgressInfo(ctrlId, info[0], info + 264);
    if (rval != QX_SUCCESS) QXDebugLog("GetLDInfoFunc: FillLdProgressInfo returned rval: %d\n", rval);
    return rval;
}

uint32_t GetLDAllowedOperation(uint32_t ctrlId, uint8_t targetId, uint8_t* word, uint32_t size, const uint8_t* list) {
    if (size < 4) return QX_ERR_INCORRECT_DATA_SIZE;
    if (word == nullptr) return QX_ERR_INCORRECT_DATA_POINTER;
    wr32(word, 0, 0);
    std::vector<uint8_t> own;
    if (list == nullptr) {
        own.assign(kLdListSize, 0);
        uint32_t rval = GetLDListFunc(ctrlId, own.data());
        if (rval != QX_SUCCESS) {
            QXDebugLog("GetLDAllowedOperation: GetLDListFunc failed! retVal = 0x%x", rval);
            return rval;
        }
        list = own.data();
    }
    uint32_t ops = 0;
    const uint32_t n = rd32(list, 0) < kMaxLds ? rd32(list, 0) : kMaxLds;
    for (uint32_t i = 0; i < n; ++i)
        if (rd32(list, 8 + 16 * i) == targetId) ops |= kOpPresent;
    wr32(word, 0, ops);
    RaidPage page0(kVolPage0Size);
    uint32_t rval = activeVolume(ctrlId, targetId, &page0);
    if (rval != QX_SUCCESS) return rval;
    wr32(word, 0, ops | volumeOps(ctrlId, page0.get()));
    return QX_SUCCESS;
}

uint32_t IsLdRebuildActive(uint32_t ctrlId, uint8_t targetId, uint8_t* out) {
    *out = 0;
    RaidPage page0(kVolPage0Size);
    uint32_t rval = activeVolume(ctrlId, targetId, &page0);
    if (rval == QX_SUCCESS && page0.get()[6] != 1 && (rd32(page0.get(), 8) & kFlagResync) != 0) *out = 1;
    return rval;
}

uint32_t IsPdOutOfSync(uint32_t ctrlId, uint8_t ldTargetId, uint16_t pdTargetId, uint8_t* out) {
    *out = 0;
    uint16_t handle = 0;
    uint32_t rval = LdTargetIdToHandle(ctrlId, ldTargetId, &handle);
    if (rval != QX_SUCCESS) return rval;
    RaidPage page0(kVolPage0Size);
    RaidPage disk(kPhysDiskPage0Size);
    if (!page0.ok() || !disk.ok()) return QX_ERR_MEMORY_ALLOC_FAILED;
    rval = GetActiveRaidVolumePage0(ctrlId, handle, page0.slot());
    if (rval != QX_SUCCESS) {
        QXDebugLog("IsPdOutOfSync: GetActiveRaidVolumePage0 with ldTargetId %d failed with rval = %d", ldTargetId,
                   rval);
        return rval;
    }
    const uint8_t members = page0.get()[36];
    for (uint32_t m = 0; m < members && m < 32; ++m) {
        const uint8_t number = page0.get()[40 + 4 * m + 2];
        rval = ReadPhysDiskPage0(ctrlId, number, disk.slot());
        if (rval != QX_SUCCESS) {
            QXDebugLog("IsPdOutOfSync: GetPhysDiskPage0 with physdisknum %d failed with rval = %d", number, rval);
            continue;
        }
        CorrectPhysDiskNum(ctrlId, rd16(disk.get(), 4), ldTargetId, disk.get()[7]);
        if (rd16(disk.get(), 4) == pdTargetId && disk.get()[80] == 6) {
            QXDebugLog("IsPdOutOfSync: pd with physdisknum %d out of sync", number);
            *out = 1;
        }
    }
    return rval;
}

uint32_t GetPDInLDFunc(uint32_t ctrlId, uint8_t targetId, uint8_t* record) {
    std::memset(record, 0, kPdInLdSize);
    std::vector<uint8_t> config;
    uint32_t rval = ReadConfigData(ctrlId, &config);
    if (rval != QX_SUCCESS) return rval;
    const ConfigView view(config);
    uint32_t count = 0;
    for (uint32_t l = 0; l < view.lds(); ++l) {
        const uint8_t* ld = view.ld(l);
        if (ld[0] != targetId) continue;
        for (uint32_t s = 0; s < ld[37] && s < 8; ++s) {
            const uint16_t ref = rd16(ld, 80 + 24 * s);
            for (uint32_t a = 0; a < view.arrays(); ++a) {
                const uint8_t* array = view.array(a);
                if (rd16(array, 10) != ref) continue;
                for (uint32_t d = 0; d < array[8] && d < 32 && count < kMaxLds; ++d)
                    wr16(record, 4 + 2 * count++, rd16(array, 32 + 8 * d));
            }
        }
    }
    wr32(record, 0, count);
    return count == 0 ? QX_ERR_INVALID_PARAMETER : QX_SUCCESS;
}

uint32_t GetLDofPD(uint32_t ctrlId, uint16_t deviceId, uint8_t* record) {
    std::memset(record, 0, kArraysOfPdSize);
    std::vector<uint8_t> config;
    uint32_t rval = ReadConfigData(ctrlId, &config);
    if (rval != QX_SUCCESS) return rval;
    const ConfigView view(config);
    int ref = -1;
    for (uint32_t a = 0; a < view.arrays() && ref < 0; ++a) {
        const uint8_t* array = view.array(a);
        for (uint32_t d = 0; d < array[8] && d < 32 && ref < 0; ++d)
            if (rd16(array, 32 + 8 * d) == deviceId) ref = rd16(array, 10);
    }
    uint32_t count = 0;
    for (uint32_t l = 0; l < view.lds() && ref >= 0; ++l) {
        const uint8_t* ld = view.ld(l);
        bool uses = false;
        for (uint32_t s = 0; s < ld[37] && s < 8; ++s) uses = uses || rd16(ld, 80 + 24 * s) == ref;
        if (uses && count < kMaxLds) record[4 + count++] = ld[0];
    }
    wr32(record, 0, count);
    return QX_SUCCESS;
}

uint32_t GetLDList(QxLibCmdParam* packet) {
    if (IsCtrlIT(packet->ctrlId)) return QX_ERR_INVALID_CMD;
    return GetLDListFunc(packet->ctrlId, static_cast<uint8_t*>(packetData(packet)));
}

uint32_t GetAllLDsAllowedOperation(QxLibCmdParam* packet) {
    if (IsCtrlIT(packet->ctrlId)) return QX_ERR_INVALID_CMD;
    uint8_t* out = static_cast<uint8_t*>(packetData(packet));
    std::memset(out, 0, kAllLdOpsSize);
    std::vector<uint8_t> list(kLdListSize, 0);
    uint32_t rval = GetLDListFunc(packet->ctrlId, list.data());
    if (rval != QX_SUCCESS) {
        QXDebugLog("GetAllLDsAllowedOperation: GetLDListFunc failed! retVal = 0x%x", rval);
        return rval;
    }
    uint32_t count = 0, first = QX_SUCCESS;
    const uint32_t n = rd32(list.data(), 0) < kMaxLds ? rd32(list.data(), 0) : kMaxLds;
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t target = static_cast<uint8_t>(rd32(list.data(), 8 + 16 * i));
        uint8_t* e = out + 4 + 8 * count;
        wr32(e, 0, target);
        rval = GetLDAllowedOperation(packet->ctrlId, target, e + 4, 4, list.data());
        if (rval != QX_SUCCESS) {
            std::memset(e, 0, 8);
            if (first == QX_SUCCESS) first = rval;
            continue;
        }
        ++count;
    }
    wr32(out, 0, count);
    return first;
}

uint32_t GetLDInfo(QxLibCmdParam* packet) {
    const uint32_t ctrlId = packet->ctrlId;
    const uint8_t target = packet->cmdParam_1b[2];
    uint8_t* info = static_cast<uint8_t*>(packetData(packet));
    uint16_t handle = 0;
    uint32_t rval = LdTargetIdToHandle(ctrlId, target, &handle);
    if (rval != QX_SUCCESS) return rval;
    uint16_t handles[kMaxLds];
    uint32_t count = 0;
    rval = ActiveVolumeHandles(ctrlId, handles, kMaxLds, &count);
    if (rval != QX_SUCCESS) return rval;
    uint16_t index = 0;
    while (index < count && handles[index] != handle) ++index;
    RaidPage page0(kVolPage0Size);
    if (!page0.ok()) {
        QXDebugLog("GetLDInfo: Memory alloc failed\n");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    rval = GetActiveRaidVolumePage0(ctrlId, handle, page0.slot());
    if (rval != QX_SUCCESS) return rval;
    return GetLDInfoFunc(ctrlId, info, page0.get(), index);
}

uint32_t GetLDProperties(QxLibCmdParam* packet) {
    uint8_t* props = static_cast<uint8_t*>(packetData(packet));
    if (props == nullptr) return QX_ERR_INCORRECT_DATA_POINTER;
    RaidPage page0(kVolPage0Size);
    uint32_t rval = activeVolume(packet->ctrlId, packet->cmdParam_1b[2], &page0);
    if (rval == QX_ERR_MEMORY_ALLOC_FAILED) QXDebugLog("GetLDProperties: Memory alloc failed\n");
    if (rval != QX_SUCCESS) return rval;
    std::memset(props, 0, kLdPropSize);
    return FillLDProperties(packet->ctrlId, page0.get(), props, nullptr);
}

uint32_t SetLDPropFunc(QxLibCmdParam* packet) {
    const uint8_t* in = static_cast<const uint8_t*>(packetData(packet));
    uint16_t handle = 0;
    uint32_t rval = LdTargetIdToHandle(packet->ctrlId, in[0], &handle);
    if (rval != QX_SUCCESS) return rval;
    QX_RAID_ACTION_S a;
    if (in[22] != 0) {
        rval = SendRaidAction(packet->ctrlId, kActionWriteCache, handle, 0, in[22] == 1 ? 2 : 1);
        if (rval != QX_SUCCESS) return rval;
    }
    // The name field holds 16 bytes; a name without a terminator ends there.
    uint8_t name[16];
    std::memcpy(name, in + 4, sizeof(name));
    const uint32_t length = static_cast<uint32_t>(strnlen(reinterpret_cast<const char*>(name), sizeof(name)));
    std::memset(&a, 0, sizeof(a));
    a.ctrlId = packet->ctrlId;
    a.request[0] = kActionName;
    wr16(a.request, 4, handle);
    a.data = name;
    a.dataSize = length;
    a.direction = 1;
    return RaidActionRequest(&a);
}

uint32_t GetLdProgress(QxLibCmdParam* packet) {
    return FillLdProgressInfo(packet->ctrlId, packet->cmdParam_1b[2], static_cast<uint8_t*>(packetData(packet)));
}

uint32_t GetPDInLD(QxLibCmdParam* packet) {
    return GetPDInLDFunc(packet->ctrlId, packet->cmdParam_1b[2], static_cast<uint8_t*>(packetData(packet)));
}

uint32_t GetLdAllowedOps(QxLibCmdParam* packet) {
    return GetLDAllowedOperation(packet->ctrlId, packet->cmdParam_1b[2], static_cast<uint8_t*>(packetData(packet)),
                                 packet->dataSize, nullptr);
}

uint32_t GetArraysOfPd(QxLibCmdParam* packet) {
    return GetLDofPD(packet->ctrlId, rd16(packet->cmdParam_1b, 0), static_cast<uint8_t*>(packetData(packet)));
}

uint32_t GetPDAllowedOperation(QxLibCmdParam* packet) {
    uint8_t* word = static_cast<uint8_t*>(packetData(packet));
    wr32(word, 0, 0);
    std::vector<uint8_t> record(kPdInfoSize, 0);
    uint32_t rval = GetPDInfoFunc(packet->ctrlId, rd16(packet->cmdParam_1b, 0), record.data());
    if (rval != QX_SUCCESS) return rval;
    if (rd16(record.data(), 256) == rd16(record.data(), 0)) {
        QXDebugLog("GetPDAllowedOperation: Device is an Enclosure enclId %d\n", rd16(record.data(), 256));
        return QX_ERR_INVALID_PARAMETER;
    }
    std::memcpy(word, record.data() + 360, 4);
    return QX_SUCCESS;
}

}  // namespace qxir3
