// Drive operations through RAID actions on the volumes that hold the drive.
#include "libs/quarrix_ir3/Ir3DriveChecks.h"

#include <cstring>
#include <vector>

#include "libs/quarrix_ir3/Ir3Debug.h"
#include "libs/quarrix_ir3/Ir3DeviceCache.h"
#include "libs/quarrix_ir3/Ir3Discovery.h"
#include "libs/quarrix_ir3/Ir3LogicalDrives.h"
#include "libs/quarrix_ir3/Ir3Pages.h"
#include "libs/quarrix_ir3/Ir3PdInfo.h"
#include "libs/quarrix_ir3/Ir3RaidConfig.h"
#include "libs/quarrix_ir3/Ir3System.h"

namespace qxir3 {

namespace {

const uint8_t kActionIndicator = 0x01, kActionOffline = 0x0A, kActionOnline = 0x0B;
const uint32_t kPdListSize = 6152;

// Offline or online in every volume holding the drive; the first refusal is the answer, and the
// remaining volumes are still asked.
uint32_t changeState(uint32_t ctrlId, uint16_t deviceId, uint8_t code, const char* name) {
    std::vector<uint8_t> lds(kArraysOfPdSize, 0);
    uint32_t rval = GetLDofPD(ctrlId, deviceId, lds.data());
    if (rval != QX_SUCCESS) {
        QXDebugLog("%s: GetLDofPD Failed with rval = %d\n", name, rval);
        return rval;
    }
    const uint32_t count = rd32(lds.data(), 0);
    QX_IR_PD_INFO_S pd;
    if (count == 0 || !GetPdByDeviceId(ctrlId, deviceId, &pd)) {
        QXDebugLog("%s: PD not in any LD\n", name);
        return QX_ERR_PD_NOT_IN_LD;
    }
    uint32_t first = QX_SUCCESS;
    for (uint32_t i = 0; i < count && i < kMaxLds; ++i) {
        const uint8_t target = lds[4 + i];
        uint16_t handle = 0;
        rval = LdTargetIdToHandle(ctrlId, target, &handle);
        if (rval != QX_SUCCESS) return first != QX_SUCCESS ? first : rval;
        rval = SendRaidAction(ctrlId, code, handle, pd.physDiskNum, 0);
        if (rval != QX_SUCCESS) {
            QXDebugLog("%s: RaidActionRequest failed on LD Target Id %d with rval %d", name, target, rval);
            if (first == QX_SUCCESS) first = rval;
        }
    }
    return first;
}

}  // namespace

uint32_t GetUnconfigPds(uint32_t ctrlId, uint8_t* list) {
    if (list == nullptr) {
        QXDebugLog("GetUnconfigPds: NULL data passed.");
        return QX_ERR_INCORRECT_DATA_POINTER;
    }
    std::memset(list, 0, kUnconfigListSize);
    std::vector<uint8_t> pds(kPdListSize, 0);
    uint32_t rval = GetPDListIR(ctrlId, pds.data(), kPdListSize);
    if (rval != QX_SUCCESS) return rval;
    const uint32_t n = rd32(pds.data(), 4);
    std::vector<uint8_t> record(kPdInfoSize, 0);
    uint32_t count = 0, first = QX_SUCCESS;
    for (uint32_t i = 0; i < n && 8 + kPdListEntry * (i + 1) <= kPdListSize; ++i) {
        const uint8_t* e = pds.data() + 8 + kPdListEntry * i;
        if (e[6] != 0) continue;
        const uint16_t id = rd16(e, 0);
        rval = GetPDInfoFunc(ctrlId, id, record.data());
        if (rval != QX_SUCCESS) {
            if (first == QX_SUCCESS) first = rval;
            continue;
        }
        if (rd16(record.data(), 184) == 0 && count < kMaxPds) wr16(list, 4 + 2 * count++, id);
    }
    wr32(list, 0, count);
    return first;
}

uint32_t GetUnconfigPdsCmd(QxLibCmdParam* packet) {
    uint8_t* reply = static_cast<uint8_t*>(packetData(packet));
    wr32(reply, 0, 0);
    const uint32_t ctrlId = packet->ctrlId;
    if (GetCtrl(ctrlId) == nullptr) return QX_ERR_INVALID_CTRL;
    if (IsCtrlIT(ctrlId)) return QX_SUCCESS;
    std::vector<uint8_t> lds(kLdListSize, 0);
    uint32_t rval = GetLDListFunc(ctrlId, lds.data());
    if (rval != QX_SUCCESS) return rval;
    const uint32_t volumes = rd32(lds.data(), 0);
    uint32_t word = volumes != 0 ? 0x2 : 0;
    std::vector<uint8_t> list(kUnconfigListSize, 0);
    rval = GetUnconfigPds(ctrlId, list.data());
    RaidPage ioc6(60);
    uint8_t maxVolumes = 0;
    if (ioc6.ok() && GetIOCPage6(ctrlId, ioc6.slot()) == QX_SUCCESS) maxVolumes = ioc6.get()[22];
    if (volumes < maxVolumes && rd32(list.data(), 0) > 1) word |= 0x1;
    wr32(reply, 0, word);
    return rval;
}

uint32_t MakePDOffline(uint32_t ctrlId, uint16_t deviceId) {
    return changeState(ctrlId, deviceId, kActionOffline, "MakePDOffline");
}

uint32_t MakePDOnline(uint32_t ctrlId, uint16_t deviceId) {
    return changeState(ctrlId, deviceId, kActionOnline, "MakePDOnline");
}

uint32_t MakePdOfflineCmd(QxLibCmdParam* packet) { return MakePDOffline(packet->ctrlId, rd16(packet->cmdParam_1b, 0)); }

uint32_t StartRebuild(QxLibCmdParam* packet) {
    const uint16_t deviceId = rd16(packet->cmdParam_1b, 0);
    uint32_t rval = MakePDOffline(packet->ctrlId, deviceId);
    if (rval != QX_SUCCESS) QXDebugLog("StartRebuild: MakePDOffline Failed with rval = %d", rval);
    rval = MakePDOnline(packet->ctrlId, deviceId);
    if (rval != QX_SUCCESS) QXDebugLog("StartRebuild: MakePDOnline Failed with rval = %d", rval);
    return rval;
}

uint32_t DeleteHotSpareFunc(uint32_t ctrlId, uint16_t deviceId) {
    QX_IR_PD_INFO_S pd;
    if (!GetPdByDeviceId(ctrlId, deviceId, &pd)) return QX_ERR_DEVICE_NOT_FOUND;
    uint32_t rval = DeleteHotSpare(ctrlId, pd.physDiskNum);
    if (rval != QX_SUCCESS) return rval;
    UpdateCtrlCache(ctrlId);
    return QX_SUCCESS;
}

uint32_t DeleteHotSpareCmd(QxLibCmdParam* packet) {
    return DeleteHotSpareFunc(packet->ctrlId, rd16(packet->cmdParam_1b, 0));
}

uint32_t FillPdProgressInfo(uint32_t ctrlId, uint16_t deviceId, uint8_t* progress, uint8_t* notRebuilding) {
    if (notRebuilding != nullptr) *notRebuilding = 0;
    std::vector<uint8_t> lds(kArraysOfPdSize, 0);
    uint32_t rval = GetLDofPD(ctrlId, deviceId, lds.data());
    if (rval != QX_SUCCESS || rd32(lds.data(), 0) == 0) return rval;
    const uint8_t target = lds[4];
    QX_IR_PD_INFO_S pd;
    if (!GetPdByDeviceId(ctrlId, deviceId, &pd)) return QX_ERR_DEVICE_NOT_FOUND;
    uint8_t outOfSync = 0, rebuilding = 0;
    rval = IsPdOutOfSync(ctrlId, target, pd.targetId, &outOfSync);
    if (rval != QX_SUCCESS || outOfSync == 0) return rval;
    rval = IsLdRebuildActive(ctrlId, target, &rebuilding);
    if (rval != QX_SUCCESS) return rval;
    if (rebuilding == 0) {
        if (notRebuilding != nullptr) *notRebuilding = 1;
        return QX_SUCCESS;
    }
    uint16_t handle = 0;
    rval = LdTargetIdToHandle(ctrlId, target, &handle);
    if (rval != QX_SUCCESS) return rval;
    QX_RAID_ACTION_S a;
    rval = SendRaidAction(ctrlId, kActionIndicator, handle, 0, 0, &a);
    if (rval != QX_SUCCESS) return rval;
    const uint8_t* d = a.reply + 20;
    const uint64_t total = rd64(d, 0), remaining = rd64(d, 8);
    const uint32_t flags = rd32(d, 16), elapsed = rd32(d, 20);
    wr32(progress, 0, rd32(progress, 0) | 1u);
    const double part = total == 0 || remaining > total ? 0.0 : static_cast<double>(total - remaining) / total;
    wr16(progress, 4, static_cast<uint16_t>(part * 0xFFFF));
    wr16(progress, 6, (flags & 0x80000000u) != 0 ? (elapsed > 0xFFFF ? 0xFFFF : elapsed) : 0);
    return QX_SUCCESS;
}

uint32_t GetPdProgress(QxLibCmdParam* packet) {
    return FillPdProgressInfo(packet->ctrlId, rd16(packet->cmdParam_1b, 0), static_cast<uint8_t*>(packetData(packet)),
                              nullptr);
}

}  // namespace qxir3
