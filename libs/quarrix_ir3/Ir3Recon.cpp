// Online capacity expansion and consistency checks of IR3 volumes.
#include "libs/quarrix_ir3/Ir3Recon.h"

#include <cstring>
#include <vector>

#include "libs/quarrix_ir3/Ir3CtrlInfo.h"
#include "libs/quarrix_ir3/Ir3Debug.h"
#include "libs/quarrix_ir3/Ir3LogicalDrives.h"
#include "libs/quarrix_ir3/Ir3System.h"

namespace qxir3 {

namespace {

const uint8_t kActionStartFunction = 0x21, kActionStopFunction = 0x22;
const uint32_t kFunctionExpansion = 1, kFunctionConsistencyCheck = 2;
const uint32_t kFlagExpansionAllowed = 0x40, kFlagBgi = 0x00020000, kFlagExpansion = 0x00040000;
const uint32_t kOceSupported = 0x10;

// Page 0 of the active volume with this target id, and its handle.
uint32_t activePage0(uint32_t ctrlId, uint8_t target, RaidPage* page0, uint16_t* handle) {
    uint32_t rval = LdTargetIdToHandle(ctrlId, target, handle);
    if (rval != QX_SUCCESS) return rval;
    if (!page0->ok()) return QX_ERR_MEMORY_ALLOC_FAILED;
    return GetActiveRaidVolumePage0(ctrlId, *handle, page0->slot());
}

}  // namespace

uint32_t IsReconInProgress(uint32_t ctrlId, uint8_t ldTargetId) {
    RaidPage page0(kVolPage0Size);
    uint16_t handle = 0;
    if (activePage0(ctrlId, ldTargetId, &page0, &handle) != QX_SUCCESS) return 0;
    return (rd32(page0.get(), 8) & (kFlagExpansion | kFlagBgi)) != 0 ? 1 : 0;
}

uint32_t StartReconFunc(uint32_t ctrlId, uint8_t ldTargetId, uint8_t operation) {
    std::vector<uint8_t> info(kCtrlInfoSize, 0);
    uint32_t rval = GetCtrlInfoFunc(ctrlId, info.data());
    if (rval != QX_SUCCESS) return rval;
    if ((info[1507] & kOceSupported) == 0) {
        QXDebugLog("OCE is not allowed on the controller\n");
        return QX_ERR_INVALID_PARAMETER;
    }
    if (operation != 0) {
        QXDebugLog("StartRecon: operation specified is invalid %d\n", operation);
        return QX_ERR_INVALID_PARAMETER;
    }
    RaidPage page0(kVolPage0Size);
    uint16_t handle = 0;
    rval = activePage0(ctrlId, ldTargetId, &page0, &handle);
    if (rval == QX_ERR_MEMORY_ALLOC_FAILED) QXDebugLog("StartRecon: Memory alloc failed\n");
    if (rval != QX_SUCCESS) return rval;
    if ((rd32(page0.get(), 8) & kFlagExpansionAllowed) == 0) {
        QXDebugLog("IsReconAllowed returned false\n");
        return QX_ERR_INVALID_PARAMETER;
    }
    return SendRaidAction(ctrlId, kActionStartFunction, handle, 0, kFunctionExpansion);
}

uint32_t GetReconInfoFunc(uint32_t ctrlId, uint8_t ldTargetId, uint8_t* info) {
    std::memset(info, 0, kReconInfoSize);
    if (IsReconInProgress(ctrlId, ldTargetId) != 1) return kNoReconRunning;
    info[0] = ldTargetId;
    info[4] = 0;
    std::vector<uint8_t> ld(kLdInfoSize, 0);
    QxLibCmdParam packet = makeLibPacket(kLdType, 0, ctrlId, ld.data(), kLdInfoSize);
    packet.cmdParam_1b[2] = ldTargetId;
    GetLDInfo(&packet);
    info[5] = ld[32];
    return QX_SUCCESS;
}

uint32_t ConsistencyCheckFunc(uint32_t ctrlId, uint8_t ldTargetId, bool start) {
    uint16_t handle = 0;
    uint32_t rval = LdTargetIdToHandle(ctrlId, ldTargetId, &handle);
    if (rval != QX_SUCCESS) return rval;
    return SendRaidAction(ctrlId, start ? kActionStartFunction : kActionStopFunction, handle, 0,
                          kFunctionConsistencyCheck);
}

uint32_t StartRecon(QxLibCmdParam* packet) {
    const uint8_t* data = static_cast<const uint8_t*>(packetData(packet));
    if (packet->dataSize < kReconDataSize) return QX_ERR_INCORRECT_DATA_SIZE;
    return StartReconFunc(packet->ctrlId, data[0], data[4]);
}

uint32_t GetReconInfo(QxLibCmdParam* packet) {
    if (packet->dataSize < kReconInfoSize) return QX_ERR_INCORRECT_DATA_SIZE;
    return GetReconInfoFunc(packet->ctrlId, packet->cmdParam_1b[2], static_cast<uint8_t*>(packetData(packet)));
}

uint32_t StartCC(QxLibCmdParam* packet) { return ConsistencyCheckFunc(packet->ctrlId, packet->cmdParam_1b[2], true); }

uint32_t StopCC(QxLibCmdParam* packet) { return ConsistencyCheckFunc(packet->ctrlId, packet->cmdParam_1b[2], false); }

}  // namespace qxir3
