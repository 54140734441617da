// Volume membership over every volume in handle order, and the hot-spare test over every RAID
// configuration in number order.
#include "libs/quarrix_ir3/Ir3Membership.h"

#include <cstring>

#include "libs/quarrix_ir3/Ir3Debug.h"
#include "libs/quarrix_ir3/Ir3DeviceCache.h"
#include "libs/quarrix_ir3/Ir3Discovery.h"
#include "libs/quarrix_ir3/Ir3LogicalDrives.h"
#include "libs/quarrix_ir3/Ir3Pages.h"
#include "libs/quarrix_ir3/Ir3System.h"
#include "qxcore/QxPages.h"

namespace qxir3 {

namespace {

const uint32_t kNextForm = 0x00000000;
const uint32_t kFlagInactive = 0x4, kFlagBadBlockFull = 0x8;
const uint8_t kOfflineMissing = 1;
const uint8_t kElementHotSpare = 2;
// Volume handles and configuration numbers both move on; more steps than these means the walk loops.
const uint32_t kMaxWalk = 256;
// A volume page's members (4 bytes each from byte 40, their count at 36) and a configuration
// page's elements (8 bytes each from byte 48, their count at 44): a page that holds fewer than its
// count gives is short.
const qxcore::PageEntries kVolumeMembers = {36, 44, 4, 255};
const qxcore::PageEntries kConfigElements = {44, 56, 8, 255};

void clearRecord(QX_PD_VOL_MEMBERSHIP_S* record) {
    std::memset(record, 0, sizeof(*record));
    record->ldTargetId = kNoHandle;
    record->volumeType = 0xFF;
}

void fillRecord(QX_PD_VOL_MEMBERSHIP_S* record, const uint8_t* volume, const uint8_t* disk, uint8_t target) {
    std::memcpy(record->physDiskPage0, disk, sizeof(record->physDiskPage0));
    const uint32_t flags = rd32(volume, 8);
    const uint64_t reserved = rd64(disk, 88) - rd64(disk, 96);
    record->reservedMiB = (reserved * rd16(volume, 28)) >> 20;
    record->badBlockTableFull = (flags & kFlagBadBlockFull) != 0 ? 1 : 0;
    record->activity = (flags & kFlagInactive) != 0 ? 2 : 1;
    record->maxLba = rd64(volume, 16);
    record->ldTargetId = target;
    record->volumeState = volume[6];
    record->volumeType = volume[7];
}

}  // namespace

uint32_t IsPdInVol(uint32_t ctrlId, uint16_t targetId, QX_PD_VOL_MEMBERSHIP_S* record) {
    clearRecord(record);
    RaidPage ioc6(60);
    RaidPage volume(kVolPage0Size);
    RaidPage disk(kPhysDiskPage0Size);
    if (!ioc6.ok() || !volume.ok() || !disk.ok()) {
        QXDebugLog("IsPdInVol: Memory alloc failed\n");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    uint32_t rval = GetIOCPage6(ctrlId, ioc6.slot());
    if (rval != QX_SUCCESS || ioc6.get()[22] == 0) return rval;
    if (IsCtrlIT(ctrlId)) return QX_ERR_INVALID_CONFIG_PAGE;
    uint32_t previous = kNoHandle;
    uint32_t unread = QX_SUCCESS;  // the first member page that could not be read
    for (uint32_t walked = 0; walked < kMaxWalk; ++walked) {
        uint32_t length = 0;
        std::memset(volume.get(), 0, kVolPage0Size);
        rval = ReadPage(ctrlId, kPageRaidVolume, 0, 0, kNextForm | previous, volume.slot(), kVolPage0Size, &length, 40,
                        false, &kVolumeMembers);
        if (rval != QX_SUCCESS) return unread != QX_SUCCESS ? unread : rval;
        const uint8_t* v = volume.get();
        const uint16_t handle = rd16(v, 4);
        if (previous != kNoHandle && handle <= previous) break;
        previous = handle;
        uint8_t target = 0;
        if (VolumeHandleToLdTargetId(ctrlId, handle, &target) != QX_SUCCESS) {
            QXDebugLog("IsPdInVol: volume handle 0x%x names no target id\n", handle);
            continue;
        }
        for (uint32_t m = 0; m < v[36] && 40 + 4 * (m + 1) <= length; ++m) {
            const uint32_t read = ReadPhysDiskPage0(ctrlId, v[40 + 4 * m + 2], disk.slot());
            if (read != QX_SUCCESS) {
                if (unread == QX_SUCCESS) unread = read;
                continue;
            }
            const uint8_t* d = disk.get();
            if (rd16(d, 4) != targetId || d[81] == kOfflineMissing) continue;
            fillRecord(record, v, d, target);
            return QX_SUCCESS;
        }
    }
    return unread != QX_SUCCESS ? unread : rval;
}

uint32_t IsPdHSPByTargetId(uint32_t ctrlId, uint16_t targetId, uint16_t* out, bool withinRebuild) {
    *out = kNotRaidMember;
    if (targetId == kNoHandle) return QX_ERR_INVALID_PARAMETER;
    RaidPage config(56);
    RaidPage disk(kPhysDiskPage0Size);
    if (!config.ok() || !disk.ok()) {
        QXDebugLog("IsPdHSPByTargetId: Memory alloc failed\n");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    uint32_t previous = 255;
    uint32_t unread = QX_SUCCESS;  // the first configuration or spare page that could not be read
    for (uint32_t walked = 0; walked < kMaxWalk; ++walked) {
        uint32_t length = 0;
        const uint32_t read =
            GetRaidConfigPage(ctrlId, kNextForm | previous, config.slot(), 56, &length, &kConfigElements);
        if (read != QX_SUCCESS) {
            unread = read;
            break;
        }
        const uint8_t* p = config.get();
        if (length == 0 || (previous != 255 && p[11] <= previous)) break;
        previous = p[11];
        for (uint32_t e = 0; e < p[44] && 48 + 8 * (e + 1) <= length; ++e) {
            const uint8_t* el = p + 48 + 8 * e;
            if ((rd16(el, 0) & 0xF) != kElementHotSpare) continue;
            const uint32_t spareRead = ReadPhysDiskPage0(ctrlId, el[5], disk.slot());
            if (spareRead != QX_SUCCESS) {
                if (unread == QX_SUCCESS) unread = spareRead;
                continue;
            }
            if (rd16(disk.get(), 4) == targetId) {
                *out = disk.get()[7];
                return 1;
            }
        }
    }
    QX_IR_PD_INFO_S pd;
    if (GetPdByTargetId(ctrlId, targetId, &pd, withinRebuild)) *out = pd.devHandle;
    return unread;
}

uint32_t IsPdHSP(uint32_t ctrlId, uint16_t deviceId, uint16_t* out) {
    QX_IR_PD_INFO_S pd;
    if (!GetPdByDeviceId(ctrlId, deviceId, &pd)) {
        *out = kNotRaidMember;
        return QX_ERR_INVALID_PARAMETER;
    }
    return IsPdHSPByTargetId(ctrlId, pd.targetId, out);
}

}  // namespace qxir3
