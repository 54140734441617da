// The controller data object: capability flags, RAID-level and strip-size limits, default
// policies, shutdown and restart.
#include <cstring>

#include "firmware/DcmdOpcodes.h"
#include "log/DebugLog.h"
#include "mfi/AdapterDataMfi.h"

namespace {

// The program's RAID level codes.
enum : uint8_t {
    kRaid0 = 0,
    kRaid1 = 1,
    kRaid5 = 5,
    kRaid6 = 6,
    kLevel17 = 17,
    kRaid10 = 32,
    kRaid50 = 33,
    kRaid60 = 34,
    kLevel35 = 35,
    kRaid00 = 36,
};

// The drives-per-span limit field of each level: a u16 at 1888 + 2 k.
struct LimitRow {
    uint8_t level;
    uint8_t k;
};
const LimitRow limitRows[] = {
    {kRaid0, 0}, {kRaid00, 0}, {kRaid1, 1},  {kRaid5, 2},  {kLevel17, 3},
    {kRaid6, 4}, {kRaid10, 5}, {kRaid50, 6}, {kRaid60, 7}, {kLevel35, 8},
};
const size_t kLimitBase = 1888;

uint16_t u16At(const void* record, size_t at) {
    uint16_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(record) + at, sizeof(v));
    return v;
}

ArrayList<uint8_t>* listOf(uint8_t first, uint8_t second) {
    ArrayList<uint8_t>* list = new ArrayList<uint8_t>(4);
    list->add(first);
    list->add(second);
    return list;
}

}  // namespace

int32_t AdapterDataMfi::isAllowMixInLd(uint8_t* out) { return readInfoBit(1520, 0x08, out); }
int32_t AdapterDataMfi::isAllowHDDSSDMix(uint8_t* out) { return readInfoBit(1520, 0x40, out); }
int32_t AdapterDataMfi::isAllowSSDMixInLd(uint8_t* out) { return readInfoBit(1520, 0x20, out); }
int32_t AdapterDataMfi::isGen2Card(uint8_t* out) { return readInfoBit(1507, 0x08, out); }
int32_t AdapterDataMfi::isPRL11Supported(uint8_t* out) { return readInfoBit(1501, 0x0C, out); }
int32_t AdapterDataMfi::isNewFrnCfgAPISupported(uint8_t* out) { return readInfoBit(1506, 0x10, out); }
int32_t AdapterDataMfi::isEnclEnumSupported(uint8_t* out) { return readInfoBit(1506, 0x20, out); }
int32_t AdapterDataMfi::isDskCachePlChnglb(uint8_t* out) { return readInfoBit(1508, 0x10, out); }
int32_t AdapterDataMfi::isExpanderPresent(uint8_t* out) { return readInfoBit(1456, 0x80, out); }
int32_t AdapterDataMfi::isAlarmPresent(uint8_t* out) { return readInfoBit(1456, 0x02, out); }
int32_t AdapterDataMfi::moreThan8Phys(uint8_t* out) { return readInfoBit(1506, 0x04, out); }
int32_t AdapterDataMfi::moreThan16Phys(uint8_t* out) { return readInfoBit(2027, 0x04, out); }

// The controller's bit is not honoured: the level is never offered.
int32_t AdapterDataMfi::isSRL03Supported(uint8_t* out) {
    int32_t status = getCtlrInfo();
    if (status == 0) *out = 0;
    return status;
}

int32_t AdapterDataMfi::isSlicingSupportedWithSpanning(uint8_t* out) {
    *out = 1;
    return 0;
}

int32_t AdapterDataMfi::doesControllerSupportPortNumInSmp(uint8_t* out) {
    debugLog(3, "AdapterDataMfi::doesControllerSupportPortNumInSmp Entering");
    int32_t status = getCtlrInfo();
    if (status != 0) return status;
    uint8_t flag = ctrlInfoBitSet(2124, 0x10) ? 1 : 0;
    if (out != nullptr) *out = flag;
    return flag;
}

