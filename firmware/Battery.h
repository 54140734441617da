// Battery and backup-module records: status, capacity, design and properties.
#pragma once

#include <cstddef>
#include <cstdint>

// VX_BBU_STATUS::fwStatus bits (a few of them).
enum : uint32_t {
    kBbuPackMissing = 1u << 0,
    kBbuVoltageLow = 1u << 1,
    kBbuTemperatureHigh = 1u << 2,
    kBbuCharging = 1u << 3,
    kBbuDischarging = 1u << 4,
    kBbuLearnCycleActive = 1u << 6,
    kBbuReplacementRequired = 1u << 10,
};

struct VX_BBU_STATUS {
    uint8_t batteryType;  // 0 none
    uint8_t batterySubType;
    uint8_t reserved2[4];
    uint16_t temperature;
    uint32_t fwStatus;
    uint8_t reserved12[52];
};
static_assert(sizeof(VX_BBU_STATUS) == 64, "battery status is 64 bytes");
static_assert(offsetof(VX_BBU_STATUS, temperature) == 6, "temperature at 6");
static_assert(offsetof(VX_BBU_STATUS, fwStatus) == 8, "fwStatus at 8");

struct VX_BBU_CAPACITY_INFO {
    uint16_t relativeStateOfCharge;
    uint8_t reserved2[2];
    uint16_t remainingCapacity;
    uint16_t fullChargeCapacity;
    uint8_t reserved8[2];
    uint16_t avgTimeToEmpty;
    uint8_t reserved12[36];
};
static_assert(sizeof(VX_BBU_CAPACITY_INFO) == 48, "battery capacity is 48 bytes");
static_assert(offsetof(VX_BBU_CAPACITY_INFO, remainingCapacity) == 4, "remainingCapacity at 4");
static_assert(offsetof(VX_BBU_CAPACITY_INFO, fullChargeCapacity) == 6, "fullChargeCapacity at 6");
static_assert(offsetof(VX_BBU_CAPACITY_INFO, avgTimeToEmpty) == 10, "avgTimeToEmpty at 10");

struct VX_BBU_DESIGN_INFO {
    uint8_t reserved0[26];
    char deviceName[22];
    uint8_t transparentLearnSupport;
    uint8_t reserved49[15];
};
static_assert(sizeof(VX_BBU_DESIGN_INFO) == 64, "battery design info is 64 bytes");
static_assert(offsetof(VX_BBU_DESIGN_INFO, deviceName) == 26, "deviceName at 26");
static_assert(offsetof(VX_BBU_DESIGN_INFO, transparentLearnSupport) == 48, "transparentLearnSupport at 48");

struct VX_BBU_PROPERTIES {
    uint32_t autoLearnPeriod;  // seconds
    uint32_t nextLearnTime;    // seconds since 2000-01-01 local time
    uint8_t reserved8;
    uint8_t autoLearnMode;
    uint8_t reserved10[22];
};
static_assert(sizeof(VX_BBU_PROPERTIES) == 32, "battery properties are 32 bytes");
static_assert(offsetof(VX_BBU_PROPERTIES, nextLearnTime) == 4, "nextLearnTime at 4");
static_assert(offsetof(VX_BBU_PROPERTIES, autoLearnMode) == 9, "autoLearnMode at 9");
