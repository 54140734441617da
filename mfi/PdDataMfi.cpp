// The drive data object: the record caches, getters over the drive-info record, state changes,
// hot spares, drive operations and the allowed-operation tests.
#include "mfi/PdDataMfi.h"

#include <time.h>

#include <cerrno>
#include <cstring>

#include "access/Controller.h"
#include "access/DcmdMfiDpParams.h"
#include "access/SolError.h"
#include "access/SystemVmware.h"
#include "firmware/DcmdOpcodes.h"
#include "firmware/FwStatus.h"
#include "log/DebugLog.h"
#include "log/DebugLogger.h"
#include "mfi/PdIdMfi.h"
#include "model/Adapter.h"
#include "model/Array.h"
#include "model/PhysicalDevice.h"
#include "model/RaidManager.h"

namespace {

const uint16_t kMissingDeviceId = 0xFFFF;

// "power state update operation in progress", and another one in progress.
const int32_t kPowerStateBusy = 85;
const int32_t kPowerStateOtherBusy = 86;

void putU16(uint8_t* at, uint16_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
}

void putU32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

template <typename T>
int32_t store(T* out, T value) {
    if (out != nullptr) *out = value;
    return 0;
}

}  // namespace

void PdDataMfi::waitNs(uint64_t ns) {
    if (ns == 0) return;
    // A platform sleep in whole seconds, rounded up: the simulated host keeps its own clock for it.
    SystemVmware::getInstance()->sleepSeconds(static_cast<unsigned>((ns + 999999999ull) / 1000000000ull));
}

PdDataMfi::PdDataMfi(Controller* controller, PdIdMfi* id, const RetryWaits& waits)
    : PdData(controller, id), pdId(id), waits(waits) {}

PdDataMfi::~PdDataMfi() {}

uint16_t PdDataMfi::logId() const { return pdId != nullptr ? pdId->getDeviceId() : 0xFFFF; }

int32_t PdDataMfi::send(uint32_t opcode, const uint8_t* mbox12, void* data, uint32_t size, bool askAgainIfBusy) {
    Controller* controller = getController();
    if (controller == nullptr) return -1;
    DcmdMbox mbox;
    if (mbox12 != nullptr) std::memcpy(mbox.b, mbox12, sizeof(mbox.b));
    DcmdMfiDpParams params(opcode, mbox, data, size);
    params.setAskAgainIfBusy(askAgainIfBusy);
    return controller->execute(params);
}

// ---- record fetches ----

int32_t PdDataMfi::getVxPdInfo(bool askAgainIfBusy) {
    if (info) return 0;
    if (pdId == nullptr) return -1;
    // A missing array member has no device: the firmware has no record to give.
    if (pdId->getDeviceId() == kMissingDeviceId) return fetchStatus = VX_STAT_DEVICE_NOT_FOUND;
    std::unique_ptr<_VX_PD_INFO> record(new _VX_PD_INFO);
    std::memset(record.get(), 0, sizeof(*record));
    uint8_t mbox[12] = {};
    putU16(mbox, pdId->getDeviceId());
    int32_t status = send(VX_DCMD_PD_GET_INFO, mbox, record.get(), sizeof(*record), askAgainIfBusy);
    debugLog(4, "Drive deviceID=%d (PdDataMfi::getVxPdInfo) retCode=%d", pdId->getDeviceId(), status);
    if (status == 0) info = std::move(record);
    fetchStatus = status;
    return status;
}

int32_t PdDataMfi::getVxPdDFFInfo() {
    if (dff) return 0;
    if (pdId == nullptr) return -1;
    std::unique_ptr<uint8_t[]> record(new uint8_t[kDffSize]());
    uint8_t mbox[12] = {};
    putU16(mbox, pdId->getDeviceId());
    int32_t status = send(VX_DCMD_PD_GET_SMART_INFO, mbox, record.get(), kDffSize);
    debugLog(4, "Drive deviceID=%d (PdDataMfi::getVxPdDFFInfo) calling VX_DCMD_PD_GET_SMART_INFO returned with=%d",
             pdId->getDeviceId(), status);
    if (status == 0) dff = std::move(record);
    return status;
}

int32_t PdDataMfi::getVxPdSmartCarrierInfo() {
    if (smartCarrier) return 0;
    if (pdId == nullptr) return -1;
    std::unique_ptr<uint8_t[]> record(new uint8_t[kSmartCarrierSize]());
    uint8_t mbox[12] = {};
    putU16(mbox, pdId->getDeviceId());
    int32_t status = send(VX_DCMD_PD_SMART_CARRIER_INFO_GET, mbox, record.get(), kSmartCarrierSize);
    if (status == 0) smartCarrier = std::move(record);
    return status;
}

