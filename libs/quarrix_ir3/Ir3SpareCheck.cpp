#include "libs/quarrix_ir3/Ir3SpareCheck.h"

#include <cstdint>
#include <vector>

#include "libs/quarrix_ir3/Ir3CtrlInfo.h"
#include "libs/quarrix_ir3/Ir3Debug.h"
#include "libs/quarrix_ir3/Ir3DeviceCache.h"
#include "libs/quarrix_ir3/Ir3Discovery.h"
#include "libs/quarrix_ir3/Ir3LogicalDrives.h"
#include "libs/quarrix_ir3/Ir3Partitions.h"
#include "libs/quarrix_ir3/Ir3PdInfo.h"
#include "libs/quarrix_ir3/Ir3Status.h"

namespace qxir3 {

namespace {

const uint32_t kVolumeByHandle = 0x10000000;
const uint32_t kDeviceByHandle = 0x20000000;
const uint32_t kIoc6Size = 60;
const uint32_t kSasDevicePage0Size = 56;
const uint32_t kSataDevice = 0x80, kStpTarget = 0x200, kSspTarget = 0x400;
const uint32_t kInterfaceBits = kSataDevice | kStpTarget | kSspTarget;
// Controller information record byte 1520: what a volume may mix.
const uint32_t kMixByte = 1520;
const uint8_t kMixInterfaces = 0x08, kMixSsdInterfaces = 0x20, kMixMedia = 0x40;
const uint8_t kSolidState = 1;

bool cachedMember(uint32_t ctrlId, uint8_t physDiskNum, QX_IR_PD_INFO_S* out) {
    std::vector<QX_IR_PD_INFO_S> pds(kMaxPds);
    const uint32_t n = CopyValidPds(ctrlId, pds.data(), kMaxPds);
    for (uint32_t i = 0; i < n; ++i)
        if (pds[i].physDiskNum == physDiskNum) {
            *out = pds[i];
            return true;
        }
    return false;
}

// The device-info word of a device's SAS device page 0.
uint32_t deviceInfoOf(uint32_t ctrlId, const QX_IR_PD_INFO_S& pd, uint32_t* info) {
    RaidPage page(kSasDevicePage0Size);
    if (!page.ok()) return QX_ERR_MEMORY_ALLOC_FAILED;
    uint32_t rval = ReadPage(ctrlId, kPageExtended, kExtSasDevice, 0, kDeviceByHandle | pd.devHandle, page.slot(),
                             kSasDevicePage0Size, nullptr, 32);
    if (rval == QX_SUCCESS) *info = rd32(page.get(), 28);
    return rval;
}

// The interface of the volume's first solid-state member, for the log; it does not decide.
void logSolidStateMember(uint32_t ctrlId, const uint8_t* page0, uint32_t length) {
    for (uint32_t i = 0; i < page0[36] && 40 + 4 * i + 3 < length; ++i) {
        QX_IR_PD_INFO_S member;
        if (!cachedMember(ctrlId, page0[40 + 4 * i + 2], &member)) continue;
        uint32_t info = 0;
        uint32_t rval = deviceInfoOf(ctrlId, member, &info);
        if (rval != QX_SUCCESS) {
            QXDebugLog("IsSpareAllowed: GetSASDevicePage0 failed, devSel.TargetID: %d, rval: %x\n", member.targetId,
                       rval);
            continue;
        }
        if (GetPdMediaType(ctrlId, member.devHandle, true) != kSolidState) continue;
        const char* intf = (info & kSspTarget) != 0 ? "SAS" : (info & (kSataDevice | kStpTarget)) != 0 ? "SATA" : "";
        QXDebugLog("IsSpareAllowed: first solid-state member %d is %s\n", member.deviceId, intf);
        return;
    }
}

// Whether the volume whose page 0 is given would take the drive as its spare.
bool volumeTakes(uint32_t ctrlId, const uint8_t* page0, uint32_t length, const uint8_t* record, uint32_t deviceInfo) {
    if (page0[7] == 0) return false;
    const uint64_t blocks = GetVolumeBlockCount(page0);
    const uint8_t members = page0[36];
    if (blocks == 0 || members == 0 || length < 44) return false;
    // The space one member of the mirror needs, without overflowing on a huge block count.
    const uint64_t needed = blocks > UINT64_MAX / 2 ? blocks / members * 2 : blocks * 2 / members;
    if (rd64(record, 248) < needed) return false;
    uint8_t target = 0;
    QX_IR_PD_INFO_S first;
    if (VolumeHandleToLdTargetId(ctrlId, rd16(page0, 4), &target) != QX_SUCCESS ||
        !cachedMember(ctrlId, page0[42], &first))
        return false;
    uint32_t memberInfo = 0;
    uint32_t rval = deviceInfoOf(ctrlId, first, &memberInfo);
    if (rval != QX_SUCCESS) {
        QXDebugLog("IsSpareAllowed: GetSASDevicePage0 failed, devSel.TargetID: %d, rval: %x\n", first.targetId, rval);
        return false;
    }
    std::vector<uint8_t> info(kCtrlInfoSize, 0);
    if (GetCtrlInfoFunc(ctrlId, info.data()) != QX_SUCCESS) return false;
    const uint8_t mix = info[kMixByte];
    if ((mix & kMixInterfaces) == 0 && (deviceInfo & memberInfo & kInterfaceBits) == 0) return false;
    const uint8_t media = record[370];
    if ((mix & kMixMedia) == 0 && media != GetPdMediaType(ctrlId, first.devHandle, true)) return false;
    if ((mix & kMixSsdInterfaces) == 0 && media == kSolidState) logSolidStateMember(ctrlId, page0, length);
    QXDebugLog("IsSpareAllowed: Check if the drive can be allowed to be a Hot Spare !!!\n");
    const uint16_t driveBlock = rd16(record, 404), volumeBlock = rd16(page0, 28);
    if (driveBlock == 4096 && volumeBlock == 4096) {
        QXDebugLog("IsSpareAllowed: Its a 4K drive and volume is 4K. Hot Spare creation allowed");
        return true;
    }
    if (driveBlock == 512 && volumeBlock == 512) {
        QXDebugLog("IsSpareAllowed: Its a 512K drive and volume is 512K. Hot Spare creation allowed");
        return true;
    }
    QXDebugLog("IsSpareAllowed: Hot Spare creation failed !!! PD sector mismatch");
    return false;
}

// Room for one more spare: under both of IOC page 6's limits, counted from the active configuration.
bool roomForSpare(uint32_t ctrlId) {
    RaidPage ioc6(kIoc6Size);
    if (!ioc6.ok()) return false;
    // IOC page 6 answers only on an integrated-RAID capable controller; elsewhere the limits are one
    // spare and no drives, which leave no room.
    uint32_t rval = GetIOCPage6(ctrlId, ioc6.slot());
    if (rval != QX_SUCCESS) {
        QXDebugLog("IsSpareAllowed: GetIOCPage6() failed. rval = %d\n", rval);
        return false;
    }
    const uint32_t maxSpares = ioc6.get()[20], maxDisks = ioc6.get()[21];
    RaidPage config(56);
    if (!config.ok()) return false;
    rval = GetRaidConfigPage(ctrlId, kActiveRaidConfig, config.slot(), 56);
    if (rval != QX_SUCCESS) {
        QXDebugLog("IsSpareAllowed: GetRaidConfigPage() failed. rval = %d\n", rval);
        return false;
    }
    const uint32_t spares = config.get()[8], disks = config.get()[9];
    return spares < maxSpares && spares + disks < maxDisks;
}

}  // namespace

bool IsSpareAllowed(uint32_t ctrlId, const uint8_t* record, uint32_t deviceInfo) {
    RaidPage ioc6(kIoc6Size);
    RaidPage page0(kVolPage0Size);
    if (!ioc6.ok() || !page0.ok()) {
        QXDebugLog("IsSpareAllowed: Memory alloc failed\n");
        return false;
    }
    uint32_t rval = GetIOCPage6(ctrlId, ioc6.slot());
    if (rval != QX_SUCCESS || ioc6.get()[22] == 0) {
        QXDebugLog("IsSpareAllowed: GetIOCPage6 failed rval %d\n", rval);
        return false;
    }
    std::vector<RaidElement> elements;
    rval = ActiveConfigElements(ctrlId, &elements);
    if (rval != QX_SUCCESS) {
        QXDebugLog("IsSpareAllowed: GetRaidConfigPage failed rval %d\n", rval);
        return false;
    }
    for (const RaidElement& e : elements) {
        if (e.type != 0) continue;
        uint32_t length = 0;
        rval = ReadPage(ctrlId, kPageRaidVolume, 0, 0, kVolumeByHandle | e.volDevHandle, page0.slot(), kVolPage0Size,
                        &length, 40);
        if (rval != QX_SUCCESS) {
            QXDebugLog("IsSpareAllowed: GetVolumePage0 failed rval %d\n", rval);
            continue;
        }
        if (!volumeTakes(ctrlId, page0.get(), length, record, deviceInfo)) continue;
        // The first volume that takes the drive decides.
        return roomForSpare(ctrlId) && !IsDiskBootable(ctrlId, rd16(record, 0));
    }
    return false;
}

}  // namespace qxir3
