// The controller data object: drive-security lock keys, the key state, preserved cache, the
// snapshot settings and the locate-by-activity setting. Keys and pass phrases are never logged; every buffer that held one
// is cleared before it is released.
#include <cstring>

#include "firmware/DcmdOpcodes.h"
#include "firmware/Security.h"
#include "log/DebugLog.h"
#include "mfi/AdapterDataMfi.h"

namespace {

// A clear the compiler may not drop as a dead store.
void clearSecret(void* buffer, size_t size) {
    volatile uint8_t* p = static_cast<volatile uint8_t*>(buffer);
    for (size_t i = 0; i < size; ++i) p[i] = 0;
}

// Copies a text into its field; false when it does not fit. `terminated` keeps room for the NUL.
bool putField(char* field, size_t room, const std::string& text, bool terminated) {
    size_t limit = terminated ? room - 1 : room;
    if (text.size() > limit) return false;
    std::memcpy(field, text.data(), text.size());
    return true;
}

// Holds a key record and clears it when it goes.
template <typename Record>
struct SecretRecord {
    SecretRecord() { std::memset(&record, 0, sizeof(record)); }
    ~SecretRecord() { clearSecret(&record, sizeof(record)); }
    Record record;
};

}  // namespace

int32_t AdapterDataMfi::createLockKey(const std::string& key, const std::string& passPhrase, const std::string& keyId,
                                      uint8_t mode) {
    debugLog(3, "Entering AdapterDataMfi::createLockKey");
    SecretRecord<VX_LOCK_KEY_CREATE> req;
    VX_LOCK_KEY_CREATE& r = req.record;
    // A text longer than its field is refused rather than cut: a cut key would lock the drives
    // with a key nobody knows.
    if (!putField(r.securityKey, sizeof(r.securityKey), key, true) ||
        !putField(r.passPhrase, sizeof(r.passPhrase), passPhrase, true) ||
        !putField(r.keyId, sizeof(r.keyId), keyId, false))
        return -1;
    const uint8_t mbox[12] = {mode};
    int32_t status = sendDcmd(VX_DCMD_CTRL_LOCK_KEY_CREATE, mbox, &r, sizeof(r));
    debugLog(3, "Exiting AdapterDataMfi::createLockKey retCode = %d", status);
    return status;
}

int32_t AdapterDataMfi::createLockKeyUseEKMS(uint8_t mode) {
    debugLog(3, "Entering AdapterDataMfi::createLockKeyUseEKMS");
    VX_LOCK_KEY_CREATE r;
    std::memset(&r, 0, sizeof(r));
    const uint8_t mbox[12] = {mode};
    return sendDcmd(VX_DCMD_CTRL_LOCK_KEY_CREATE, mbox, &r, sizeof(r));
}

namespace {

int32_t keyRecordFrom(const std::string& key, VX_LOCK_KEY_VERIFY* r) {
    return putField(r->securityKey, sizeof(r->securityKey), key, true) ? 0 : -1;
}

}  // namespace

int32_t AdapterDataMfi::rekeyLock(const std::string& key) {
    debugLog(3, "Entering AdapterDataMfi::rekeyLock");
    SecretRecord<VX_LOCK_KEY_VERIFY> req;
    if (keyRecordFrom(key, &req.record) != 0) return -1;
    const uint8_t mbox[12] = {};
    return sendDcmd(VX_DCMD_CTRL_LOCK_KEY_REKEY, mbox, &req.record, sizeof(req.record));
}

int32_t AdapterDataMfi::RekeyLockKeyinEKMS() {
    debugLog(3, "Entering AdapterDataMfi::RekeyLockKeyinEKMS");
    VX_LOCK_KEY_VERIFY r;
    std::memset(&r, 0, sizeof(r));
    const uint8_t mbox[12] = {};
    return sendDcmd(VX_DCMD_CTRL_LOCK_KEY_REKEY, mbox, &r, sizeof(r));
}

int32_t AdapterDataMfi::lockKeyFromEscrow(const std::string& key) {
    debugLog(3, "Entering AdapterDataMfi::lockKeyFromEscrow");
    SecretRecord<VX_LOCK_KEY_VERIFY> req;
    if (keyRecordFrom(key, &req.record) != 0) return -1;
    const uint8_t mbox[12] = {};
    return sendDcmd(VX_DCMD_CTRL_LOCK_KEY_FROM_ESCROW, mbox, &req.record, sizeof(req.record));
}