int32_t PdDataMfi::getListedFwState(uint16_t* out) {
    if (listedBusy) return VX_STAT_BUSY;
    const int32_t status = getVxPdInfo(true);
    if (status == VX_STAT_BUSY) listedBusy = true;
    return status != 0 ? status : getFwState(out);
}

int32_t PdDataMfi::getDffInfo(const uint8_t** out) {
    int32_t status = getVxPdDFFInfo();
    if (status == 0) *out = dff.get();
    return status;
}

// ---- getters over the record ----

// The line of a getter: `value` is its text after the name, a format of one number.
#define PD_LINE(name, value) "Drive deviceID=%d (PdDataMfi::" #name ")" value

#define PD_GETTER_LINE(name, type, expr, value)                    \
    int32_t PdDataMfi::name(type* out) {                           \
        int32_t status = getVxPdInfo();                            \
        if (status != 0) return status;                            \
        type v = static_cast<type>(expr);                          \
        debugLog(4, PD_LINE(name, value), info->deviceId, (int)v); \
        return store(out, v);                                      \
    }
#define PD_GETTER(name, type, expr) PD_GETTER_LINE(name, type, expr, " value=%d")

#define PD_ANSWER_LINE(name, expr, value)                     \
    int32_t PdDataMfi::name() {                               \
        if (getVxPdInfo() != 0) return 0;                     \
        int32_t v = (expr) ? 1 : 0;                           \
        debugLog(4, PD_LINE(name, value), info->deviceId, v); \
        return v;                                             \
    }
#define PD_ANSWER(name, expr) PD_ANSWER_LINE(name, expr, " value=%d")

PD_GETTER(getEnclIndex, uint8_t, info->enclIndex)
PD_GETTER(getEnclDeviceId, uint16_t, info->enclDeviceId)
PD_GETTER(getSlotNumber, uint8_t, info->slotNumber)
PD_GETTER(getSeqNum, uint16_t, info->seqNum)
PD_GETTER(getMediaErrorCount, uint32_t, info->mediaErrCount)
PD_GETTER(getOtherErrorCount, uint32_t, info->otherErrCount)
PD_GETTER(getPredFailCount, uint32_t, info->predFailCount)
PD_GETTER(getLastPredFailEventSeqnum, uint32_t, info->lastPredFailEventSeqNum)
PD_GETTER(getRawSize, uint64_t, info->rawSize)
PD_GETTER(getNonCoercedSize, uint64_t, info->nonCoercedSize)
PD_GETTER(getCoercedSize, uint64_t, info->coercedSize)
PD_GETTER(getFwState, uint16_t, info->fwState)
PD_GETTER(getDeviceType, uint8_t, info->scsiDevType)
PD_GETTER(getDeviceInterface, uint8_t, info->interfaceType >> 4)
PD_GETTER(getPhyDeviceType, uint8_t, info->mediaType)
PD_GETTER(getBlockSize, uint16_t, info->blockSize == 0 ? 512 : info->blockSize)
PD_GETTER(getEmulatedBlockSize, uint16_t, info->blockExponent)
PD_GETTER(getPdSpeed, uint8_t, info->deviceSpeed)
PD_GETTER(getPdLinkSpeed, uint8_t, info->linkSpeed)
PD_GETTER(getPdCertfiedStatus, uint8_t, info->notCertified)
PD_GETTER(getPdSuppordedStatus, uint8_t, info->notSupported)
PD_GETTER(getBoxNumber, uint16_t, info->boxNumber)
PD_GETTER(getPdRef, uint32_t, info->deviceId | (static_cast<uint32_t>(info->seqNum) << 16))
PD_GETTER(getPDPowerState, uint16_t, info->powerState)
PD_GETTER(getPDfdeState, uint16_t, info->securityFlags & 0x0001)
PD_GETTER(getPDSecuredState, uint16_t, (info->securityFlags & 0x0004) != 0)
PD_GETTER(isSatBridgeExists, uint8_t, info->bridgePresent != 0)
PD_GETTER(isLockedByEKM, uint8_t, (info->securityFlags & 0x0020) != 0)
PD_GETTER(isPDPIEligibile, uint16_t, (info->piFlags & 0x10) != 0)
PD_GETTER(getPDPIType, uint16_t, info->piFlags & 0x07)
PD_GETTER(getPdTemperatureValue, uint8_t, info->temperature)
PD_GETTER(getDeviceInterfaceType, uint8_t, info->deviceInterfaceType)
PD_GETTER_LINE(isPdValidToMakeGHS, uint8_t, (info->eligibilityFlags & 0x20) != 0, " value=%d ")
PD_GETTER_LINE(isPdEpd, uint32_t, (info->epdFlags & 0x80) != 0, "  value=%d ")
PD_GETTER(doesPdContainFrnCfg, uint8_t, (info->driveTypeFlags & kPdTypeForeign) != 0)
PD_GETTER(isCopyBackAllowedToStart, uint8_t, (info->copybackFlags & 0x40) != 0)
PD_GETTER(isCopyBackAllowedToStop, uint8_t, (info->copybackFlags & 0x80) != 0)
PD_GETTER(isPdReprovisionAllowed, uint8_t, (info->operationFlags & 0x02) != 0)
PD_GETTER(isMakesystemAllowed, uint8_t, (info->operationFlags & 0x04) != 0)
PD_GETTER(isenableSecurityOnJBODAllowed, uint8_t, (info->removalFlags & 0x10) != 0)
PD_GETTER(isRebuildSuspendAllowed, uint8_t, (info->operationFlags & 0x10) != 0)
PD_GETTER(isRebuildResumeAllowed, uint8_t, (info->operationFlags & 0x20) != 0)
PD_GETTER(isCopyBackSuspendAllowed, uint8_t, (info->operationFlags & 0x40) != 0)
PD_GETTER(isCopyBackResumeAllowed, uint8_t, (info->operationFlags & 0x80) != 0)

