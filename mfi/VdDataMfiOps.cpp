// The VD's operations (one command each), the allowed-operations tests and the in-progress tests.
#include <cstring>

#include "access/Controller.h"
#include "access/DcmdMfiDpPrvParams.h"
#include "firmware/ConfigData.h"
#include "firmware/DcmdOpcodes.h"
#include "log/DebugLog.h"
#include "mfi/MfiCommand.h"
#include "mfi/VdDataMfi.h"
#include "model/Adapter.h"
#include "model/PhysicalDevice.h"
#include "model/RaidManager.h"

namespace {

// VX_LD_RECON, the data of VX_DCMD_LD_RECON_START.
struct VX_LD_RECON {
    uint32_t ldRef;
    uint8_t reconOp;
    uint8_t newPrl;
    uint8_t numDrives;
    uint8_t percent;
    struct {
        uint16_t deviceId;
        uint16_t seqNum;
    } drives[VdDataMfi::kMaxReconDrives];
};
static_assert(sizeof(VX_LD_RECON) == 136, "the reconstruction request is 136 bytes");

}  // namespace

int32_t VdDataMfi::startVdOperations(uint32_t opcode, uint8_t value) {
    debugLog(3, "VdDataMfi::startVdOperations type=%d opcode=%lx", targetId(), static_cast<unsigned long>(opcode));
    return sendLdRefCommand(opcode, value);
}

int32_t VdDataMfi::sendLdRefCommand(uint32_t opcode, uint8_t byte4) {
    DcmdMbox mbox(ldRef(), 0, 0);
    mbox.b[4] = byte4;
    return sendDcmd(getController(), opcode, mbox, nullptr, 0);
}

#define RAV_VD_START(name, opcode, value) \
    int32_t VdDataMfi::name() { return startVdOperations(opcode, value); }
#include "mfi/VdOperations.def"
#undef RAV_VD_START

int32_t VdDataMfi::transportDg(uint8_t options) { return startVdOperations(VX_DCMD_LD_TRANSPORT_READY_SET, options); }

int32_t VdDataMfi::setConsistentState(uint8_t state) {
    DcmdMbox mbox;
    mbox.s[0] = targetId();
    mbox.b[4] = state;
    DcmdMfiDpPrvParams params(VX_DCMD_LD_CONSISTENT_STATE_SET, mbox, nullptr);
    int32_t status = getController() != nullptr ? getController()->execute(params) : -1;
    debugLog(4, "VdDataMfi::setConsistentState targetId=%d, state=%d retCode=%d", targetId(), state, status);
    return status;
}

int32_t VdDataMfi::clearVdBadBlock() {
    debugLog(3, "VdDataMfi::clearVdBadBlock type=%d opcode=%lx", targetId(),
             static_cast<unsigned long>(VX_DCMD_LD_BBM_CLEAR));
    return sendDcmd(getController(), VX_DCMD_LD_BBM_CLEAR, DcmdMbox(ldRef(), 0, 0), nullptr, 0);
}

int32_t VdDataMfi::setRemoveBlockedAccess(uint8_t all) {
    DcmdMbox mbox(ldRef(), 0, 0);
    if (all) mbox.b[0] = 0xFF;
    int32_t status = sendDcmd(getController(), VX_DCMD_LD_REMOVE_BLOCKED_ACCESS, mbox, nullptr, 0);
    debugLog(3, "VdDataMfi::setRemoveBlockedAccess targetId=%d retcode=%d", targetId(), status);
    return status;
}

int32_t VdDataMfi::startRecons(uint8_t newPrl, uint8_t reconOp, ArrayList<PhysicalDevice*>* drives, uint8_t percent) {
    debugLog(3, "VdDataMfi::startRecons ID=%dtype=%d perCentage=%d", targetId(), reconOp, percent);
    uint16_t count = drives != nullptr ? drives->getCount() : 0;
    // The request holds 32 drive entries.
    if (count > kMaxReconDrives) return -1;
    VX_LD_RECON recon;
    std::memset(&recon, 0, sizeof(recon));
    recon.ldRef = ldRef();
    recon.newPrl = newPrl;
    for (uint16_t i = 0; i < count; ++i) {
        PhysicalDevice* pd = drives->get(i);
        if (pd == nullptr) return -1;
        pd->getDeviceId(&recon.drives[i].deviceId);
        pd->getSeqNum(&recon.drives[i].seqNum);
    }
    recon.numDrives = static_cast<uint8_t>(count);
    if (reconOp == 1 || reconOp == 2)
        recon.reconOp = reconOp;
    else
        recon.percent = percent;
    return sendDcmd(getController(), VX_DCMD_LD_RECON_START, DcmdMbox(ldRef(), 0, 0), &recon, 0);
}

