// The controller data object: SSD-cache flushing, learn cycle, HA and maintenance mode,
// personalities, automatic PD caching, the boot VD, the VD-limit probe and write-policy rules.
#include <cstring>

#include "firmware/DcmdOpcodes.h"
#include "firmware/FwStatus.h"
#include "log/DebugLog.h"
#include "mfi/AdapterDataMfi.h"
#include "mfi/CtrlSections.h"
#include "mfi/VdIdMfi.h"

namespace {

const uint16_t kNoBootDevice = 0xFFFF;
const uint32_t kLdListHead = 11;
// Longest target-id list read: one byte per id after the head.
const uint32_t kLdListMax = kLdListHead + 256;

}  // namespace

int32_t AdapterDataMfi::showSSCDFlush(json::Array& rows) {
    debugLog(3, "Entering AdapterDataMfi::showSSCDFlush");
    uint8_t reply[24] = {};
    int32_t status = sendDcmd(VX_DCMD_CTRL_SSC_FLUSH_STATUS_GET, reply);
    if (status != 0) return status;
    uint32_t forced, dirty;
    std::memcpy(&forced, reply + 4, sizeof(forced));
    std::memcpy(&dirty, reply + 8, sizeof(dirty));
    ctrlsections::addSscFlushRow(forced, dirty, rows);
    debugLog(3, "Exiting AdapterDataMfi::showSSCDFlush");
    return 0;
}

int32_t AdapterDataMfi::startManualLearnCycle() {
    debugLog(3, "Entering AdapterDataMfi::startManualLearnCycle");
    int32_t status = sendDcmd(VX_DCMD_BBU_START_LEARN, nullptr);
    debugLog(3, "Exiting AdapterDataMfi::startManualLearnCycle");
    return status;
}

int32_t AdapterDataMfi::getBIOSBootMode(uint8_t* out) {
    debugLog(3, "Entering AdapterDataMfi::getBIOSBootMode");
    int32_t status = readBiosByte(3, out);
    if (status == 0) debugLog(3, "Exiting AdapterDataMfi::getBIOSBootMode");
    return status;
}

int32_t AdapterDataMfi::getBootVdId(VdId** out) {
    *out = nullptr;
    int32_t status = getBIOSData();
    if (status != 0) return status;
    if (biosData->bootTargetIsPd == 0 && biosData->bootTargetId != kNoBootDevice)
        *out = new VdIdMfi(biosData->bootTargetId, 0xFFFF);
    return 0;
}

int32_t AdapterDataMfi::isPointInTimeProgressSupported() {
    debugLog(3, "Entering AdapterDataMfi::isPointInTimeProgressSupported");
    return ctrlInfoBitSet(1958, 0x20) ? 1 : 0;
}

int32_t AdapterDataMfi::isSupportEnclExt() {
    debugLog(3, "Entering AdapterDataMfi::isSupportEnclExt");
    return ctrlInfoBitSet(1959, 0x10) ? 1 : 0;
}

int32_t AdapterDataMfi::getSupportedRaidLevelsForBV(uint8_t level) {
    debugLog(3, "Entering AdapterDataMfi::getSupportedRaidLevelsForBV");
    if (getCtlrInfo() != 0) return 0;
    bool allowed;
    switch (level) {
        case 0:
            allowed = !ctrlInfoBitSet(1501, 0x10) && ctrlInfoBitSet(1500, 0x01);
            break;
        case 1:
            allowed = ctrlInfoBitSet(1501, 0x20) && ctrlInfoBitSet(1500, 0x02);
            break;
        case 5:
            allowed = ctrlInfoBitSet(1501, 0x40) && ctrlInfoBitSet(1500, 0x04);
            break;
        case 35:
            allowed = ctrlInfoBitSet(1501, 0x80) && ctrlInfoBitSet(1500, 0x08);
            break;
        default:
            allowed = false;
    }
    debugLog(3, "Exiting AdapterDataMfi::getSupportedRaidLevelsForBV");
    return allowed ? 1 : 0;
}

int32_t AdapterDataMfi::getAutoPDCache(uint8_t* out) {
    debugLog(3, "Entering AdapterDataMfi::getAutoPDCache");
    uint8_t record[16] = {};
    const uint8_t mbox[12] = {};
    int32_t status = sendDcmd(VX_DCMD_CFG_AUTO_PARAMS, mbox, record, sizeof(record));
    if (status != 0) return status;
    *out = record[6];
    debugLog(3, "Exiting AdapterDataMfi::getAutoPDCache retCode = %d", status);
    return 0;
}