PD_ANSWER(isPdWidePortCapable, info->pathFlags & 0x80)
PD_ANSWER(isForeign, info->driveTypeFlags& kPdTypeForeign)
PD_ANSWER(isCommissionedSpare, info->piFlags & 0x80)
PD_ANSWER(isEmergencySpare, info->epdFlags & 0x01)
PD_ANSWER(isPartOfVD, info->driveTypeFlags& kPdTypeVdMember)
PD_ANSWER_LINE(isGlobalHSP, info->driveTypeFlags& kPdTypeGlobalSpare, " value=%d ")
PD_ANSWER_LINE(isDedicatedHSP, info->driveTypeFlags& kPdTypeDedicatedSpare, " value=%d ")

#undef PD_GETTER
#undef PD_GETTER_LINE
#undef PD_ANSWER
#undef PD_ANSWER_LINE

// The record, once fetched, stays: the two reads answer and log the same at every call.
int32_t PdDataMfi::getEnclSlot(uint16_t* encl, uint8_t* slot) {
    const int level = 4;
    if (info && DebugLogger::getDebugLevel() >= level && enclSlotLines.count() == 0) {
        enclSlotLines.reserve(2, 128);
        if (!enclSlotLines.add(PD_LINE(getEnclDeviceId, " value=%d"), info->deviceId, (int)info->enclDeviceId) ||
            !enclSlotLines.add(PD_LINE(getSlotNumber, " value=%d"), info->deviceId, (int)info->slotNumber))
            enclSlotLines = KeptLogLines();
    }
    if (!info || (DebugLogger::getDebugLevel() >= level && enclSlotLines.count() != 2))
        return PdData::getEnclSlot(encl, slot);
    enclSlotLines.write(level, 0, 2);
    store(encl, info->enclDeviceId);
    return store(slot, info->slotNumber);
}

#undef PD_LINE

// The id carries the device id the drive list gave: no fetch is needed for it.
int32_t PdDataMfi::getDeviceId(uint16_t* out) {
    if (pdId != nullptr) return store(out, pdId->getDeviceId());
    int32_t status = getVxPdInfo();
    if (status != 0) return status;
    return store(out, info->deviceId);
}

int32_t PdDataMfi::getWidePortCapable(uint8_t* out) {
    int32_t status = getVxPdInfo();
    debugLog(4, "Drive deviceID=%d (PdDataMfi::getWidePortCapable) status=%d", logId(), status);
    if (status != 0) return status;
    return store(out, static_cast<uint8_t>((info->pathFlags & 0x80) != 0));
}

int32_t PdDataMfi::isLockedByForeignKey(uint8_t* out) {
    if (getVxPdInfo() != 0) return store(out, static_cast<uint8_t>(1));
    return store(out, static_cast<uint8_t>((info->securityFlags & 0x0010) != 0));
}

int32_t PdDataMfi::isLocked(uint8_t* out) {
    if (getVxPdInfo() != 0) return store(out, static_cast<uint8_t>(1));
    return store(out, static_cast<uint8_t>((info->securityFlags & 0x0008) != 0));
}

int32_t PdDataMfi::isPdServiceable(uint8_t* out) {
    int32_t status = getVxPdDFFInfo();
    if (status != 0) return status;
    return store(out, static_cast<uint8_t>((dff[16] & 0x04) != 0));
}

int32_t PdDataMfi::isPDprepareforRemoval() {
    int32_t status = getVxPdInfo();
    if (status != 0) return status;
    return (info->removalFlags & 0x08) != 0 ? 1 : 0;
}