int32_t VdDataMfi::VdBreakMirror() {
    debugLog(3, "VdDataMfi::VdBreakMirror ID=%d ", targetId());
    return sendLdRefCommand(VX_DCMD_LD_MIRROR_BREAK, 0);
}

int32_t VdDataMfi::VdJoinMirror(uint8_t option) {
    debugLog(3, "VdDataMfi::VdJoinMirror ID=%d ", targetId());
    return sendLdRefCommand(VX_DCMD_LD_MIRROR_JOIN, option);
}

int32_t VdDataMfi::startSecureErase(uint8_t eraseType, uint8_t option, uint8_t patternA, uint8_t patternB) {
    DcmdMbox mbox(ldRef(), 0, 0);
    mbox.b[4] = eraseType;
    mbox.b[5] = patternA != 0 ? patternA : 0xAA;
    mbox.b[6] = patternB != 0 ? patternB : 0x55;
    mbox.b[7] = option;
    int32_t status = sendDcmd(getController(), VX_DCMD_LD_SECURE_ERASE_START, mbox, nullptr, 0);
    debugLog(3, "VdDataMfi::startSecureErase ID=%d retcode=%d", targetId(), status);
    return status;
}

int32_t VdDataMfi::stopSecureErase() {
    int32_t status = sendLdRefCommand(VX_DCMD_LD_SECURE_ERASE_ABORT, 0);
    debugLog(3, "VdDataMfi::stopSecureErase ID=%d retcode=%d", targetId(), status);
    return status;
}

int32_t VdDataMfi::disablePI() {
    int32_t status = sendLdRefCommand(VX_DCMD_LD_PI_DISABLE, 0);
    debugLog(3, "VdDataMfi::disablePI ID=%d retcode=%d", targetId(), status);
    return status;
}

int32_t VdDataMfi::getLdExtInfo(std::vector<uint8_t>* out) {
    RaidManager* rm = nullptr;
    Adapter* adapter = nullptr;
    if (getModel(&rm, &adapter) != 0) return -1;
    const uint32_t first = 872;
    std::vector<uint8_t> head(first, 0);
    DcmdMbox mbox(ldRef(), 0, 0);
    int32_t status = sendDcmd(getController(), VX_DCMD_LD_03110200, mbox, head.data(), 0);
    if (status != 0) return status;
    VX_CONFIG_HEADER h;
    std::memcpy(&h, head.data(), sizeof(h));
    // Sized from every count the header gives, so a walk by the counts stays inside.
    uint64_t size = sizeof(VX_CONFIG_HEADER) + static_cast<uint64_t>(h.arrayCount) * h.arraySize +
                    static_cast<uint64_t>(h.logDrvCount) * h.logDrvSize +
                    static_cast<uint64_t>(h.sparesCount) * h.sparesSize;
    if (size <= first) {
        *out = std::move(head);
        return 0;
    }
    std::vector<uint8_t> full(static_cast<size_t>(size), 0);
    status = sendDcmd(getController(), VX_DCMD_LD_03110200, mbox, full.data(), static_cast<uint32_t>(size));
    if (status != 0) return status;
    *out = std::move(full);
    return 0;
}

// ---- allowed operations ----

int32_t VdDataMfi::refreshAllowedOps(uint8_t* supported) {
    *supported = 0;
    RaidManager* rm = nullptr;
    Adapter* adapter = nullptr;
    if (getModel(&rm, &adapter) != 0) return -1;
    int32_t status = adapter->doesFWSupportAllowedOpValdation(supported);
    if (status != 0) return status;
    if (*supported != 1) return 0;
    std::memset(allowedOps, 0, sizeof(allowedOps));
    std::memset(allowedOpsExt, 0, sizeof(allowedOpsExt));
    DcmdMbox mbox;
    mbox.b[0] = static_cast<uint8_t>(targetId());
    status = sendDcmd(getController(), VX_DCMD_LD_ALLOWED_OPS_GET, mbox, allowedOps, 0);
    if (status == 0 && adapter->isSupportExtLDAllowedOps() != 0)
        status = sendDcmd(getController(), VX_DCMD_LD_ALLOWED_OPS_GET, mbox, allowedOpsExt, sizeof(allowedOpsExt));
    return status;
}

int32_t VdDataMfi::getVdAllowedOps(uint8_t* out) {
    uint8_t supported = 0;
    int32_t status = refreshAllowedOps(&supported);
    if (status != 0) return status;
    if (supported == 1) std::memcpy(out, allowedOps, sizeof(allowedOps));
    return 0;
}

namespace {

bool wordBit(const uint8_t* words, uint32_t bit) { return (words[bit / 8] >> (bit % 8)) & 1; }

}  // namespace

