// Finding, bounding, reading and writing the sections of a configuration record.
#include "firmware/ConfigData.h"

#include <cstring>

namespace {
const uint32_t kHeader = sizeof(VX_CONFIG_HEADER);
const uint32_t kLd = sizeof(VX_LD_CONFIG);
const uint32_t kSpare = sizeof(VX_SPARE);
}  // namespace

uint32_t configArrayOffset(ArrayLayout layout, uint32_t index) { return kHeader + index * arrayRecordSize(layout); }

uint32_t configLdOffset(ArrayLayout layout, uint32_t arrayCount, uint32_t index) {
    return configArrayOffset(layout, arrayCount) + index * kLd;
}

uint32_t configSpareOffset(ArrayLayout layout, uint32_t arrayCount, uint32_t ldCount, uint32_t index) {
    return configLdOffset(layout, arrayCount, ldCount) + index * kSpare;
}

uint32_t configRecordSize(ArrayLayout layout, uint32_t arrays, uint32_t lds, uint32_t spares) {
    return configSpareOffset(layout, arrays, lds, spares);
}

uint32_t configSecondReadLength(const VX_CONFIG_HEADER& header, ArrayLayout layout) {
    // 16-bit counts: at most 65535 x (544 + 256 + 40) + 32 bytes, well inside 32 bits.
    return configRecordSize(layout, header.arrayCount, header.logDrvCount, header.sparesCount);
}

ConfigCheck checkConfig(const uint8_t* record, uint32_t bytes, ArrayLayout layout) {
    if (record == nullptr || bytes < kHeader) return ConfigCheck::TooShort;
    VX_CONFIG_HEADER header;
    std::memcpy(&header, record, sizeof(header));
    if (header.size > bytes || header.size < kHeader) return ConfigCheck::TooShort;
    if ((header.arrayCount != 0 && header.arraySize != arrayRecordSize(layout)) ||
        (header.logDrvCount != 0 && header.logDrvSize != kLd) ||
        (header.sparesCount != 0 && header.sparesSize != kSpare))
        return ConfigCheck::WrongRecordSizes;
    if (configSecondReadLength(header, layout) > header.size) return ConfigCheck::CountsExceedSize;
    for (uint32_t i = 0; i < header.arrayCount; ++i) {
        uint32_t at = configArrayOffset(layout, i) + offsetof(VX_ARRAY, numDrives);
        uint16_t numDrives = record[at];
        if (layout == ArrayLayout::Extended) std::memcpy(&numDrives, record + at, sizeof(numDrives));
        if (numDrives > kMaxArrayDrives) return ConfigCheck::BadArray;
    }
    for (uint32_t j = 0; j < header.logDrvCount; ++j) {
        uint32_t at = configLdOffset(layout, header.arrayCount, j) + offsetof(VX_LD_CONFIG, params) +
                      offsetof(VX_LD_PARAMETERS, spanDepth);
        if (record[at] > kMaxLdSpans) return ConfigCheck::BadLd;
    }
    for (uint32_t m = 0; m < header.sparesCount; ++m) {
        uint32_t at =
            configSpareOffset(layout, header.arrayCount, header.logDrvCount, m) + offsetof(VX_SPARE, arrayCount);
        if (record[at] > kMaxSpareArrays) return ConfigCheck::BadSpare;
    }
    return ConfigCheck::Ok;
}

ConfigArray readConfigArray(const uint8_t* record, ArrayLayout layout, uint32_t index) {
    ConfigArray out;
    std::memset(&out, 0, sizeof(out));
    const uint8_t* at = record + configArrayOffset(layout, index);
    if (layout == ArrayLayout::Extended) {
        VX_ARRAY_EXT a;
        std::memcpy(&a, at, sizeof(a));
        out.size = a.size;
        out.numDrives = a.numDrives;
        out.arrayRef = a.arrayRef;
        for (uint32_t k = 0; k < kMaxArrayDrives; ++k) {
            out.pd[k].deviceId = a.pd[k].deviceId;
            out.pd[k].seqNum = a.pd[k].seqNum;
            out.pd[k].fwState = a.pd[k].fwState;
        }
    } else {
        VX_ARRAY a;
        std::memcpy(&a, at, sizeof(a));
        out.size = a.size;
        out.numDrives = a.numDrives;
        out.arrayRef = a.arrayRef;
        std::memcpy(out.pd, a.pd, sizeof(a.pd));
    }
    return out;
}

void writeConfigArray(uint8_t* record, ArrayLayout layout, uint32_t index, const ConfigArray& array) {
    uint8_t* at = record + configArrayOffset(layout, index);
    if (layout == ArrayLayout::Extended) {
        VX_ARRAY_EXT a;
        std::memset(&a, 0, sizeof(a));
        a.size = array.size;
        a.numDrives = array.numDrives;
        a.arrayRef = array.arrayRef;
        for (uint32_t k = 0; k < kMaxArrayDrives; ++k) {
            a.pd[k].deviceId = array.pd[k].deviceId;
            a.pd[k].seqNum = array.pd[k].seqNum;
            a.pd[k].fwState = array.pd[k].fwState;
        }
        std::memcpy(at, &a, sizeof(a));
    } else {
        VX_ARRAY a;
        std::memset(&a, 0, sizeof(a));
        a.size = array.size;
        a.numDrives = static_cast<uint8_t>(array.numDrives);
        a.arrayRef = array.arrayRef;
        std::memcpy(a.pd, array.pd, sizeof(a.pd));
        std::memcpy(at, &a, sizeof(a));
    }
}