int32_t PdDataMfi::isPDdisabledForRemoval() {
    int32_t status = getVxPdInfo();
    if (status != 0) return status;
    return info->disabledForRemoval;
}

int32_t PdDataMfi::getPathInfoSasAddr(uint8_t* out) {
    int32_t status = getVxPdInfo();
    if (status != 0) return status;
    if (out != nullptr) std::memcpy(out, info->sasAddr, sizeof(info->sasAddr));
    return 0;
}

int32_t PdDataMfi::getInquiryData(uint8_t* out) {
    int32_t status = getVxPdInfo();
    if (status != 0) return status;
    if (out != nullptr) std::memcpy(out, info->inquiry, sizeof(info->inquiry));
    return 0;
}

int32_t PdDataMfi::getPDConnectorIndexes(uint8_t* out) {
    int32_t status = getVxPdInfo();
    if (status != 0) return status;
    debugLog(4, "Drive deviceID=%d (PdDataMfi::getPDConnectorIndexes) indexes=%d, %d", info->deviceId,
             info->connectorIndex[0], info->connectorIndex[1]);
    if (out != nullptr) std::memcpy(out, info->connectorIndex, 2);
    return 0;
}

int32_t PdDataMfi::getPDInfo(uint8_t* out) {
    int32_t status = getVxPdInfo();
    if (status != 0) return status;
    if (out != nullptr) std::memcpy(out, info.get(), sizeof(*info));
    return 0;
}

int32_t PdDataMfi::getPDVendorName(uint8_t* out) {
    int32_t status = getVxPdInfo();
    if (status != 0) return status;
    if (out == nullptr) return -1;
    std::memcpy(out, info->inquiry + 8, 8);
    out[8] = 0;
    debugLog(4, "Drive deviceID=%d (PdDataMfi::getPDVendorName) vendName=%s ", info->deviceId,
             reinterpret_cast<char*>(out));
    return 0;
}

int32_t PdDataMfi::isPdMissing(uint8_t* out) {
    int32_t status = getVxPdInfo();
    uint8_t missing = status != 0 ? 1 : 0;
    if (status == VX_STAT_DEVICE_NOT_FOUND) reportSolError(0);
    debugLog(4, "Drive deviceID=%d (PdDataMfi::isPdMissing) value=%d", logId(), missing);
    return store(out, missing);
}

int32_t PdDataMfi::doesItNdAttn(uint8_t* out) {
    int32_t status = getVxPdInfo();
    if (status != 0) return status;
    uint16_t s = info->fwState;
    bool attention = (info->driveTypeFlags & kPdTypeForeign) != 0 || s == kPdUnconfiguredBad || s == kPdSanitizing ||
                     s == kPdOffline || s == kPdFailed || s == kPdRebuild || s == kPdCopyback;
    return store(out, static_cast<uint8_t>(attention));
}

int32_t PdDataMfi::isConfigurable(uint8_t* out) {
    int32_t status = getVxPdInfo();
    if (status != 0) return status;
    uint8_t flags = info->driveTypeFlags;
    bool free = info->notSupported == 0 && info->fwState == kPdUnconfiguredGood &&
                (flags & (kPdTypeVdMember | kPdTypeGlobalSpare | kPdTypeDedicatedSpare | kPdTypeForeign)) == 0;
    uint8_t answer = free && info->scsiDevType == 0 ? 1 : 0;
    if (answer)
        debugLog(4, "Drive is configurable deviceID=%d (PdDataMfi::isConfigurable)", info->deviceId);
    else if (free)
        debugLog(4, "Drive is not configurable deviceID=%d as its a non disk type (PdDataMfi::isConfigurable)",
                 info->deviceId);
    else
        debugLog(4, "Drive is not configurable deviceID=%d (PdDataMfi::isConfigurable)", info->deviceId);
    return store(out, answer);
}

// ---- foreign state ----

int32_t PdDataMfi::setFrnFwState(uint16_t state) {
    frnFwState = state;
    debugLog(4, "Drive deviceID=%d (PdDataMfi::setFrnFwState) frnFwState=%d", logId(), state);
    return 0;
}

int32_t PdDataMfi::getFrnFwState(uint16_t* out) { return store(out, frnFwState); }
int32_t PdDataMfi::getFrnPdFlag() { return frnPdFlag; }
void PdDataMfi::setFrnPdFlag(uint8_t flag) {
    (void)flag;
    frnPdFlag = 1;
}

int32_t PdDataMfi::isForeignSupported() {
    bool notSupported = (allowedOps & (1u << 13)) != 0;
    debugLog(4, "Drive deviceID=%d (PdDataMfi::isForeignSupported) value=%d", logId(), notSupported ? 1 : 0);
    return isForeign() != 0 && !notSupported ? 1 : 0;
}

