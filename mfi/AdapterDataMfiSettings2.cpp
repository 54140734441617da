// The controller data object: personality and encryption capabilities, automatic-configuration
// parameters, EPD patrol read, queue depth, firmware debug, OOB management, snapdumps, unmap and
// device ordering.
#include <cstring>

#include "firmware/DcmdOpcodes.h"
#include "log/DebugLog.h"
#include "mfi/AdapterDataMfi.h"

namespace {

const uint32_t kCtrlInfoSize = 2464;
const uint32_t kPrShortSize = 120;

}  // namespace

// The entering line only; false when the info cannot be read.
int32_t AdapterDataMfi::infoFlag(const char* name, uint16_t byte, uint8_t mask) {
    debugLog(3, "Entering AdapterDataMfi::%s", name);
    return getCtlrInfo() == 0 && ctrlInfoBitSet(byte, mask) ? 1 : 0;
}

int32_t AdapterDataMfi::isExtMfgVPDFlashSupported() {
    debugLog(3, "Entering AdapterDataMfi::isExtMfgVPDFlashSupported");
    bool read = getCtlrInfo() == 0;
    debugLog(3, "Entering AdapterDataMfi::isExtMfgVPDFlashSupported");
    return read && ctrlInfoBitSet(2120, 0x20) ? 1 : 0;
}

int32_t AdapterDataMfi::isEncryptAlgorithmAES() { return infoQuestion("isEncryptAlgorithmAES", 2044, 0x04, 0); }
int32_t AdapterDataMfi::isIbuttonLessSupported() { return infoQuestion("isIbuttonLessSupported", 2044, 0x02, 0); }

int32_t AdapterDataMfi::isEncryptedMfcSupported() {
    debugLog(3, "Entering AdapterDataMfi::isEncryptedMfcSupported");
    if (getCtlrInfo() != 0) return 0;
    debugLog(3, "Exiting AdapterDataMfi::isEncryptedMfcSupported");
    return ctrlInfoBitSet(2044, 0x08) ? 1 : 0;
}

int32_t AdapterDataMfi::isImageUploadSupported() { return infoFlag("isImageUploadSupported", 2044, 0x10); }
int32_t AdapterDataMfi::isParallelPDFwUpdateSupported() {
    return infoFlag("isParallelPDFwUpdateSupported", 1518, 0x02);
}
int32_t AdapterDataMfi::isTransportReadySupported() { return infoFlag("isTransportReadySupported", 1998, 0xFF); }
int32_t AdapterDataMfi::isClearSnapDumpSupported() { return infoFlag("isClearSnapDumpSupported", 2121, 0x40); }
int32_t AdapterDataMfi::isOnDemandSnapDumpSupported() { return infoFlag("isOnDemandSnapDumpSupported", 2121, 0x20); }
int32_t AdapterDataMfi::isCurSpeedSASSupported() { return infoFlag("isCurSpeedSASSupported", 2123, 0x01); }
int32_t AdapterDataMfi::isCurSpeedAndClkModeNVMeSupported() {
    return infoFlag("isCurSpeedAndClkModeNVMeSupported", 2123, 0x02);
}
int32_t AdapterDataMfi::isNvmeWidthsSupported() { return infoFlag("isNvmeWidthsSupported", 2123, 0x04); }
int32_t AdapterDataMfi::isNVMeRepairSupported() { return infoFlag("isNVMeRepairSupported", 2123, 0x20); }
int32_t AdapterDataMfi::isSnapDumpSupported() { return infoQuestion("isSnapDumpSupported", 2121, 0x01, 0); }

int32_t AdapterDataMfi::isPCIESupported(uint8_t* out) {
    debugLog(3, "Entering AdapterDataMfi::isPCIESupported");
    return readInfoBit(2120, 0x10, out);
}

int32_t AdapterDataMfi::isSnapDumpPTBToggleSupported() {
    debugLog(3, "Entering AdapterDataMfi::isSnapDumpPTBToggleSupported");
    if (getCtlrInfo() != 0) return 0;
    int32_t bit = ctrlInfoBitSet(2124, 0x01) ? 1 : 0;
    debugLog(3, "Exiting AdapterDataMfi::isSnapDumpPTBToggleSupported %d", bit);
    return bit;
}

// Read from a fresh copy of the controller info, not the cache.
int32_t AdapterDataMfi::isWritePolicy(uint8_t* out) {
    debugLog(3, "Entering AdapterDataMfi::isWritePolicy");
    std::vector<uint8_t> info(kCtrlInfoSize, 0);
    const uint8_t mbox[12] = {};
    int32_t status = sendDcmd(VX_DCMD_CTRL_GET_INFO, mbox, info.data(), kCtrlInfoSize);
    if (status != 0) return status;
    *out = (info[1508] & 0x02) ? 1 : 0;
    debugLog(3, "Exiting AdapterDataMfi::isWritePolicy");
    return 0;
}