int32_t VdDataMfi::validBit(const char* name, uint32_t bit, bool inverted, uint8_t* valid) {
    uint8_t supported = 0;
    int32_t status = refreshAllowedOps(&supported);
    if (status != 0) {
        *valid = 0;
        return status;
    }
    if (supported == 1) {
        *valid = wordBit(allowedOps, bit) != inverted;
        debugLog(3, "VdDataMfi::%s ID=%d valid=%d", name, targetId(), *valid);
    } else {
        *valid = 1;
    }
    return 0;
}

#define RAV_VALID(name, bit, inverted) \
    int32_t VdDataMfi::name(uint8_t* valid) { return validBit(#name, bit, inverted, valid); }
RAV_VALID(isVdValidToStartInit, 0, false)
RAV_VALID(isVdValidToFullFGInit, 24, true)
RAV_VALID(isVdValidToStopInit, 1, false)
RAV_VALID(isVdValidToStartCC, 2, false)
RAV_VALID(isVdValidToStopCC, 3, false)
RAV_VALID(isVdValidToStartRecon, 4, false)
RAV_VALID(isVdValidToDelete, 5, false)
RAV_VALID(isVdValidToMakeSecure, 6, false)
RAV_VALID(isDisassociatedSSC, 25, false)
RAV_VALID(validToSuspendCCBGI, 17, false)
RAV_VALID(validToSuspendRecon, 19, false)
RAV_VALID(validToResumeCCBGI, 18, false)
RAV_VALID(validToResumeRecon, 20, false)
#undef RAV_VALID

int32_t VdDataMfi::canBeAsstdToSSC(uint8_t* valid) {
    uint8_t supported = 0;
    int32_t status = refreshAllowedOps(&supported);
    if (status != 0) {
        *valid = 0;
        return status;
    }
    *valid = wordBit(allowedOps, 14);
    debugLog(3, "VdDataMfi::canBeAsstdToSSC ID=%d valid=%d", targetId(), *valid);
    return 0;
}

int32_t VdDataMfi::allowedBit(const char* name, uint32_t bit, bool whenNotValidating) {
    uint8_t supported = 0;
    if (refreshAllowedOps(&supported) != 0) return 0;
    if (supported != 1) return whenNotValidating;
    const uint8_t* words = bit >= 32 ? allowedOpsExt + 4 : allowedOps;
    int32_t answer = wordBit(words, bit % 32);
    if (name != nullptr) debugLog(3, "VdDataMfi::%s ID=%d allowed=%d", name, targetId(), answer);
    return answer;
}

// Bits from 32 on name the extended word's byte 4.
int32_t VdDataMfi::isJoinMirrorSet() { return allowedBit("isJoinMirrorSet", 16, true); }
int32_t VdDataMfi::isBreakMirrorSet() { return allowedBit("isBreakMirrorSet", 15, true); }
int32_t VdDataMfi::isStartSecureEraseAllowed() { return allowedBit("isStartSecureEraseAllowed", 21, true); }
int32_t VdDataMfi::isStopSecureEraseAllowed() { return allowedBit("isStopSecureEraseAllowed", 22, true); }
int32_t VdDataMfi::isDisablePIAllowed() { return allowedBit("isDisablePIAllowed", 26, false); }
int32_t VdDataMfi::getAllowedOpFlagA() { return allowedBit(nullptr, 29, true); }
int32_t VdDataMfi::getAllowedOpFlagB() { return allowedBit(nullptr, 30, true); }
int32_t VdDataMfi::getAllowedOpFlagC() { return allowedBit(nullptr, 32, true); }
int32_t VdDataMfi::getAllowedOpFlagD() { return allowedBit(nullptr, 34, true); }

int32_t VdDataMfi::reservedOp63() { return 0; }

// ---- operations in progress ----

int32_t VdDataMfi::progressBit(const char* name, uint32_t bit, uint8_t* out) {
    VX_LD_PROGRESS progress;
    std::memset(&progress, 0, sizeof(progress));
    int32_t status = getVdProgress(reinterpret_cast<uint8_t*>(&progress));
    if (status != 0) return status;
    *out = ((progress.activeOps | progress.pausedOps) & bit) != 0;
    debugLog(3, "VdDataMfi::%s ID=%d prog=%d ", name, targetId(), *out);
    return 0;
}

int32_t VdDataMfi::isFGIInProgress(uint8_t* out) { return progressBit("isFGIInProgress", kLdOpFgi, out); }
int32_t VdDataMfi::isCCInProgress(uint8_t* out) { return progressBit("isCCInProgress", kLdOpCc, out); }
int32_t VdDataMfi::isBGIInProgress(uint8_t* out) { return progressBit("isBGIInProgress", kLdOpBgi, out); }
int32_t VdDataMfi::isERASEInProgress(uint8_t* out) { return progressBit("isERASEInProgress", kLdOpErase, out); }
int32_t VdDataMfi::isReconInProgress(uint8_t* out) { return progressBit("isReconInProgress", kLdOpRecon, out); }