// ---- model look-ups ----

int32_t PdDataMfi::getModel(RaidManager** rm, Adapter** adapter) {
    RaidManager* model = RaidManager::getInstance(getController());
    if (model == nullptr) return -1;
    if (rm != nullptr) *rm = model;
    if (adapter == nullptr) return 0;
    Adapter* a = nullptr;
    int32_t status = model->getAdapter(&a);
    if (status != 0) return status;
    if (a == nullptr) return -1;
    *adapter = a;
    return 0;
}

int32_t PdDataMfi::getCpyBkPartnerPD(PhysicalDevice** out) {
    int32_t status = getVxPdInfo();
    if (status != 0) return status;
    RaidManager* rm = nullptr;
    if (getModel(&rm, nullptr) != 0) return -1;
    debugLog(4, "Drive deviceID=%d (PdDataMfi::getCpyBkPartnerPD) partner=%d", info->deviceId, info->copybackPartnerId);
    if (info->copybackPartnerId == 0xFFFF) return -1;
    PhysicalDevice* partner = rm->getPd(info->copybackPartnerId);
    if (partner == nullptr) return -1;
    return store(out, partner);
}

int32_t PdDataMfi::getEnclPartnerDevId(uint16_t* out) {
    Adapter* adapter = nullptr;
    if (getModel(nullptr, &adapter) != 0) return -1;
    uint8_t supported = 0;
    if (adapter->isEnclPartnerDevIdSupported(&supported) != 0 || supported != 1) return -1;
    int32_t status = getVxPdInfo();
    if (status != 0) return status;
    debugLog(4, "Drive deviceID=%d (PdDataMfi::getEnclPartnerDevId) enclPartnerDevID=%d PartnerDevIdsupported=%d",
             info->deviceId, info->enclPartnerDeviceId, supported);
    return store(out, info->enclPartnerDeviceId);
}

int32_t PdDataMfi::getKeyID(uint8_t* out) {
    uint16_t deviceId = 0;
    int32_t status = getDeviceId(&deviceId);
    if (status != 0) return status;
    uint8_t buffer[257] = {};
    uint8_t mbox[12] = {};
    putU16(mbox, deviceId);
    status = send(VX_DCMD_CTRL_LOCK_KEY_KEYID_GET, mbox, buffer, 256);
    debugLog(4, "Drive deviceID=%d (PdDataMfi::getKeyID) calling VX_DCMD_CTRL_LOCK_KEY_KEYID_GET returned with=%d",
             deviceId, status);
    if (status == 0 && out != nullptr) std::memcpy(out, buffer, std::strlen(reinterpret_cast<char*>(buffer)) + 1);
    return status;
}

// ---- state change ----

int32_t PdDataMfi::setState(uint8_t state) {
    int32_t status = getVxPdInfo();
    if (status != 0) return status;
    if (info->fwState == state) return -1;
    uint8_t mbox[12] = {};
    putU32(mbox, info->deviceId | (static_cast<uint32_t>(info->seqNum) << 16));
    putU32(mbox + 4, state);
    status = send(VX_DCMD_PD_STATE_SET, mbox, nullptr, 0);
    debugLog(4, "Drive deviceID=%d (PdDataMfi::setState) reqState=%d retCode=%d", info->deviceId, state, status);
    if (status != 0) return status;
    info->fwState = state;
    return 0;
}

// ---- commands naming the drive by its reference ----

int32_t PdDataMfi::refCommand(uint32_t opcode, const char* what, int level) {
    int32_t status = getVxPdInfo();
    if (status != 0) return status;
    debugLog(level, "Drive deviceID=%d (PdDataMfi::%s) ", info->deviceId, what);
    uint8_t mbox[12] = {};
    putU32(mbox, info->deviceId | (static_cast<uint32_t>(info->seqNum) << 16));
    return send(opcode, mbox, nullptr, 0);
}