int32_t AdapterDataMfi::verifyLockKey(const std::string& key, uint8_t value) {
    debugLog(3, "Entering AdapterDataMfi::verifyLockKey");
    SecretRecord<VX_LOCK_KEY_VERIFY> req;
    if (keyRecordFrom(key, &req.record) != 0) return -1;
    const uint8_t mbox[12] = {value};
    return sendDcmd(VX_DCMD_CTRL_LOCK_KEY_VERIFY, mbox, &req.record, sizeof(req.record));
}

int32_t AdapterDataMfi::destroyLockKey() {
    debugLog(3, "Entering AdapterDataMfi::destroyLockKey");
    return sendDcmd(VX_DCMD_CTRL_LOCK_KEY_DESTROY, nullptr);
}

int32_t AdapterDataMfi::getSuggestedSecurityKey(std::string* out) {
    debugLog(3, "Entering AdapterDataMfi::getSuggestedSecurityKey");
    SecretRecord<char[256]> reply;
    int32_t status = sendDcmd(VX_DCMD_CTRL_LOCK_KEY_SUGGEST, reply.record);
    if (status == 0) out->assign(reply.record, strnlen(reply.record, sizeof(reply.record)));
    return status;
}

int32_t AdapterDataMfi::getlockKeyBinding(uint8_t* out) { return readInfoField(&VX_CTRL_INFO::lockKeyBinding, out); }

int32_t AdapterDataMfi::getbiosEKMStatus(uint8_t* out) {
    return readBiosByte(offsetof(VX_BIOS_DATA, biosEKMStatus), out);
}

int32_t AdapterDataMfi::isLockKeyAssigned(uint8_t* out) { return readInfoBit(1528, 0x02, out); }
int32_t AdapterDataMfi::isLockKeyFailed(uint8_t* out) { return readInfoBit(1528, 0x04, out); }
int32_t AdapterDataMfi::isSecurityEnabled(uint8_t* out) { return readInfoBit(1507, 0x04, out); }
int32_t AdapterDataMfi::isSanitizeSupported(uint32_t* out) { return readInfoBit(1518, 0x08, out); }
int32_t AdapterDataMfi::isOCEwithNoDriveAdditionSupported(uint8_t* out) { return readInfoBit(1507, 0x10, out); }
int32_t AdapterDataMfi::isEKMSupported(uint8_t* out) { return readInfoBit(1507, 0x20, out); }
int32_t AdapterDataMfi::isBBMSupported(uint8_t* out) { return readInfoBit(1509, 0x02, out); }
int32_t AdapterDataMfi::isPowerStateSupported(uint8_t* out) { return readInfoBit(1517, 0x01, out); }
int32_t AdapterDataMfi::isSpinUprequiredForCfg(uint8_t* out) { return readInfoBit(1517, 0x02, out); }

int32_t AdapterDataMfi::isSSCSupported(uint8_t* out) {
    int32_t status = getCtlrInfo();
    if (status == 0) *out = ctrlInfo->maxConfigurableTiervaneSize != 0 ? 1 : 0;
    return status;
}

int32_t AdapterDataMfi::isSnapshotSupported(uint8_t* out) {
    int32_t status = getVxCtlrProp();
    if (status == 0) status = readInfoBit(1507, 0x40, out);
    return status;
}

int32_t AdapterDataMfi::getSnapshotState(uint32_t* out) {
    int32_t status = getVxCtlrProp();
    if (status == 0) status = readInfoBit(1507, 0x40, out);
    return status;
}

// Snapshot settings of the controller properties. Byte 31 is the default snapshot space. The view
// and the auto-snapshot space share byte 36 with eight flags of other settings and own none of its
// bits: a write that would change any of them is refused and stages nothing.
namespace {
const size_t kSnapshotSpaceByte = 31;
const size_t kSharedSpaceByte = 36;

int32_t traced(const char* op, int32_t status) {
    debugLog(3, "Exiting AdapterDataMfi::%s, retCode = %d", op, status);
    return status;
}
}  // namespace

int32_t AdapterDataMfi::snapshotCapability(const char* op, uint8_t* out) {
    debugLog(3, "Entering AdapterDataMfi::%s", op);
    // No property field holds these capabilities: with the properties read they answer 0.
    int32_t status = getVxCtlrProp();
    if (status == 0 && out != nullptr) *out = 0;
    return traced(op, status);
}

int32_t AdapterDataMfi::stageSnapshotCapability(const char* op) {
    debugLog(3, "Entering AdapterDataMfi::%s", op);
    int32_t status = getVxCtlrProp();
    if (status == 0) ctrlPropDirty = 1;
    return traced(op, status);
}

