// VX_CONFIG_DATA, the configuration record: header, array records in the controller's layout
// (288 or 544 bytes), LD records, spare records; and how to find and bound its sections.
#pragma once

#include <cstddef>
#include <cstdint>

#include "firmware/LdRecords.h"

struct VX_CONFIG_HEADER {
    uint32_t size;
    uint16_t arrayCount;
    uint16_t arraySize;
    uint16_t logDrvCount;
    uint16_t logDrvSize;
    uint16_t sparesCount;
    uint16_t sparesSize;
    uint8_t reserved16[16];
};
static_assert(sizeof(VX_CONFIG_HEADER) == 32, "the configuration header is 32 bytes");
static_assert(offsetof(VX_CONFIG_HEADER, arrayCount) == 4, "arrayCount at 4");
static_assert(offsetof(VX_CONFIG_HEADER, arraySize) == 6, "arraySize at 6");
static_assert(offsetof(VX_CONFIG_HEADER, logDrvCount) == 8, "logDrvCount at 8");
static_assert(offsetof(VX_CONFIG_HEADER, logDrvSize) == 10, "logDrvSize at 10");
static_assert(offsetof(VX_CONFIG_HEADER, sparesCount) == 12, "sparesCount at 12");
static_assert(offsetof(VX_CONFIG_HEADER, sparesSize) == 14, "sparesSize at 14");

// Drive entries of an array record; device id 0xFFFF is a missing drive.
const uint32_t kMaxArrayDrives = 32;
const uint16_t kMissingDeviceId = 0xFFFF;

struct VX_ARRAY_PD {
    uint16_t deviceId;
    uint16_t seqNum;
    uint16_t fwState;
    uint8_t reserved6[2];
};
static_assert(sizeof(VX_ARRAY_PD) == 8, "a standard drive entry is 8 bytes");

struct VX_ARRAY {
    uint64_t size;  // blocks used on each drive
    uint8_t numDrives;
    uint8_t reserved9;
    uint16_t arrayRef;
    uint8_t reserved12[20];
    VX_ARRAY_PD pd[kMaxArrayDrives];
};
static_assert(sizeof(VX_ARRAY) == 288, "a standard array record is 288 bytes");
static_assert(offsetof(VX_ARRAY, numDrives) == 8, "numDrives at 8");
static_assert(offsetof(VX_ARRAY, arrayRef) == 10, "arrayRef at 10");
static_assert(offsetof(VX_ARRAY, pd) == 32, "drive entries at 32");

struct VX_ARRAY_EXT_PD {
    uint16_t deviceId;
    uint16_t seqNum;
    uint16_t fwState;
    uint8_t reserved6[10];
};
static_assert(sizeof(VX_ARRAY_EXT_PD) == 16, "an extended drive entry is 16 bytes");

struct VX_ARRAY_EXT {
    uint64_t size;
    uint16_t numDrives;
    uint16_t reserved10;
    uint16_t arrayRef;
    uint8_t reserved14[18];
    VX_ARRAY_EXT_PD pd[kMaxArrayDrives];
};
static_assert(sizeof(VX_ARRAY_EXT) == 544, "an extended array record is 544 bytes");
static_assert(offsetof(VX_ARRAY_EXT, numDrives) == 8, "numDrives at 8");
static_assert(offsetof(VX_ARRAY_EXT, arrayRef) == 12, "arrayRef at 12");
static_assert(offsetof(VX_ARRAY_EXT, pd) == 32, "drive entries at 32");

struct VX_LD_CONFIG {
    VX_LD_PROPERTIES properties;
    VX_LD_PARAMETERS params;
    VX_LD_SPAN span[kMaxLdSpans];
};
static_assert(sizeof(VX_LD_CONFIG) == 256, "an LD record is 256 bytes");
static_assert(offsetof(VX_LD_CONFIG, params) == 32, "parameters at 32");
static_assert(offsetof(VX_LD_CONFIG, span) == 64, "spans at 64");

// VX_SPARE::spareType bits.
enum : uint8_t { kSpareDedicated = 0x01, kSpareRevertible = 0x02, kSpareEnclAffinity = 0x04 };
const uint32_t kMaxSpareArrays = 16;

struct VX_SPARE {
    uint16_t deviceId;
    uint16_t seqNum;
    uint8_t spareType;
    uint8_t reserved5[2];
    uint8_t arrayCount;
    uint16_t arrayRef[kMaxSpareArrays];
};
static_assert(sizeof(VX_SPARE) == 40, "a spare record is 40 bytes");
static_assert(offsetof(VX_SPARE, spareType) == 4, "spareType at 4");
static_assert(offsetof(VX_SPARE, arrayCount) == 7, "arrayCount at 7");
static_assert(offsetof(VX_SPARE, arrayRef) == 8, "arrayRef at 8");

// The length of the first, header-sized read of a configuration.
const uint32_t kConfigFirstReadLength = 872;

// Which array record the controller uses; its value is the record's size.
enum class ArrayLayout : uint16_t { Standard = 288, Extended = 544 };

inline uint32_t arrayRecordSize(ArrayLayout layout) { return static_cast<uint32_t>(layout); }

// Byte positions inside a record, by the controller's layout and the header's counts.
uint32_t configArrayOffset(ArrayLayout layout, uint32_t index);
uint32_t configLdOffset(ArrayLayout layout, uint32_t arrayCount, uint32_t index);
uint32_t configSpareOffset(ArrayLayout layout, uint32_t arrayCount, uint32_t ldCount, uint32_t index);
// 32 + arrays x layout size + LDs x 256 + spares x 40.
uint32_t configRecordSize(ArrayLayout layout, uint32_t arrays, uint32_t lds, uint32_t spares);

// The length of the second read: the whole record as the header's counts give it.
uint32_t configSecondReadLength(const VX_CONFIG_HEADER& header, ArrayLayout layout);

enum class ConfigCheck {
    Ok,
    TooShort,          // fewer bytes than the header, or than the header's size
    WrongRecordSizes,  // arraySize not the controller's layout, or LD or spare sizes not 256 and 40
    CountsExceedSize,  // the counts need more bytes than the record has
    BadArray,          // an array with more than 32 drives
    BadLd,             // an LD with more than 8 spans
    BadSpare,          // a spare serving more than 16 arrays
};

// Checks a record of `bytes` bytes before anything walks it.
ConfigCheck checkConfig(const uint8_t* record, uint32_t bytes, ArrayLayout layout);

// One array record read in either layout.
struct ConfigArray {
    uint64_t size;
    uint16_t numDrives;
    uint16_t arrayRef;
    VX_ARRAY_PD pd[kMaxArrayDrives];  // deviceId, seqNum and fwState of each entry
};

// Reads array `index` of a checked record; writes one into a record of the layout.
ConfigArray readConfigArray(const uint8_t* record, ArrayLayout layout, uint32_t index);
void writeConfigArray(uint8_t* record, ArrayLayout layout, uint32_t index, const ConfigArray& array);