int32_t PdDataMfi::startRebuild() { return refCommand(VX_DCMD_PD_REBUILD_START, "startRebuild", 4); }
int32_t PdDataMfi::abortRebuild() { return refCommand(VX_DCMD_PD_REBUILD_ABORT, "abortRebuild", 4); }
int32_t PdDataMfi::startClear() { return refCommand(VX_DCMD_PD_CLEAR_START, "startClear", 4); }
int32_t PdDataMfi::abortClear() { return refCommand(VX_DCMD_PD_CLEAR_ABORT, "abortClear", 4); }
int32_t PdDataMfi::markMissing() { return refCommand(VX_DCMD_PD_MISSING_MARK, "markMissing", 3); }
int32_t PdDataMfi::prepareForRemoval() { return refCommand(VX_DCMD_PD_REMOVAL_PREPARE, "prepareForRemoval", 3); }
int32_t PdDataMfi::undoPrepareForRemoval() { return refCommand(VX_DCMD_PD_REMOVAL_UNDO, "undoPrepareForRemoval", 3); }
int32_t PdDataMfi::abortCopyBack() { return refCommand(VX_DCMD_PD_COPYBACK_ABORT, "abortCopyBack", 4); }
int32_t PdDataMfi::setJBODSecure(uint8_t) { return refCommand(VX_DCMD_PD_SECURE_JBOD, "setJBODSecure", 4); }
int32_t PdDataMfi::pdReprovision() { return refCommand(VX_DCMD_PD_REPROVISION, "pdReprovision", 4); }
int32_t PdDataMfi::removeHsp() { return refCommand(VX_DCMD_CFG_REMOVE_SPARE, "removeHsp", 4); }
int32_t PdDataMfi::RecoverLocked() { return refCommand(VX_DCMD_PD_RECOVER_LOCKED, "RecoverLocked", 4); }
int32_t PdDataMfi::makeDriveAsEPD() { return refCommand(VX_DCMD_CFG_MAKE_EPD, "makeDriveAsEPD", 4); }
int32_t PdDataMfi::stopSecureErase() { return refCommand(VX_DCMD_PD_SECURE_ERASE_ABORT, "stopSecureErase", 4); }

int32_t PdDataMfi::sendPdRefCommand() {
    if (getVxPdInfo() != 0) return 0;
    return refCommand(VX_DCMD_PD_02020400, "sendPdRefCommand", 4);
}

int32_t PdDataMfi::startLocate(uint16_t value) {
    int32_t status = getVxPdInfo();
    if (status != 0) return status;
    uint8_t mbox[12] = {};
    putU16(mbox, info->deviceId);
    putU16(mbox + 2, value);
    return send(VX_DCMD_PD_LOCATE_START, mbox, nullptr, 0);
}

int32_t PdDataMfi::stopLocate() {
    int32_t status = getVxPdInfo();
    if (status != 0) return status;
    uint8_t mbox[12] = {};
    putU16(mbox, info->deviceId);
    return send(VX_DCMD_PD_LOCATE_STOP, mbox, nullptr, 0);
}

int32_t PdDataMfi::startCopyBack(PhysicalDevice* other) {
    int32_t status = getVxPdInfo();
    if (status != 0) return status;
    if (other == nullptr) return -1;
    uint32_t otherRef = 0;
    status = other->getPdRef(&otherRef);
    debugLog(4, "Drive deviceID=%d (PdDataMfi::startCopyBack) ret=%d", info->deviceId, status);
    if (status != 0) return status;
    uint8_t mbox[12] = {};
    putU32(mbox, otherRef);
    putU32(mbox + 4, info->deviceId | (static_cast<uint32_t>(info->seqNum) << 16));
    status = send(VX_DCMD_PD_COPYBACK_START, mbox, nullptr, 0);
    debugLog(4, "Drive deviceID=%d (PdDataMfi::startCopyBack) DCMD=VX_DCMD_PD_COPYBACK_START return with=%d",
             info->deviceId, status);
    return status;
}

int32_t PdDataMfi::suspendResume(uint32_t opcode, uint8_t resume, const char* what) {
    uint32_t ref = 0;
    int32_t status = getPdRef(&ref);
    debugLog(4, "Drive deviceID=%d (PdDataMfi::%s) ret=%d", logId(), what, status);
    if (status != 0) return status;
    uint8_t mbox[12] = {};
    putU32(mbox, ref);
    mbox[4] = resume;
    return send(opcode, mbox, nullptr, 0);
}

int32_t PdDataMfi::suspendRebuild() { return suspendResume(VX_DCMD_PD_REBUILD_SUSPEND_RESUME, 0, "suspendRebuild"); }
int32_t PdDataMfi::resumeRebuild() { return suspendResume(VX_DCMD_PD_REBUILD_SUSPEND_RESUME, 1, "resumeRebuild"); }
int32_t PdDataMfi::suspendCopyBack() { return suspendResume(VX_DCMD_PD_COPYBACK_SUSPEND_RESUME, 0, "suspendCopyBack"); }
int32_t PdDataMfi::resumeCopyBack() { return suspendResume(VX_DCMD_PD_COPYBACK_SUSPEND_RESUME, 1, "resumeCopyBack"); }

int32_t PdDataMfi::replaceMissingDrive(uint16_t arrayNumber, uint8_t row) {
    int32_t status = getVxPdInfo();
    if (status != 0) return status;
    uint8_t mbox[12] = {};
    putU32(mbox, info->deviceId | (static_cast<uint32_t>(info->seqNum) << 16));
    putU16(mbox + 4, arrayNumber);
    mbox[6] = row;
    status = send(VX_DCMD_PD_MISSING_REPLACE, mbox, nullptr, 0);
    debugLog(4, "Drive deviceID=%d (PdDataMfi::replaceMissingDrive) DCMD VX_DCMD_PD_MISSING_REPLACE retCode=%d",
             info->deviceId, status);
    return status;
}

