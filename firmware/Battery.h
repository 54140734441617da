// Battery and backup-module records: status, capacity, design, properties, data pages, modes.
#pragma once

#include <cstddef>
#include <cstdint>

// VX_BBU_STATUS::fwStatus bits.
enum : uint32_t {
    kBbuPackMissing = 1u << 0,
    kBbuVoltageLow = 1u << 1,
    kBbuTemperatureHigh = 1u << 2,
    kBbuCharging = 1u << 3,
    kBbuDischarging = 1u << 4,
    kBbuLearnCycleRequested = 1u << 5,
    kBbuLearnCycleActive = 1u << 6,
    kBbuLearnCycleFailed = 1u << 7,
    kBbuLearnCycleTimeout = 1u << 8,
    kBbuI2cErrors = 1u << 9,
    kBbuReplacementRequired = 1u << 10,
    kBbuCapacityLow = 1u << 11,
    kBbuPeriodicLearnRequired = 1u << 12,
    kBbuTransparentLearn = 1u << 13,
    kBbuNoCacheOffloadSpace = 1u << 14,
    kBbuPackAboutToFail = 1u << 15,
    kBbuMicrocodeUpdateRequired = 1u << 17,
    kBbuNvCacheFaulty = 1u << 18,
    kBbuCableMissing = 1u << 19,
};

// Type code of the flash-backup module; 0 is no battery.
const uint8_t kBbuTypeModule = 6;

struct VX_BBU_STATUS {
    uint8_t batteryType;  // 0 none, 1-5 batteries, 6 the flash-backup module
    uint8_t batterySubType;
    uint16_t voltage;  // mV
    int16_t current;   // mA
    uint16_t temperature;
    uint32_t fwStatus;
    uint8_t reserved12[20];
    // Detail area, views by type: see the accessors of the battery reports.
    uint8_t detail[14];
    uint8_t retentionHours;  // byte 46, every type
    uint8_t reserved47[17];
};
static_assert(sizeof(VX_BBU_STATUS) == 64, "battery status is 64 bytes");
static_assert(offsetof(VX_BBU_STATUS, temperature) == 6, "temperature at 6");
static_assert(offsetof(VX_BBU_STATUS, fwStatus) == 8, "fwStatus at 8");
static_assert(offsetof(VX_BBU_STATUS, detail) == 32, "detail at 32");
static_assert(offsetof(VX_BBU_STATUS, retentionHours) == 46, "retentionHours at 46");

struct VX_BBU_CAPACITY_INFO {
    uint16_t relativeStateOfCharge;
    uint16_t absoluteStateOfCharge;
    uint16_t remainingCapacity;
    uint16_t fullChargeCapacity;
    uint16_t runTimeToEmpty;  // minutes; 0xFFFF not available
    uint16_t avgTimeToEmpty;
    uint16_t averageTimeToFull;
    uint16_t cycleCount;
    uint16_t maxError;
    uint16_t remainingCapacityAlarm;
    uint16_t remainingTimeAlarm;
    uint8_t reserved22[26];
};
static_assert(sizeof(VX_BBU_CAPACITY_INFO) == 48, "battery capacity is 48 bytes");
static_assert(offsetof(VX_BBU_CAPACITY_INFO, remainingCapacity) == 4, "remainingCapacity at 4");
static_assert(offsetof(VX_BBU_CAPACITY_INFO, fullChargeCapacity) == 6, "fullChargeCapacity at 6");
static_assert(offsetof(VX_BBU_CAPACITY_INFO, avgTimeToEmpty) == 10, "avgTimeToEmpty at 10");
static_assert(offsetof(VX_BBU_CAPACITY_INFO, remainingTimeAlarm) == 20, "remainingTimeAlarm at 20");