int32_t AdapterDataMfi::getMaxAllowedVd(uint8_t* out) { return readInfoField(&VX_CTRL_INFO::maxLds, out); }
int32_t AdapterDataMfi::getMinStrpSz(uint8_t* out) { return readInfoField(&VX_CTRL_INFO::minStripSize, out); }
int32_t AdapterDataMfi::getMaxStrpSz(uint8_t* out) { return readInfoField(&VX_CTRL_INFO::maxStripSize, out); }

int32_t AdapterDataMfi::getValidStrpSzLst(ArrayList<uint8_t>** out) {
    int32_t status = getCtlrInfo();
    if (status != 0) return status;
    ArrayList<uint8_t>* list = new ArrayList<uint8_t>(4);
    for (unsigned code = ctrlInfo->minStripSize; code <= ctrlInfo->maxStripSize; ++code)
        list->add(static_cast<uint8_t>(code));
    *out = list;
    return 0;
}

int32_t AdapterDataMfi::getSupportedRaidLevels(ArrayList<uint8_t>** out) {
    int32_t status = getCtlrInfo();
    if (status != 0) return status;
    struct LevelBit {
        uint16_t byte;
        uint8_t mask;
        bool set;  // the level is offered when the bit is set (else when it is clear)
        uint8_t level;
    };
    static const LevelBit bits[] = {
        {1500, 0x01, true, kRaid0},  {1500, 0x02, true, kRaid1},   {1500, 0x04, true, kRaid5},
        {1500, 0x10, true, kRaid6},  {1501, 0x02, false, kRaid00}, {1500, 0x20, true, kRaid10},
        {1500, 0x40, true, kRaid50}, {1500, 0x80, true, kRaid60},
    };
    ArrayList<uint8_t>* list = new ArrayList<uint8_t>(4);
    for (const LevelBit& b : bits)
        if (ctrlInfoBitSet(b.byte, b.mask) == b.set) list->add(b.level);
    *out = list;
    return 0;
}

int32_t AdapterDataMfi::isMultiSpanRaidLevel(uint8_t level) {
    return level == kRaid10 || level == kRaid50 || level == kRaid60 || level == kRaid00 ? 1 : 0;
}

int32_t AdapterDataMfi::getMinSpanCount(uint8_t* out, uint8_t level) {
    *out = isMultiSpanRaidLevel(level) ? 2 : 1;
    return 0;
}

int32_t AdapterDataMfi::getMaxSpanCount(uint8_t* out, uint8_t level) {
    int32_t status = getCtlrInfo();
    if (status != 0) return status;
    *out = isMultiSpanRaidLevel(level) ? ctrlInfo->maxSpansPerVd : 1;
    if (level == kRaid1 && ctrlInfoBitSet(1958, 0x10)) *out = ctrlInfo->maxSpansPerVd;
    return 0;
}

// The level's u16 limit field; -1 for a level without one.
int32_t AdapterDataMfi::readLimitField(uint8_t level, uint16_t* field) {
    int32_t status = getCtlrInfo();
    if (status != 0) return status;
    for (const LimitRow& row : limitRows)
        if (row.level == level) {
            *field = u16At(ctrlInfo.get(), kLimitBase + 2u * row.k);
            return 0;
        }
    return -1;
}

int32_t AdapterDataMfi::getMinPdPerSpan(uint8_t* out, uint8_t level) {
    uint16_t field = 0;
    int32_t status = readLimitField(level, &field);
    if (status != 0) return status;
    uint8_t min = field & 0x0F;
    if (level == kRaid10 || level == kRaid50 || level == kRaid60) min = static_cast<uint8_t>(min / 2);
    uint32_t oem = 0;
    if ((level == kRaid6 || level == kRaid60) && getOem(&oem) == 0 && oem == 2) min = 4;
    *out = min;
    return 0;
}