int32_t AdapterDataMfi::setAutoPDCache(uint8_t* value, uint8_t immediate) {
    debugLog(3, "Entering AdapterDataMfi::setAutoPDCache");
    if (value == nullptr) return -1;
    uint8_t record[16] = {};
    const uint8_t readBox[12] = {};
    int32_t status = sendDcmd(VX_DCMD_CFG_AUTO_PARAMS, readBox, record, sizeof(record));
    if (status != 0) return status;
    record[6] = *value;
    record[7] = 0;
    const uint8_t writeBox[12] = {static_cast<uint8_t>(immediate ? 2 : 1)};
    status = sendDcmd(VX_DCMD_CFG_AUTO_PARAMS, writeBox, record, sizeof(record));
    debugLog(3, "Exiting AdapterDataMfi::setAutoPDCache = %d", status);
    return status;
}

int32_t AdapterDataMfi::getControllerHA(uint8_t* out) {
    debugLog(3, "Entering AdapterDataMfi::getControllerHA");
    uint8_t ha = 0;
    const uint8_t mbox[12] = {};
    int32_t status = sendDcmd(VX_DCMD_CTRL_HA_GET, mbox, &ha, 1);
    *out = ha;
    debugLog(3, "Exiting AdapterDataMfi::getControllerHA retCode = %d", status);
    return status;
}

int32_t AdapterDataMfi::setControllerHA(uint8_t value) {
    debugLog(3, "Entering AdapterDataMfi::setControllerHA");
    const uint8_t mbox[12] = {value};
    // No data travels; the command's one-byte buffer stays empty.
    uint8_t none = 0;
    int32_t status = sendDcmd(VX_DCMD_CTRL_HA_SET, mbox, &none, 1);
    debugLog(3, "Exiting AdapterDataMfi::setControllerHA retCode = %d", status);
    return status;
}

int32_t AdapterDataMfi::isCtrlhas64VDLimit() {
    debugLog(3, "Entering AdapterDataMfi::isCtrlhas64VDLimit");
    const uint8_t mbox[12] = {0, 0, 1};
    uint8_t head[16] = {};
    if (sendDcmd(VX_DCMD_LD_LIST_QUERY, mbox, head, sizeof(head)) != 0) return 1;
    uint32_t size;
    std::memcpy(&size, head, sizeof(size));
    // The reply sizes the second read: it must hold the head and stay within one id per target.
    if (size < kLdListHead || size > kLdListMax) return 1;
    std::vector<uint8_t> list(size, 0);
    if (sendDcmd(VX_DCMD_LD_LIST_QUERY, mbox, list.data(), size) != 0) return 1;
    uint32_t count;
    std::memcpy(&count, list.data() + 4, sizeof(count));
    if (count > size - kLdListHead) count = size - kLdListHead;
    int32_t result = 0;
    for (uint32_t i = 0; i < count; ++i)
        if (list[kLdListHead + i] > 63) result = 1;
    debugLog(3, "Exiting AdapterDataMfi::isCtrlhas64VDLimit retValue = %d", result);
    return result;
}

int32_t AdapterDataMfi::getPatrolReadSchedStartTime(struct tm* out) {
    debugLog(3, "Entering AdapterDataMfi::getPatrolReadSchedStartTime");
    int32_t status = getPrProperties();
    if (status != 0) return status;
    uint32_t next = 0, interval = 0;
    if (!prTimes(&next, &interval)) return -1;
    struct tm local;
    fwTimeToLocal(next, &local);
    *out = local;
    debugLog(3, "Exiting AdapterDataMfi::getPatrolReadSchedStartTime");
    return 0;
}

int32_t AdapterDataMfi::getMaintenanceMode(uint8_t* out) {
    debugLog(3, "Entering AdapterDataMfi::getMaintenanceMode");
    int32_t status = getCtlrInfo();
    if (status != 0) return status;
    *out = static_cast<uint8_t>((reinterpret_cast<const uint8_t*>(ctrlInfo.get())[1529] & 0x18) >> 3);
    debugLog(3, "Exiting AdapterDataMfi::getMaintenanceMode");
    return 0;
}

int32_t AdapterDataMfi::setMaintenanceMode(uint8_t value) {
    debugLog(3, "Entering AdapterDataMfi::setMaintenanceMode");
    const uint8_t mbox[12] = {value};
    // No data travels; the command's one-byte buffer stays empty.
    uint8_t none = 0;
    int32_t status = sendDcmd(VX_DCMD_CTRL_MAINTENANCE_MODE_SET, mbox, &none, 1);
    debugLog(3, "Exiting AdapterDataMfi::setMaintenanceMode retCode= %d", status);
    return status;
}

