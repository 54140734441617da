// Foreign volumes: found by walking every volume page, kept per controller slot until the next scan.
#include "libs/quarrix_ir3/Ir3Foreign.h"

#include <cstring>
#include <vector>

#include "libs/quarrix_ir3/Ir3Debug.h"
#include "libs/quarrix_ir3/Ir3DeviceCache.h"
#include "libs/quarrix_ir3/Ir3LogicalDrives.h"
#include "libs/quarrix_ir3/Ir3Pages.h"
#include "libs/quarrix_ir3/Ir3RaidConfig.h"
#include "libs/quarrix_ir3/Ir3System.h"

namespace qxir3 {

namespace {

const uint32_t kNextForm = 0x00000000;
const uint8_t kActionActivate = 0x11, kActionDeleteVolume = 0x03;
const uint32_t kFlagInactive = 0x4;
const uint32_t kEntrySize = 24;

struct ForeignList {
    uint32_t count;
    uint16_t handles[kMaxForeignVolumes];
};
ForeignList gKept[QX_MAX_CONTROLLERS];

// The kept handle at index; 0x800A for an unknown controller, 0x8019 for an index past the list.
uint32_t keptHandle(uint32_t ctrlId, uint32_t index, uint16_t* handle, const char* name) {
    const int slot = SlotOf(ctrlId);
    if (slot < 0 || GetCtrl(ctrlId) == nullptr) {
        QXDebugLog("%s: pCtrl is NULL, ctrlId %d\n", name, ctrlId);
        return QX_ERR_INVALID_CTRL;
    }
    const ForeignList& kept = gKept[slot];
    if (index >= kept.count) return QX_ERR_INVALID_PARAMETER;
    *handle = kept.handles[index];
    return QX_SUCCESS;
}

}  // namespace

uint32_t CheckForeignIndex(uint32_t ctrlId, uint32_t index, const char* caller) {
    uint16_t handle = 0;
    return keptHandle(ctrlId, index, &handle, caller);
}

uint32_t ScanForeignConfigFunc(uint32_t ctrlId, uint8_t* reply) {
    const int slot = SlotOf(ctrlId);
    if (slot < 0 || GetCtrl(ctrlId) == nullptr) {
        QXDebugLog("ScanForeignConfigFunc: pCtrl is NULL, ctrlId %d\n", ctrlId);
        return QX_ERR_INVALID_CTRL;
    }
    ForeignList& kept = gKept[slot];
    std::memset(&kept, 0, sizeof(kept));
    std::memset(reply, 0, kForeignListSize);
    RaidPage page0(kVolPage0Size);
    if (!page0.ok()) return QX_ERR_MEMORY_ALLOC_FAILED;
    uint32_t count = 0;
    uint32_t previous = kNoHandle;
    // Each read names the next volume; the walk ends at the first refused read, a handle that does
    // not move on, or a full list.
    for (uint32_t step = 0; step <= 0xFFFF && count < kMaxForeignVolumes; ++step) {
        if (GetNextVolumePage0(ctrlId, static_cast<uint16_t>(previous), page0.slot()) != QX_SUCCESS) break;
        const uint8_t* p = page0.get();
        const uint16_t handle = rd16(p, 4);
        if (previous != kNoHandle && handle <= previous) break;
        previous = handle;
        if ((rd32(p, 8) & kFlagInactive) != 0 && p[6] != 0 && (p[39] & 2) != 0)
            wr16(reply, 4 + kEntrySize * count++, handle);
    }
    wr32(reply, 0, count);
    for (uint32_t i = 0; i < count; ++i) kept.handles[i] = rd16(reply, 4 + kEntrySize * i);
    kept.count = count;
    return QX_SUCCESS;
}

uint32_t ReadForeignConfigFunc(uint32_t ctrlId, uint32_t index, uint16_t driveIndex, uint8_t* buffer, uint32_t size) {
    uint16_t handle = 0;
    uint32_t rval = keptHandle(ctrlId, index, &handle, "ReadForeignConfigFunc");
    if (rval != QX_SUCCESS) return rval;
    RaidPage page0(kVolPage0Size);
    if (!page0.ok()) return QX_ERR_MEMORY_ALLOC_FAILED;
    rval = GetInactiveVolumePage0(ctrlId, handle, page0.slot());
    if (rval != QX_SUCCESS) return rval;
    std::vector<QX_IR_PD_INFO_S> pds(kMaxPds);
    const uint32_t npds = CopyValidPds(ctrlId, pds.data(), kMaxPds);
    std::vector<uint8_t> array(kArrayRecordSize, 0), ld(kLdRecordSize, 0), spares;
    rval = FillArrayAndLd(ctrlId, array.data(), ld.data(), driveIndex, page0.get(), pds, npds);
    if (rval != QX_SUCCESS) return rval;
    RaidPage config(56);
    RaidPage disk(kPhysDiskPage0Size);
    if (!config.ok() || !disk.ok()) return QX_ERR_MEMORY_ALLOC_FAILED;
    uint32_t previous = 255, walked = 0;
    while (walked++ < 256) {
        uint32_t length = 0;
        rval = GetRaidConfigPage(ctrlId, kNextForm | previous, config.slot(), 56, &length);
        if (rval != QX_SUCCESS) {
            QXDebugLog("ReadForeignConfigFunc:GetRaidConfigPage returned %x\n", rval);
            break;
        }
        const uint8_t* p = config.get();
        if (length == 0 || p[44] == 0 || (previous != 255 && p[11] <= previous)) break;
        previous = p[11];
        if ((rd32(p, 12) & 1) == 0) continue;
        bool dropped = false;
        for (uint32_t e = 0; e < p[44] && 48 + 8 * (e + 1) <= length && !dropped; ++e) {
            const uint8_t* el = p + 48 + 8 * e;
            if ((rd16(el, 0) & 0xF) != 2) continue;
            if (ReadPhysDiskPage0(ctrlId, el[5], disk.slot()) != QX_SUCCESS) {
                spares.clear();
                dropped = true;
                break;
            }
            const QX_IR_PD_INFO_S* pd = FindCachedPd(pds, npds, rd16(disk.get(), 4));
            spares.resize(spares.size() + kSpareRecordSize, 0);
            wr16(&spares[spares.size() - kSpareRecordSize], 0, pd != nullptr ? pd->deviceId : kNoHandle);
            QXDebugLog("ReadConfigFunc: HSP added nHotSpareCount = %d, physdiskstate = %d",
                       static_cast<int>(spares.size() / kSpareRecordSize), disk.get()[80]);
        }
        if (dropped) break;
    }
    const uint32_t nSpares = static_cast<uint32_t>(spares.size() / kSpareRecordSize);
    const uint32_t total = kConfigHeadSize + kArrayRecordSize + kLdRecordSize + kSpareRecordSize * nSpares;
    std::vector<uint8_t> record(total, 0);
    wr32(record.data(), 0, total);
    wr16(record.data(), 4, 1);
    wr16(record.data(), 6, kArrayRecordSize);
    wr16(record.data(), 8, 1);
    wr16(record.data(), 10, kLdRecordSize);
    wr16(record.data(), 12, static_cast<uint16_t>(nSpares));
    wr16(record.data(), 14, kSpareRecordSize);
    std::memcpy(record.data() + kConfigHeadSize, array.data(), kArrayRecordSize);
    std::memcpy(record.data() + kConfigHeadSize + kArrayRecordSize, ld.data(), kLdRecordSize);
    if (nSpares != 0)
        std::memcpy(record.data() + kConfigHeadSize + kArrayRecordSize + kLdRecordSize, spares.data(), spares.size());
    std::memcpy(buffer, record.data(), size < total ? (size < kConfigHeadSize ? size : kConfigHeadSize) : total);
    return rval;
}

uint32_t ImportForeignConfig(uint32_t ctrlId, uint32_t index) {
    uint16_t handle = 0;
    uint32_t rval = keptHandle(ctrlId, index, &handle, "ImportForeignConfig");
    if (rval != QX_SUCCESS) return rval;
    RaidPage page0(kVolPage0Size);
    if (!page0.ok()) return QX_ERR_MEMORY_ALLOC_FAILED;
    rval = GetInactiveVolumePage0(ctrlId, handle, page0.slot());
    if (rval != QX_SUCCESS) return rval;
    rval = SendRaidAction(ctrlId, kActionActivate, handle, 0, 0);
    if (rval != QX_SUCCESS) return rval;
    rval = UpdateCtrlCache(ctrlId);
    if (rval != QX_SUCCESS) QXDebugLog("ImportForeignConfig: UpdateCtrlCache failed. rval %x\n", rval);
    return QX_SUCCESS;
}

uint32_t ClearForeignConfigFunc(uint32_t ctrlId, uint32_t index) {
    uint16_t handle = 0;
    uint32_t rval = keptHandle(ctrlId, index, &handle, "ClearForeignConfigFunc");
    if (rval != QX_SUCCESS) return rval;
    RaidPage page0(kVolPage0Size);
    if (!page0.ok()) return QX_ERR_MEMORY_ALLOC_FAILED;
    rval = GetInactiveVolumePage0(ctrlId, handle, page0.slot());
    if (rval != QX_SUCCESS) return rval;
    return SendRaidAction(ctrlId, kActionDeleteVolume, handle, 0, 1);
}

uint32_t ScanForeignConfig(QxLibCmdParam* packet) {
    return ScanForeignConfigFunc(packet->ctrlId, static_cast<uint8_t*>(packetData(packet)));
}

uint32_t ReadForeignConfig(QxLibCmdParam* packet) {
    uint8_t* data = static_cast<uint8_t*>(packetData(packet));
    std::memset(data, 0, packet->dataSize);
    return ReadForeignConfigFunc(packet->ctrlId, packet->cmdParam_1b[0], 0, data, packet->dataSize);
}

uint32_t ImportForeignConfigCmd(QxLibCmdParam* packet) {
    return ImportForeignConfig(packet->ctrlId, packet->cmdParam_1b[0]);
}

uint32_t ClearForeignConfig(QxLibCmdParam* packet) {
    return ClearForeignConfigFunc(packet->ctrlId, packet->cmdParam_1b[0]);
}

}  // namespace qxir3