int32_t PdDataMfi::startSecureErase(uint8_t type, uint8_t patternA, uint8_t patternB) {
    int32_t status = getVxPdInfo();
    if (status != 0) return status;
    uint8_t mbox[12] = {};
    putU32(mbox, info->deviceId | (static_cast<uint32_t>(info->seqNum) << 16));
    mbox[4] = type;
    mbox[5] = patternA != 0 ? patternA : 0xAA;
    mbox[6] = patternB != 0 ? patternB : 0x55;
    status = send(VX_DCMD_PD_SECURE_ERASE_START, mbox, nullptr, 0);
    debugLog(4, "Drive deviceID=%d (PdDataMfi::startSecureErase) start erase VX_DCMD_PD_SECURE_ERASE_START retCode=%d",
             info->deviceId, status);
    return status;
}

int32_t PdDataMfi::startSanitize(uint8_t type, uint8_t ause) {
    int32_t status = getVxPdInfo();
    if (status != 0) return status;
    uint8_t mbox[12] = {};
    putU32(mbox, info->deviceId | (static_cast<uint32_t>(info->seqNum) << 16));
    mbox[4] = type;
    mbox[7] = ause != 0 ? 1 : 0;
    return send(VX_DCMD_PD_SECURE_ERASE_START, mbox, nullptr, 0);
}

int32_t PdDataMfi::getProgress(uint8_t* record) {
    debugLog(3, "Drive deviceID=%d (PdDataMfi::getProgress) ", logId());
    if (record == nullptr || pdId == nullptr) return -1;
    std::memset(record, 0, kProgressSize);
    uint8_t buffer[kProgressSize] = {};
    uint8_t mbox[12] = {};
    putU16(mbox, pdId->getDeviceId());
    int32_t status = send(VX_DCMD_PD_GET_PROGRESS, mbox, buffer, sizeof(buffer));
    if (status == 0) std::memcpy(record, buffer, sizeof(buffer));
    return status;
}

// ---- hot spares ----

int32_t PdDataMfi::makeSpare(ArrayList<Array*>* arrays, uint8_t revertible, uint8_t enclAffinity) {
    // The record holds 16 array references: a longer list is refused before anything is sent.
    if (arrays != nullptr && arrays->getCount() > kMaxSpareArrays) return -1;
    Adapter* adapter = nullptr;
    int32_t status = getModel(nullptr, &adapter);
    if (status != 0) return status;
    uint16_t revertibleEnabled = 0;
    status = adapter->getRevertibleHotSparesState(&revertibleEnabled);
    if (status != 0) return status;
    status = getVxPdInfo();
    if (status != 0) return status;
    uint8_t record[kSpareRecordSize] = {};
    putU16(record, info->deviceId);
    putU16(record + 2, info->seqNum);
    uint8_t flags = 0;
    if (arrays != nullptr) flags |= 0x01;
    if (revertibleEnabled != 0) flags |= static_cast<uint8_t>((revertible & 1) << 1);
    flags |= static_cast<uint8_t>((enclAffinity & 1) << 2);
    record[4] = flags;
    if (arrays != nullptr) {
        record[7] = static_cast<uint8_t>(arrays->getCount());
        for (uint16_t i = 0; i < arrays->getCount(); ++i) {
            uint16_t ref = 0;
            status = arrays->get(i)->getArrayRef(&ref);
            if (status != 0) return status;
            putU16(record + 8 + 2 * i, ref);
        }
    }
    debugLog(4, "Making HSP on drive deviceID=%d (PdDataMfi::makeSpare) with isRevertible=%d, isEnclAffinity=%d",
             info->deviceId, revertible, enclAffinity);
    return send(VX_DCMD_CFG_MAKE_SPARE, nullptr, record, sizeof(record));
}

// ---- allowed operations ----

int32_t PdDataMfi::allowedBit(uint32_t bit, uint8_t* out, const char* what) {
    uint8_t supported = 0;
    int32_t status = doesFWSupportPdValidation(&supported);
    if (status != 0) return status;
    uint8_t answer = supported == 1 ? static_cast<uint8_t>((allowedOps >> bit) & 1) : 1;
    debugLog(4, "Drive deviceID=%d (PdDataMfi::%s) valid=%d", logId(), what, answer);
    return store(out, answer);
}