int32_t AdapterDataMfi::getCtrlMemorySize(uint16_t* out) {
    debugLog(3, "Entering AdapterDataMfi::getCtrlMemorySize");
    int32_t status = getCtlrInfo();
    if (status != 0) return status;
    std::memcpy(out, reinterpret_cast<const uint8_t*>(ctrlInfo.get()) + 1488, sizeof(*out));
    debugLog(3, "Exiting AdapterDataMfi::getCtrlMemorySize");
    return 0;
}

int32_t AdapterDataMfi::sscForceFlush(uint8_t all, uint16_t target) {
    debugLog(3, "Entering AdapterDataMfi::sscForceFlush");
    const uint8_t mbox[12] = {static_cast<uint8_t>(all ? 0x07 : 0x04), static_cast<uint8_t>(target)};
    debugLog(3, "Exiting AdapterDataMfi::sscForceFlush");
    return sendDcmd(VX_DCMD_CTRL_CACHE_FLUSH, mbox, nullptr, 0);
}

int32_t AdapterDataMfi::getsupportPersonalityChange(uint8_t* out) {
    debugLog(3, "Entering AdapterDataMfi::getsupportPersonalityChange");
    int32_t status = getCtlrInfo();
    debugLog(3, "Exiting AdapterDataMfi::getsupportPersonalityChange");
    if (status == 0) *out = reinterpret_cast<const uint8_t*>(ctrlInfo.get())[2024] & 0x03;
    return status;
}

int32_t AdapterDataMfi::setPersonality(uint16_t personality) { return setPersonality(personality, 0); }

int32_t AdapterDataMfi::setPersonality(uint16_t personality, uint16_t profileId) {
    debugLog(3, "Entering AdapterDataMfi::setPersonality");
    uint8_t mbox[12] = {};
    std::memcpy(mbox, &personality, sizeof(personality));
    std::memcpy(mbox + 2, &profileId, sizeof(profileId));
    int32_t status = sendDcmd(VX_DCMD_CTRL_PERSONALITY_SET, mbox, nullptr, 0);
    debugLog(3, "Exiting AdapterDataMfi::setPersonality");
    return status;
}

int32_t AdapterDataMfi::getIOVPrivateInfo(uint8_t* buffer) {
    debugLog(3, "Entering AdapterDataMfi::getIOVPrivateInfo");
    const uint8_t mbox[12] = {};
    int32_t status = sendDcmd(VX_DCMD_CTRL_IOV_PRIVATE_INFO_GET, mbox, buffer, 32);
    debugLog(3, "Exiting AdapterDataMfi::getIOVPrivateInfo");
    return status;
}

int32_t AdapterDataMfi::getAdpSASAddress(uint64_t* out) {
    debugLog(3, "Entering AdapterDataMfi::getAdpSASAddress");
    int32_t status = getMFCdata();
    debugLog(3, "Exiting AdapterDataMfi::getAdpSASAddress");
    if (status == 0) std::memcpy(out, mfcDefaults.get(), sizeof(*out));
    return status;
}

int32_t AdapterDataMfi::getWrPolicyDefaultChng(uint8_t* out) {
    debugLog(3, "Entering AdapterDataMfi::getWrPolicyDefaultChng");
    int32_t status = getMFCdata();
    if (status != 0) return status;
    uint8_t battery = 0;
    status = getCtrlInfoBbu(&battery);
    if (status != 0) return status;
    const uint8_t* mfc = reinterpret_cast<const uint8_t*>(mfcDefaults.get());
    uint8_t mode = mfc[12], second = mfc[14];
    if (mode == 0 || (mode == 1 && second == 0 && !battery))
        *out = 1;
    else if (mode == 1 && second == 0)
        *out = 0;
    else
        *out = 3;
    debugLog(3, "Exiting AdapterDataMfi::getWrPolicyDefaultChng");
    return 0;
}

int32_t AdapterDataMfi::getValidWrPolicyLstChng(ArrayList<uint8_t>** out) {
    debugLog(3, "Entering AdapterDataMfi::getValidWrPolicyLstChng");
    std::unique_ptr<ArrayList<uint8_t>> list(new ArrayList<uint8_t>(4));
    uint8_t battery = 0, ignored = 0;
    int32_t status = getCtrlInfoBbu(&battery);
    if (status == 0) status = getDefaultWrPolicy(&ignored);
    if (status == 0) status = getDefaultWriteCacheBadBBU(&ignored);
    if (status != 0) return status;
    uint8_t selectable = 0;
    // Unread, the policies would shrink to write-through alone.
    if ((status = isWritePolicy(&selectable)) == VX_STAT_BUSY) return status;
    list->add(1);
    if (battery && selectable == 1) {
        list->add(0);
        list->add(3);
    }
    *out = list.release();
    debugLog(3, "Exiting AdapterDataMfi::getValidWrPolicyLstChng");
    return 0;
}