int32_t AdapterDataMfi::getMaxPdPerSpan(uint8_t* out, uint8_t level) {
    int32_t status = getCtlrInfo();
    if (status != 0) return status;
    uint8_t prl11 = 0;
    uint32_t oem = 0;
    isPRL11Supported(&prl11);
    getOem(&oem);
    auto maxOf = [this](size_t at) { return static_cast<uint8_t>((u16At(ctrlInfo.get(), at) >> 4) & 0xFF); };
    switch (level) {
        case kRaid0:
        case kRaid00:
            *out = maxOf(1888);
            return 0;
        case kRaid1:
            *out = maxOf(prl11 ? 1904 : 1890);
            return 0;
        case kRaid5:
            *out = maxOf(1892);
            return 0;
        case kRaid6:
            *out = maxOf(1896);
            return 0;
        case kLevel17:
            *out = maxOf(1894);
            return 0;
        case kLevel35:
            *out = maxOf(1904);
            return 0;
        case kRaid10:
            if (prl11 && oem == 2) {
                // Without a span limit there is nothing to divide by.
                if (ctrlInfo->maxSpansPerVd == 0) return -1;
                *out = static_cast<uint8_t>(((u16At(ctrlInfo.get(), 1906) >> 4) & 0xFFF) / ctrlInfo->maxSpansPerVd);
            } else {
                *out = ctrlInfo->maxArmsPerVd;
            }
            return 0;
        case kRaid50:
        case kRaid60:
            *out = ctrlInfo->maxArmsPerVd;
            return 0;
        default:
            return -1;
    }
}

int32_t AdapterDataMfi::getDefaultCachePolicy(uint8_t* out) {
    int32_t status = getMFCdata();
    if (status == 0) *out = reinterpret_cast<const uint8_t*>(mfcDefaults.get())[15] == 1 ? 0 : 1;
    return status;
}

int32_t AdapterDataMfi::getDiskCertificationPolicy(uint8_t* out) {
    int32_t status = getMFCdata();
    if (status == 0) *out = reinterpret_cast<const uint8_t*>(mfcDefaults.get())[49];
    return status;
}

int32_t AdapterDataMfi::getDefaultDiskCachePolicy(uint8_t* out) {
    uint32_t oem = 0;
    int32_t status = getOem(&oem);
    if (status == 0) *out = oem == 6 || oem == 7 || oem == 9 ? 2 : 0;
    return status;
}

int32_t AdapterDataMfi::getValidWrPolicyLst(ArrayList<uint8_t>** out) {
    *out = listOf(1, 0);
    return 0;
}

int32_t AdapterDataMfi::getValidRdPolicyLst(ArrayList<uint8_t>** out) {
    *out = listOf(2, 0);
    return 0;
}

int32_t AdapterDataMfi::getValidCachePolicy(ArrayList<uint8_t>** out) {
    *out = listOf(1, 0);
    return 0;
}

int32_t AdapterDataMfi::adpShutDown(uint8_t value) {
    debugLog(3, "Entering AdapterDataMfi::adpShutDown");
    const uint8_t mbox[12] = {value};
    int32_t status = sendDcmd(VX_DCMD_CTRL_SHUTDOWN, mbox, nullptr, 0);
    debugLog(3, "Exiting AdapterDataMfi::adpShutDown retCode = %d", status);
    return status;
}

int32_t AdapterDataMfi::adpRestart(uint8_t value) {
    debugLog(3, "Entering AdapterDataMfi::adpRestart");
    const uint8_t mbox[12] = {0, value};
    int32_t status = sendDcmd(VX_DCMD_CTRL_SHUTDOWN, mbox, nullptr, 0);
    debugLog(3, "Exiting AdapterDataMfi::adpRestart retCode = %d", status);
    return status;
}

// Without validation by the firmware every configuration change counts as allowed.
int32_t AdapterDataMfi::configAllowed(uint8_t mask, uint8_t* out) {
    uint8_t validated = 0;
    int32_t status = doesFWSupportAllowedOpValdation(&validated);
    if (status != 0) return status;
    if (!validated) {
        *out = 1;
        return 0;
    }
    status = getConfigAllowedOps();
    if (status == 0) *out = (reinterpret_cast<const uint8_t*>(&allowedConfigOps)[0] & mask) ? 1 : 0;
    return status;
}

int32_t AdapterDataMfi::isClearConfigAllowed(uint8_t* out) { return configAllowed(0x02, out); }
int32_t AdapterDataMfi::isAddConfigAllowed(uint8_t* out) { return configAllowed(0x01, out); }