int32_t AdapterDataMfi::isLargeQDSupported(uint32_t* out) {
    debugLog(3, "Entering AdapterDataMfi::isLargeQDSupported");
    int32_t status = readInfoBit(2027, 0x10, out);
    if (status == 0) debugLog(3, "Exiting AdapterDataMfi::isLargeQDSupported");
    return status;
}

int32_t AdapterDataMfi::getNumVFsEnabled(uint8_t* out) {
    debugLog(3, "Entering AdapterDataMfi::getNumVFsEnabled");
    int32_t status = getCtlrInfo();
    if (status != 0) return status;
    *out = reinterpret_cast<const uint8_t*>(ctrlInfo.get())[2021];
    debugLog(3, "Exiting AdapterDataMfi::getNumVFsEnabled");
    return 0;
}

// Property byte 36 bits, each with the standard lines.
#define PROP36(getter, setter, mask)                                      \
    int32_t AdapterDataMfi::getter(uint8_t* out) {                        \
        debugLog(3, "Entering AdapterDataMfi::" #getter);                 \
        int32_t status = propBits(36, mask, out);                         \
        if (status == 0) debugLog(3, "Exiting AdapterDataMfi::" #getter); \
        return status;                                                    \
    }                                                                     \
    int32_t AdapterDataMfi::setter(uint8_t value) {                       \
        debugLog(3, "Entering AdapterDataMfi::" #setter);                 \
        int32_t status = setPropBits(36, mask, value);                    \
        if (status == 0) debugLog(3, "Exiting AdapterDataMfi::" #setter); \
        return status;                                                    \
    }
PROP36(getLargeQDepth, setLargeQDepth, 0x02)
PROP36(getEnableSnapDump, setEnableSnapDump, 0x10)
PROP36(getFirmwareBasedDeviceOrdering, setFirmwareBasedDeviceOrdering, 0x40)
#undef PROP36

// The record holds "unmap disabled"; the setter speaks of "unmap on".
int32_t AdapterDataMfi::setScsiUnmap(uint8_t value) {
    debugLog(3, "Entering AdapterDataMfi::setScsiUnmap");
    int32_t status = setPropBits(36, 0x20, value == 0 ? 1 : 0);
    if (status == 0) debugLog(3, "Exiting AdapterDataMfi::setScsiUnmap");
    return status;
}

int32_t AdapterDataMfi::setFirmwareDebug(uint16_t first, uint8_t second, uint64_t third) {
    debugLog(3, "Entering AdapterDataMfi::setFirmwareDebug");
    uint8_t record[80] = {};
    std::memcpy(record + 4, &first, sizeof(first));
    record[6] = second;
    record[7] = 1;
    std::memcpy(record + 8, &third, sizeof(third));
    const uint8_t mbox[12] = {};
    int32_t status = sendDcmd(VX_DCMD_CTRL_FW_DEBUG_SET, mbox, record, sizeof(record));
    debugLog(3, "Exiting AdapterDataMfi::setFirmwareDebug retCode = %d", status);
    return status;
}

int32_t AdapterDataMfi::personalityBit(const char* name, uint8_t mask) {
    debugLog(3, "Entering AdapterDataMfi::%s", name);
    uint8_t record[24] = {};
    bool read = getPersonality(record) == 0;
    debugLog(3, "Exiting AdapterDataMfi::%s", name);
    return read && (record[0] & mask) ? 1 : 0;
}

int32_t AdapterDataMfi::isSDSsupported() { return personalityBit("isSDSsupported", 0x04); }
int32_t AdapterDataMfi::isJBODPersonalitysupported() { return personalityBit("isJBODPersonalitysupported", 0x08); }

int32_t AdapterDataMfi::getAutoConfigParam(uint8_t* record, uint8_t support, uint8_t target, uint8_t value) {
    debugLog(3, "Entering AdapterDataMfi::getAutoConfigParam support=%d target=%d", support, target);
    if (record == nullptr) return -1;
    std::memset(record, 0, 16);
    const uint8_t mbox[12] = {static_cast<uint8_t>(support ? 3 : 0), 0, 0, 0, target, value};
    debugLog(3, "Exiting AdapterDataMfi::getAutoConfigParam");
    return sendDcmd(VX_DCMD_CFG_AUTO_PARAMS, mbox, record, 16);
}

int32_t AdapterDataMfi::setAutoConfigParam(uint8_t* record, uint8_t immediate) {
    debugLog(3, "Entering AdapterDataMfi::setAutoConfigParam");
    if (record == nullptr) return -1;
    const uint8_t mbox[12] = {static_cast<uint8_t>(immediate ? 2 : 1)};
    return sendDcmd(VX_DCMD_CFG_AUTO_PARAMS, mbox, record, 16);
}

// Changes the flags byte of the patrol-read properties the caller fetched before.
int32_t AdapterDataMfi::setEPDPrStatus(uint8_t value) {
    debugLog(3, "Entering AdapterDataMfi::setEPDPrStatus");
    if (!prProperties || prPropertiesSize < 3) return -1;
    prProperties[2] = value;
    const uint8_t mbox[12] = {static_cast<uint8_t>(ctrlInfoBitSet(2024, 0x20) ? 1 : 0)};
    uint32_t size = prPropertiesSize == kPrShortSize ? kPrShortSize : 208;
    if (size > prPropertiesSize) return -1;
    return sendDcmd(VX_DCMD_CTRL_PR_SET_PROPERTIES, mbox, prProperties.get(), size);
}

int32_t AdapterDataMfi::getOOBInfo(uint8_t* mode, uint16_t* payload, uint16_t* packet, uint8_t selector) {
    debugLog(3, "Entering AdapterDataMfi::getOOBInfo");
    uint8_t record[8] = {};
    const uint8_t mbox[12] = {selector};
    int32_t status = sendDcmd(VX_DCMD_OOB_INFO_GET, mbox, record, sizeof(record));
    if (status != 0) return status;
    std::memcpy(payload, record, sizeof(*payload));
    std::memcpy(packet, record + 2, sizeof(*packet));
    *mode = record[4];
    debugLog(3, "Exiting AdapterDataMfi::getOOBInfo retCode = %d", status);
    return 0;
}

int32_t AdapterDataMfi::setOOBInfo(uint8_t mode, uint16_t payload, uint16_t packet) {
    debugLog(3, "Entering AdapterDataMfi::setOOBInfo");
    uint8_t record[8] = {};
    std::memcpy(record, &payload, sizeof(payload));
    std::memcpy(record + 2, &packet, sizeof(packet));
    record[4] = mode;
    const uint8_t mbox[12] = {};
    return sendDcmd(VX_DCMD_OOB_INFO_SET, mbox, record, sizeof(record));
}

int32_t AdapterDataMfi::getSnapDumpInfo(uint8_t* buffer) {
    debugLog(3, "Entering AdapterDataMfi::getSnapDumpInfo");
    uint8_t record[16] = {};
    const uint8_t mbox[12] = {};
    int32_t status = sendDcmd(VX_DCMD_CTRL_SNAPDUMP_PROP_GET, mbox, record, sizeof(record));
    if (status != 0) return status;
    std::memcpy(buffer, record, sizeof(record));
    debugLog(3, "Exiting AdapterDataMfi::getSnapDumpInfo retCode %d", status);
    return 0;
}

int32_t AdapterDataMfi::setSnapDumpInfo(uint8_t count, uint8_t delay, uint8_t ptb) {
    debugLog(3, "Entering AdapterDataMfi::setSnapDumpInfo %d %d %d", count, delay, ptb);
    uint8_t record[16] = {};
    const uint8_t mbox[12] = {};
    int32_t status = sendDcmd(VX_DCMD_CTRL_SNAPDUMP_PROP_GET, mbox, record, sizeof(record));
    debugLog(3, "AdapterDataMfi::setSnapDumpInfo Getting snapdump property retCode = %d", status);
    if (status != 0) return status;
    record[0] = count;
    record[3] = delay;
    record[4] = static_cast<uint8_t>((record[4] & ~0x04) | ((ptb & 1) << 2));
    return sendDcmd(VX_DCMD_CTRL_SNAPDUMP_PROP_SET, mbox, record, sizeof(record));
}

int32_t AdapterDataMfi::getSnapDumpHDR(uint8_t* buffer, uint32_t size) {
    debugLog(3, "Entering AdapterDataMfi::getSnapDumpHDR");
    if (buffer == nullptr) return -1;
    const uint8_t mbox[12] = {1};
    return sendDcmd(VX_DCMD_CTRL_SNAPDUMP_GET, mbox, buffer, size);
}

int32_t AdapterDataMfi::getSnapDumpData(uint8_t* buffer, uint8_t id, uint32_t offset, uint32_t size) {
    debugLog(3, "Entering AdapterDataMfi::getSnapDumpData");
    if (buffer == nullptr) return -1;
    uint8_t mbox[12] = {2, id};
    std::memcpy(mbox + 4, &offset, sizeof(offset));
    return sendDcmd(VX_DCMD_CTRL_SNAPDUMP_GET, mbox, buffer, size);
}