int32_t PdDataMfi::doesFWSupportPdValidation(uint8_t* supported) {
    Adapter* adapter = nullptr;
    if (getModel(nullptr, &adapter) != 0) return -1;
    uint8_t flag = 0;
    int32_t status = adapter->doesFWSupportAllowedOpValdation(&flag);
    debugLog(4, "Drive deviceID=%d (PdDataMfi::doesFWSupportPdValidation) val=%d", logId(), flag);
    if (supported != nullptr) *supported = status == 0 ? flag : 0;
    if (status != 0 || flag != 1) return status;
    allowedOps = 0;
    uint16_t deviceId = 0;
    status = getDeviceId(&deviceId);
    if (status != 0) return status;
    uint8_t mbox[12] = {};
    putU16(mbox, deviceId);
    uint8_t word[4] = {};
    status = send(VX_DCMD_PD_VALIDATION_GET, mbox, word, sizeof(word));
    if (status == 0) allowedOps = word[0] | (word[1] << 8) | (word[2] << 16) | (static_cast<uint32_t>(word[3]) << 24);
    return status;
}

#define PD_ALLOWED(name, bit) \
    int32_t PdDataMfi::name(uint8_t* out) { return allowedBit(bit, out, #name); }
PD_ALLOWED(isPdValidToMakeOnLine, 0)
PD_ALLOWED(isPdValidToMakeOffLine, 1)
PD_ALLOWED(isPdValidToMakeFailed, 2)
PD_ALLOWED(isPdValidToMakeBad, 3)
PD_ALLOWED(isPdValidToMakeUnConigured, 4)
PD_ALLOWED(isPdValidToMakeSpare, 5)
PD_ALLOWED(isPdValidToRemoveSpare, 6)
PD_ALLOWED(isPdValidToReplaceMissing, 7)
PD_ALLOWED(isPdValidToMarkMising, 8)
PD_ALLOWED(isPdValidToStartRebuild, 9)
PD_ALLOWED(isPdValidToStopRebuild, 10)
PD_ALLOWED(isPdValidToLocate, 11)
PD_ALLOWED(isPdValidToClear, 12)
#undef PD_ALLOWED

int32_t PdDataMfi::isPdFwDownloadNotAllowed(uint8_t* out) {
    uint8_t supported = 0;
    int32_t status = doesFWSupportPdValidation(&supported);
    if (status != 0) return status;
    return store(out, static_cast<uint8_t>((allowedOps >> 16) & 1));
}

int32_t PdDataMfi::isStartSecureEraseAllowed() {
    uint8_t supported = 0;
    doesFWSupportPdValidation(&supported);
    return supported == 1 ? static_cast<int32_t>((allowedOps >> 24) & 1) : 1;
}

int32_t PdDataMfi::isStopSecureEraseAllowed() {
    uint8_t supported = 0;
    doesFWSupportPdValidation(&supported);
    return supported == 1 ? static_cast<int32_t>((allowedOps >> 25) & 1) : 1;
}

int32_t PdDataMfi::isSMARTSupported() {
    uint8_t supported = 0;
    if (doesFWSupportPdValidation(&supported) != 0) return 0;
    return supported == 1 ? static_cast<int32_t>((allowedOps >> 26) & 1) : 0;
}

// ---- spin-up ----

int32_t PdDataMfi::spinUp() {
    debugLog(3, "Drive deviceID=%d (PdDataMfi::spinUp) ", logId());
    std::unique_ptr<uint8_t[]> ctrlInfo(new uint8_t[2464]());
    int32_t status = send(VX_DCMD_CTRL_GET_INFO, nullptr, ctrlInfo.get(), 2464);
    if (status != 0) return status;
    if ((ctrlInfo[1517] & 0x02) == 0) return 0;
    uint16_t power = 0;
    status = getPDPowerState(&power);
    if (status != 0) return status;
    if (power == 0) return 0;
    uint16_t deviceId = 0;
    status = getDeviceId(&deviceId);
    if (status != 0) return status;
    uint8_t request[12] = {};
    putU32(request, sizeof(request));
    putU32(request + 4, 1);
    putU16(request + 10, deviceId);
    uint8_t copy[sizeof(request)];
    std::memcpy(copy, request, sizeof(request));
    status = send(VX_DCMD_PD_SPIN_UP, nullptr, request, sizeof(request));
    // The firmware may stay busy: the retries are bounded.
    for (uint32_t round = 0; round < kSpinUpRetries && (status == kPowerStateBusy || status == kPowerStateOtherBusy);
         ++round) {
        waitNs(waits.spinUpNs);
        std::memcpy(request, copy, sizeof(request));
        status = send(VX_DCMD_PD_SPIN_UP, nullptr, request, sizeof(request));
    }
    return status;
}

int32_t PdDataMfi::spinDown() {
    debugLog(3, "Drive deviceID=%d (PdDataMfi::spinDown) ", logId());
    return -1;
}
