// The controller data object: copyback switches, the LD count restriction, memory-scrub patterns,
// the flash erase and query, the SAS address, the RAID 1E span list and the HA status bits.
#include <cstdio>
#include <cstring>

#include "access/Controller.h"
#include "access/DcmdMfiDpParams.h"
#include "firmware/DcmdOpcodes.h"
#include "log/DebugLog.h"
#include "mfi/AdapterDataMfi.h"

namespace {

const uint32_t kScrubHeader = 8;
const uint32_t kScrubEntry = 64;
const uint32_t kSpanListMax = 65536;

}  // namespace

int32_t AdapterDataMfi::setAllCopyback(uint32_t* state) {
    debugLog(3, "Entering AdapterDataMfi::setAllCopyback");
    if (state == nullptr) return -1;
    int32_t status = getVxCtlrProp();
    if (status != 0) return status;
    uint8_t on = *state != 0 ? 1 : 0;
    uint8_t& b = ctrlProp->flags32[0];
    b = static_cast<uint8_t>((b & ~0x23) | (on ? 0x22 : 0x01));
    ctrlPropDirty = 1;
    debugLog(3, "Exiting AdapterDataMfi::setAllCopyback");
    return 0;
}

int32_t AdapterDataMfi::getMemScrubPatterns(std::vector<uint8_t>* list) {
    debugLog(3, "Entering AdapterDataMfi::getMemScrubPatterns");
    if (list == nullptr) return -1;
    std::vector<uint8_t> first(kScrubHeader + kScrubEntry, 0);
    const uint8_t mbox[12] = {};
    int32_t status =
        sendDcmd(VX_DCMD_CTRL_MEM_SCRUB_PATTERNS_GET, mbox, first.data(), static_cast<uint32_t>(first.size()));
    if (status != 0) return status;
    uint32_t n;
    std::memcpy(&n, first.data() + 4, sizeof(n));
    if (n == 0) {
        list->swap(first);
        return 0;
    }
    // The count sizes the second read: bounded, so the size can neither wrap nor be absurd.
    if (n > kMaxScrubPatterns) return -1;
    std::vector<uint8_t> full(kScrubHeader + kScrubEntry * n, 0);
    status = sendDcmd(VX_DCMD_CTRL_MEM_SCRUB_PATTERNS_GET, mbox, full.data(), static_cast<uint32_t>(full.size()));
    if (status != 0) return status;
    list->swap(full);
    debugLog(3, "Exiting AdapterDataMfi::getMemScrubPatterns");
    return 0;
}

int32_t AdapterDataMfi::setMemScrubPattern(uint32_t bit, uint8_t mode) {
    debugLog(3, "Entering AdapterDataMfi::setMemScrubPattern");
    uint8_t mbox[12] = {mode};
    uint32_t mask = 1u << (bit % 32);
    std::memcpy(mbox + 4, &mask, sizeof(mask));
    int32_t status = sendDcmd(VX_DCMD_CTRL_MEM_SCRUB_PATTERN_SET, mbox, nullptr, 0);
    debugLog(3, "Exiting AdapterDataMfi::setMemScrubPattern");
    return status;
}

int32_t AdapterDataMfi::adpFlashErase(uint64_t* badBlocks, uint8_t erase, uint64_t* flashSize, bool* counted) {
    debugLog(3, "Entering AdapterDataMfi::adpFlashErase");
    if (counted != nullptr) *counted = false;
    uint8_t record[24] = {};
    const uint8_t mbox[12] = {static_cast<uint8_t>(erase == 0 ? 1 : 0)};
    bool actedShort = false;
    int32_t status = sendDcmd(VX_DCMD_CTRL_FLASH_ERASE, mbox, record, sizeof(record), &actedShort);
    // The erase was done; only its counts are missing.
    if (actedShort) {
        debugLog(3, "Exiting AdapterDataMfi::adpFlashErase: the reply did not carry the counts");
        return 0;
    }
    if (status == 0) {
        if (counted != nullptr) *counted = true;
        if (badBlocks != nullptr) std::memcpy(badBlocks, record + 8, sizeof(*badBlocks));
        if (flashSize != nullptr) std::memcpy(flashSize, record, sizeof(*flashSize));
    }
    debugLog(3, "Exiting AdapterDataMfi::adpFlashErase retCode = %d blocksize=%d", status, record[16]);
    return status;
}