#pragma pack(push, 1)
struct VX_BBU_DESIGN_INFO {
    uint32_t mfgDate;  // bits 0-4 day, 5-8 month, 9-24 full year
    uint16_t designCapacity;
    uint16_t designVoltage;
    uint16_t dataRevision;
    uint16_t serialNumber;
    uint16_t packStatConfig;
    char mfgName[12];
    char deviceName[8];
    char deviceChemistry[13];
    uint8_t designMode;  // 0: no design modes
    uint8_t transparentLearnSupport;
    char moduleVersion[8];
    uint8_t appData;
    uint8_t reserved58[6];
};
#pragma pack(pop)
static_assert(sizeof(VX_BBU_DESIGN_INFO) == 64, "battery design info is 64 bytes");
static_assert(offsetof(VX_BBU_DESIGN_INFO, mfgName) == 14, "mfgName at 14");
static_assert(offsetof(VX_BBU_DESIGN_INFO, deviceName) == 26, "deviceName at 26");
static_assert(offsetof(VX_BBU_DESIGN_INFO, deviceChemistry) == 34, "deviceChemistry at 34");
static_assert(offsetof(VX_BBU_DESIGN_INFO, designMode) == 47, "designMode at 47");
static_assert(offsetof(VX_BBU_DESIGN_INFO, transparentLearnSupport) == 48, "transparentLearnSupport at 48");
static_assert(offsetof(VX_BBU_DESIGN_INFO, moduleVersion) == 49, "moduleVersion at 49");
static_assert(offsetof(VX_BBU_DESIGN_INFO, appData) == 57, "appData at 57");

struct VX_BBU_PROPERTIES {
    uint32_t autoLearnPeriod;    // seconds
    uint32_t nextLearnTime;      // seconds since 2000-01-01 local time
    uint8_t learnDelayInterval;  // hours
    uint8_t autoLearnMode;       // 0 enabled, 1 disabled, 2 warn via event
    uint8_t bbuMode;
    uint8_t reserved11;
    int32_t lastSuccessfulLearnTime;
    uint8_t reserved16[16];
};
static_assert(sizeof(VX_BBU_PROPERTIES) == 32, "battery properties are 32 bytes");
static_assert(offsetof(VX_BBU_PROPERTIES, nextLearnTime) == 4, "nextLearnTime at 4");
static_assert(offsetof(VX_BBU_PROPERTIES, autoLearnMode) == 9, "autoLearnMode at 9");
static_assert(offsetof(VX_BBU_PROPERTIES, lastSuccessfulLearnTime) == 12, "lastSuccessfulLearnTime at 12");

// Module page (mailbox byte 0 = 1) and capacitor-pack page (2) of the flash-backup module.
#pragma pack(push, 1)
struct VX_BBU_MODULE_PAGE {
    uint8_t reserved0[2];
    char pcbVersion[2];
    char batVersion[2];
    uint8_t serialNo[2];
    uint16_t mfgDate;  // bits 0-4 day, 5-8 month, 9-15 years since 1980
    char pcbAssemblyNo[11];
    char batPackAssemblyNo[10];
    uint8_t reserved31[33];
};
#pragma pack(pop)
static_assert(sizeof(VX_BBU_MODULE_PAGE) == 64, "module page is 64 bytes");
static_assert(offsetof(VX_BBU_MODULE_PAGE, mfgDate) == 8, "mfgDate at 8");
static_assert(offsetof(VX_BBU_MODULE_PAGE, batPackAssemblyNo) == 21, "batPackAssemblyNo at 21");

struct VX_BBU_MODE_ENTRY {
    uint8_t modeId;
    uint8_t retention;  // hours: 12, 24 or 48
    uint8_t serviceLife;
    uint8_t reserved3;
    uint8_t flags;  // bit 0 transparent learn
    uint8_t reserved5[3];
};
static_assert(sizeof(VX_BBU_MODE_ENTRY) == 8, "mode entry is 8 bytes");

// The mode list: a 32-bit count, then that many entries from byte 4.
const uint32_t kBbuModeListHead = 4;
// The list's length travels in 8 bits: at most this many entries fit one read.
const uint32_t kBbuModeListMaxEntries = (255 - kBbuModeListHead) / sizeof(VX_BBU_MODE_ENTRY);