int32_t AdapterDataMfi::setSharedSpace(const char* op, uint8_t value) {
    debugLog(3, "Entering AdapterDataMfi::%s", op);
    uint8_t current = 0;
    int32_t status = propByte(kSharedSpaceByte, &current);
    if (status == 0 && value != current) {
        debugLog(2, "AdapterDataMfi::%s: 0x%x would replace the flags 0x%x of property byte 36", op, value, current);
        status = -1;
    }
    return traced(op, status);
}

int32_t AdapterDataMfi::isAutoSnapshotSupported(uint8_t* out) {
    return snapshotCapability("isAutoSnapshotSupported", out);
}
int32_t AdapterDataMfi::isAutoDeleteLastSnapshotSupported(uint8_t* out) {
    return snapshotCapability("isAutoDeleteLastSnapshotSupported", out);
}
int32_t AdapterDataMfi::setAutoSnapshotSupport(uint8_t) { return stageSnapshotCapability("setAutoSnapshotSupport"); }
int32_t AdapterDataMfi::setAutoDeleteLastSnapshotSupport(uint8_t) {
    return stageSnapshotCapability("setAutoDeleteLastSnapshotSupport");
}

int32_t AdapterDataMfi::getDefaultSnapshotSpace(uint8_t* out) {
    debugLog(3, "Entering AdapterDataMfi::getDefaultSnapshotSpace");
    return traced("getDefaultSnapshotSpace", propByte(kSnapshotSpaceByte, out));
}
int32_t AdapterDataMfi::setDefaultSnapshotSpace(uint8_t value) {
    debugLog(3, "Entering AdapterDataMfi::setDefaultSnapshotSpace");
    return traced("setDefaultSnapshotSpace", setPropByte(kSnapshotSpaceByte, value, 0xFF));
}
int32_t AdapterDataMfi::getDefaultViewSpace(uint8_t* out) {
    debugLog(3, "Entering AdapterDataMfi::getDefaultViewSpace");
    return traced("getDefaultViewSpace", propByte(kSharedSpaceByte, out));
}
int32_t AdapterDataMfi::getAutoSnapshotSpace(uint8_t* out) {
    debugLog(3, "Entering AdapterDataMfi::getAutoSnapshotSpace");
    return traced("getAutoSnapshotSpace", propByte(kSharedSpaceByte, out));
}
int32_t AdapterDataMfi::setDefaultViewSpace(uint8_t value) { return setSharedSpace("setDefaultViewSpace", value); }
int32_t AdapterDataMfi::setAutoSnapshotSpace(uint8_t value) { return setSharedSpace("setAutoSnapshotSpace", value); }

int32_t AdapterDataMfi::isPassPhraseError(uint8_t* out) {
    int32_t status = getCtlrInfo();
    if (status != 0) return status;
    *out = !ctrlInfoBitSet(1528, 0x02) || ctrlInfoBitSet(1528, 0x04) ? 1 : 0;
    return 0;
}

int32_t AdapterDataMfi::islockKeyRebootRequired(uint8_t* out) {
    ctrlInfo.reset();
    return readInfoBit(1528, 0x40, out);
}

int32_t AdapterDataMfi::getPreservedCacheVDBits(uint8_t* buffer) {
    if (buffer == nullptr) return -1;
    const uint8_t mbox[12] = {};
    return sendDcmd(VX_DCMD_LD_PRESERVED_CACHE_GET, mbox, buffer, 8);
}

int32_t AdapterDataMfi::getPreservedCacheVDBitsExt(uint8_t* buffer) {
    if (buffer == nullptr) return -1;
    const uint8_t mbox[12] = {};
    return sendDcmd(VX_DCMD_LD_PRESERVED_CACHE_GET, mbox, buffer, 32);
}

int32_t AdapterDataMfi::clearPreservedCacheData(uint8_t targetId) {
    const uint8_t mbox[12] = {targetId, 1};
    return sendDcmd(VX_DCMD_LD_PRESERVED_CACHE_CLEAR, mbox, nullptr, 0);
}

int32_t AdapterDataMfi::isDiskActivityUsedForLocate(uint8_t* out) {
    int32_t status = getVxCtlrProp();
    if (status == 0) *out = (ctrlProp->flags32[1] & 0x80) ? 1 : 0;
    return status;
}

int32_t AdapterDataMfi::setUseDiskActivityForLocate(uint8_t value) {
    int32_t status = getVxCtlrProp();
    if (status != 0) return status;
    ctrlProp->flags32[1] = static_cast<uint8_t>((ctrlProp->flags32[1] & 0x7F) | ((value & 1) << 7));
    ctrlPropDirty = 1;
    return 0;
}