int32_t AdapterDataMfi::adpSetSASAdd(uint64_t address, uint8_t gen2) {
    debugLog(3, "Entering AdapterDataMfi::adpSetSASAdd");
    if (gen2) {
        debugLog(3, "AdapterDataMfi::adpSetSASAdd - isGen2Adapter");
        uint32_t high = static_cast<uint32_t>(address >> 32), low = static_cast<uint32_t>(address);
        uint8_t mbox[12] = {};
        std::memcpy(mbox, &high, sizeof(high));
        std::memcpy(mbox + 4, &low, sizeof(low));
        int32_t status = sendDcmd(VX_DCMD_CTRL_MFC_SAS_ADDRESS_SET, mbox, nullptr, 0);
        if (status == 0) debugLog(3, "Exiting AdapterDataMfi::adpSetSASAdd, retCode = %d", 0);
        return status;
    }
    int32_t status = getMFCdata();
    if (status != 0) return status;
    uint64_t previous = mfcDefaults->sasAddress;
    mfcDefaults->sasAddress = address;
    status = sendDcmd(VX_DCMD_CTRL_MFC_DEFAULTS_SET, mfcDefaults.get());
    if (status != 0) mfcDefaults->sasAddress = previous;
    return status;
}

// The record names its own length in its first word; it must lie within the caller's buffer.
int32_t AdapterDataMfi::getLDSpanList(uint8_t* record, uint32_t size) {
    debugLog(3, "Entering AdapterDataMfi::getLDSpanList");
    if (record == nullptr || size < 4) return -1;
    uint32_t length;
    std::memcpy(&length, record, sizeof(length));
    if (length < 4 || length > size || length > kSpanListMax) return -1;
    const uint8_t mbox[12] = {};
    int32_t status = sendDcmd(VX_DCMD_LD_SPAN_LIST_GET, mbox, record, length);
    debugLog(3, "Exiting AdapterDataMfi::getLDSpanList");
    return status;
}

int32_t AdapterDataMfi::getPeerIsPresent(uint32_t* out) { return readInfoBit(2000, 0x01, out); }
int32_t AdapterDataMfi::getPeerIsIncompatible(uint32_t* out) { return readInfoBit(2000, 0x02, out); }
int32_t AdapterDataMfi::isHwIncompatible(uint32_t* out) { return readInfoBit(2000, 0x04, out); }
int32_t AdapterDataMfi::isFwVersionMismatch(uint32_t* out) { return readInfoBit(2000, 0x08, out); }
int32_t AdapterDataMfi::isCtrlPropIncompatible(uint32_t* out) { return readInfoBit(2000, 0x10, out); }
int32_t AdapterDataMfi::isExclusiveLDNotSupported(uint32_t* out) { return readInfoBit(2000, 0x80, out); }
int32_t AdapterDataMfi::isSecurityKeyMismatch(uint32_t* out) { return readInfoBit(2001, 0x01, out); }

int32_t AdapterDataMfi::getDomainId(std::string* out) {
    int32_t status = getCtlrInfo();
    if (status != 0) return status;
    const uint8_t* id = reinterpret_cast<const uint8_t*>(ctrlInfo.get()) + 2004;
    std::string text;
    char digits[3];
    for (int i = 0; i < 16; ++i) {
        snprintf(digits, sizeof(digits), "%02x", id[i]);
        text += digits;
    }
    *out = text;
    return 0;
}

int32_t AdapterDataMfi::isLDExtensionSupported() {
    debugLog(3, "Entering AdapterDataMfi::isLDExtensionSupported");
    if (getVxCtlrProp() != 0 || getCtlrInfo() != 0) return 0;
    return ctrlInfoBitSet(2024, 0x20) ? 1 : 0;
}

int32_t AdapterDataMfi::setLDRestriction(uint8_t restrict) { return setPropByte(35, restrict == 0 ? 0x08 : 0, 0x08); }

int32_t AdapterDataMfi::getLDRestriction(uint8_t* out) {
    uint8_t b = 0;
    int32_t status = propByte(35, &b);
    if (status == 0) *out = (b & 0x08) ? 0 : 1;
    return status;
}
