// The controller data's battery and backup-module accessors and derived states.
#include <cstring>

#include "firmware/DcmdOpcodes.h"
#include "firmware/FwStatus.h"
#include "mfi/AdapterDataMfi.h"

namespace {

bool bit(uint32_t word, unsigned n) { return (word >> n) & 1u; }

// fwStatus bits that make a battery of the type non-optimal.
uint32_t typeMask(uint8_t type) {
    switch (type) {
        case 1:
        case 4:
            return 0xC73;
        case 2:
            return 0xC01;
        case 5:
            return 0xC03;
        case 6:
            return 0x24C03;  // bits 0, 1, 10, 11, 14, 17
        case 7:
            return 0x8060B;
        default:
            return 0;
    }
}

}  // namespace

int32_t AdapterDataMfi::getBatteryState(uint8_t* out) {
    int32_t status = getCtlrInfo();
    if (status != 0) return status;
    *out = 255;
    int32_t s = getBatteryInfo();
    if (s == VX_STAT_NOT_PRESENT || !ctrlInfoBitSet(1456, 0x01)) {
        *out = 0;
        return 0;
    }
    // A status record that could not be read answers its own status.
    if (s != 0) return s;
    uint32_t fw = bbuStatus->fwStatus;
    uint8_t type = bbuStatus->batteryType;
    if (bit(fw, 0) || type == 0) {
        *out = 0;
        return 0;
    }
    uint32_t m = fw & typeMask(type);
    if (type == 6 && bit(fw, 15) && m == 0) m = 1;
    if (m == 0) {
        *out = 1;
        return 0;
    }
    if ((type == 1 || type == 2 || type == 4) && bit(fw, 10)) {
        *out = 2;
        return 0;
    }
    if ((type == 5 || type == 6) && bit(fw, 10) && !bit(fw, 5)) {
        *out = 2;
        return 0;
    }
    if (bit(fw, 6) || bit(fw, 1) || bit(fw, 11) || bit(fw, 4) || bit(fw, 14)) {
        *out = 3;
        return 0;
    }
    if (bit(fw, 5)) *out = 4;
    if (bit(fw, 17))
        *out = 6;
    else if (bit(fw, 15))
        *out = 7;
    return 0;
}

int32_t AdapterDataMfi::getBatteryTemperature(uint8_t* out) {
    int32_t status = getCtlrInfo();
    if (status != 0) return status;
    if (!ctrlInfoBitSet(1456, 0x01)) return 0;
    status = getBatteryInfo();
    if (status == 0) *out = static_cast<uint8_t>(bbuStatus->temperature & 0xFF);
    return status;
}

int32_t AdapterDataMfi::getBatteryTemperatureStatus(uint8_t* out) {
    int32_t status = getCtlrInfo();
    if (status != 0) return status;
    if (!ctrlInfoBitSet(1456, 0x01)) return 0;
    status = getBatteryInfo();
    if (status == 0) *out = bit(bbuStatus->fwStatus, 2) ? 1 : 0;
    return status;
}

#define BBU_GET(op, fetch, member, expr, type)  \
    int32_t AdapterDataMfi::op(type* out) {     \
        int32_t status = fetch();               \
        if (status == 0) *out = (member)->expr; \
        return status;                          \
    }
BBU_GET(getBatteryType, getBatteryInfo, bbuStatus, batteryType, uint8_t)
BBU_GET(getBatterySubType, getBatteryInfo, bbuStatus, batterySubType, uint8_t)
BBU_GET(getBatteryFullCapacity, getBatteryCapacityInfo, bbuCapacityInfo, fullChargeCapacity, uint16_t)
BBU_GET(getBatteryRemainingCapacity, getBatteryCapacityInfo, bbuCapacityInfo, remainingCapacity, uint16_t)
BBU_GET(getBattRelativeStateOfCharge, getBatteryCapacityInfo, bbuCapacityInfo, relativeStateOfCharge, uint16_t)
BBU_GET(getBattAvgTimeToEmpty, getBatteryCapacityInfo, bbuCapacityInfo, avgTimeToEmpty, uint16_t)
BBU_GET(getBatteryAutoLearnMode, getBBUProperties, bbuProperties, autoLearnMode, uint8_t)
BBU_GET(getBatteryAutoLearnPeriod, getBBUProperties, bbuProperties, autoLearnPeriod, uint32_t)
BBU_GET(getBatteryNextLearnTime, getBBUProperties, bbuProperties, nextLearnTime, uint32_t)
#undef BBU_GET

int32_t AdapterDataMfi::isBBUTransparentLearnSet(uint8_t* out) {
    int32_t status = getBatteryInfo();
    if (status == 0) *out = bit(bbuStatus->fwStatus, 13) ? 1 : 0;
    return status;
}

int32_t AdapterDataMfi::isI2cErrorsDetected(uint8_t* out) {
    int32_t status = getBatteryInfo();
    if (status == 0) *out = bit(bbuStatus->fwStatus, 9) ? 1 : 0;
    return status;
}

int32_t AdapterDataMfi::getBatteryDesignInfoTransparentLearnsSupport(uint8_t* out) {
    int32_t status = getBatteryDesignInfo();
    if (status == 0) *out = bbuDesignInfo->transparentLearnSupport != 0 ? 1 : 0;
    return status;
}

int32_t AdapterDataMfi::getBatteryDeviceName(const char** out) {
    int32_t status = getBatteryDesignInfo();
    if (status != 0) return status;
    // The name field is not always terminated by the firmware.
    bbuDesignInfo->deviceName[sizeof(bbuDesignInfo->deviceName) - 1] = '\0';
    *out = bbuDesignInfo->deviceName;
    return 0;
}

int32_t AdapterDataMfi::getBatteryInfoFlag(uint8_t* out) {
    int32_t status = getBatteryInfo();
    *out = (status == 0 && !bit(bbuStatus->fwStatus, 0)) ? 1 : 0;
    return status;
}

int32_t AdapterDataMfi::setBatteryAutoLearnMode(uint8_t* mode) {
    if (mode == nullptr) return -1;
    int32_t status = getBBUProperties();
    if (status != 0) return status;
    bbuProperties->autoLearnMode = *mode;
    return sendDcmd(VX_DCMD_BBU_SET_PROPERTIES, bbuProperties.get());
}

int32_t AdapterDataMfi::getWritePolicyChngReason(uint8_t* out) {
    int32_t status = getCtlrInfo();
    if (status != 0) return status;
    int32_t s = getBatteryInfo();
    if (!ctrlInfoBitSet(1456, 0x01)) {
        *out = 0;
        return s;
    }
    if (s != 0) return s;
    uint32_t fw = bbuStatus->fwStatus;
    uint8_t type = bbuStatus->batteryType;
    if (type == 0)
        *out = 0;
    else if (bit(fw, 10))
        *out = 1;
    else if (bit(fw, 11))
        *out = 2;
    else if (type == 2) {
    } else if (bit(fw, 5) || bit(fw, 6) || bit(fw, 4) || bit(fw, 1))
        *out = 3;
    else if (bit(fw, 14))
        *out = 5;
    else if (bit(fw, 17))
        *out = 6;
    else if (bit(fw, 9))
        *out = 7;
    return s;
}

int32_t AdapterDataMfi::getBbuStatus(uint8_t* out) {
    std::memset(out, 0, sizeof(VX_BBU_STATUS));
    return sendDcmd(VX_DCMD_BBU_GET_STATUS, out);
}

int32_t AdapterDataMfi::getBbuFwStatus(uint32_t* out) {
    VX_BBU_STATUS fresh;
    int32_t status = getBbuStatus(reinterpret_cast<uint8_t*>(&fresh));
    if (status == 0) *out = fresh.fwStatus;
    return status;
}

int32_t AdapterDataMfi::isBBUPresent(uint8_t* out) {
    VX_BBU_STATUS fresh;
    int32_t s = getBbuStatus(reinterpret_cast<uint8_t*>(&fresh));
    int32_t status = getCtlrInfo();
    if (status != 0) return status;
    if (s == 0)
        *out = 1;
    else if (s == VX_STAT_NOT_PRESENT || !ctrlInfoBitSet(1456, 0x01))
        *out = 0;
    return s;
}

int32_t AdapterDataMfi::getBbuOverallStatus(uint8_t* out) {
    int32_t status = getCtlrInfo();
    if (status != 0) return status;
    if (!ctrlInfoBitSet(1456, 0x01)) {
        *out = 1;
        return 0;
    }
    VX_BBU_STATUS fresh;
    status = getBbuStatus(reinterpret_cast<uint8_t*>(&fresh));
    if (status != 0) return status;
    uint32_t fw = fresh.fwStatus;
    uint8_t type = fresh.batteryType;
    if (bit(fw, 0) || type == 0) {
        *out = 1;
        return 0;
    }
    if ((type == 1 || type == 2 || type == 4 || type == 5 || type == 6) && (fw & typeMask(type)) == 0) {
        *out = 0;
        return 0;
    }
    if (bit(fw, 10) || bit(fw, 5)) {
        if (bit(fw, 17) || bit(fw, 15)) *out = 4;
        return 0;
    }
    bool failing = false;
    if (type == 2) failing = bit(fw, 11);
    if (type == 1 || type == 4 || type == 5) failing = bit(fw, 1) || bit(fw, 11);
    if (type == 6) failing = bit(fw, 11) || bit(fw, 1) || bit(fw, 9) || bit(fw, 14);
    if (failing) {
        *out = 2;
        return 0;
    }
    *out = bit(fw, 6) ? 3 : 5;
    return 0;
}
