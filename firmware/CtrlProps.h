// Controller records besides the info record: properties (64 and 128 bytes), BIOS data with its
// checksum, manufacturing defaults and page, allowed configuration operations, event-log info.
#pragma once

#include <cstddef>
#include <cstdint>

struct VX_CTLR_PROP {
    uint16_t seqNum;
    uint16_t predFailPollInterval;
    uint16_t intThrottleCount;
    uint16_t intThrottleTimeUs;
    uint8_t rebuildRate;
    uint8_t patrolReadRate;
    uint8_t bgiRate;
    uint8_t ccRate;
    uint8_t reconRate;
    uint8_t cacheFlushInterval;
    uint8_t spinupDriveCount;
    uint8_t spinupDelay;
    uint8_t clusterState;
    uint8_t coercionMode;
    uint8_t alarmState;
    uint8_t autoRbldState;
    uint8_t batteryWarningState;
    uint8_t eccBucketSize;
    uint16_t eccBucketLeakRate;
    uint8_t restoreHotSpareOnInsertState;
    uint8_t exposeEnclDevicesState;
    uint8_t maintPdFailHistState;
    uint8_t hostRequestReorderDisabled;
    uint8_t abortCcOnErrorSetting;
    uint8_t loadBalanceState;
    uint8_t autoDetectBackPlaneState;
    uint8_t defaultSnapshotSpace;
    uint8_t flags32[5];  // bit bytes 32 to 36
    uint8_t reserved37;
    uint16_t spinDownTime;
    uint8_t defaultLdPsPolicy;
    uint8_t disableLdPsInterval;
    uint16_t disableLdPsTime;
    uint8_t spinUpEncDrvCnt;
    uint8_t spinUpEncDelay;
    uint8_t reserved46;
    uint8_t perfMode;  // bits 0 and 1
    uint8_t reserved48[8];
    uint16_t hddThermalPollInterval;
    uint16_t ssdThermalPollInterval;
    uint8_t jbodWriteCache;
    uint8_t pdDgd;  // detection type, corrective action, error threshold
    uint8_t reserved62[2];
};
static_assert(sizeof(VX_CTLR_PROP) == 64, "controller properties are 64 bytes");
static_assert(offsetof(VX_CTLR_PROP, rebuildRate) == 8, "rebuildRate at 8");
static_assert(offsetof(VX_CTLR_PROP, clusterState) == 16, "clusterState at 16");
static_assert(offsetof(VX_CTLR_PROP, alarmState) == 18, "alarmState at 18");
static_assert(offsetof(VX_CTLR_PROP, eccBucketLeakRate) == 22, "eccBucketLeakRate at 22");
static_assert(offsetof(VX_CTLR_PROP, restoreHotSpareOnInsertState) == 24, "restoreHotSpareOnInsertState at 24");
static_assert(offsetof(VX_CTLR_PROP, defaultSnapshotSpace) == 31, "defaultSnapshotSpace at 31");
static_assert(offsetof(VX_CTLR_PROP, flags32) == 32, "bit bytes from 32");
static_assert(offsetof(VX_CTLR_PROP, spinDownTime) == 38, "spinDownTime at 38");
static_assert(offsetof(VX_CTLR_PROP, defaultLdPsPolicy) == 40, "defaultLdPsPolicy at 40");
static_assert(offsetof(VX_CTLR_PROP, disableLdPsTime) == 42, "disableLdPsTime at 42");
static_assert(offsetof(VX_CTLR_PROP, spinUpEncDrvCnt) == 44, "spinUpEncDrvCnt at 44");
static_assert(offsetof(VX_CTLR_PROP, perfMode) == 47, "perfMode at 47");
static_assert(offsetof(VX_CTLR_PROP, hddThermalPollInterval) == 56, "hddThermalPollInterval at 56");
static_assert(offsetof(VX_CTLR_PROP, jbodWriteCache) == 60, "jbodWriteCache at 60");
static_assert(offsetof(VX_CTLR_PROP, pdDgd) == 61, "degraded-media byte at 61");

// Bit 0x20 of byte 33 (flags32[1]): JBOD enabled.
const uint32_t kCtlrPropJbodByte = 33;
const uint8_t kCtlrPropJbodMask = 0x20;

struct VX_CTLR_PROP_EXT {
    VX_CTLR_PROP base;
    uint16_t predFailDAInterval;
    uint8_t reserved66[62];
};
static_assert(sizeof(VX_CTLR_PROP_EXT) == 128, "extended controller properties are 128 bytes");
static_assert(offsetof(VX_CTLR_PROP_EXT, predFailDAInterval) == 64, "predFailDAInterval at 64");

struct VX_BIOS_DATA {
    uint16_t bootTargetId;  // 0xFFFF none
    uint8_t biosStatus;
    uint8_t biosBootMode;
    uint8_t reserved4[2];
    uint8_t biosDeviceExposure;
    uint8_t reserved7;
    uint8_t bootTargetIsPd;
    uint8_t biosEKMStatus;
    uint8_t biosABS;
    uint8_t reserved11[52];
    uint8_t checksum;
};
static_assert(sizeof(VX_BIOS_DATA) == 64, "BIOS data is 64 bytes");
static_assert(offsetof(VX_BIOS_DATA, biosStatus) == 2, "biosStatus at 2");
static_assert(offsetof(VX_BIOS_DATA, biosDeviceExposure) == 6, "biosDeviceExposure at 6");
static_assert(offsetof(VX_BIOS_DATA, bootTargetIsPd) == 8, "bootTargetIsPd at 8");
static_assert(offsetof(VX_BIOS_DATA, biosABS) == 10, "biosABS at 10");
static_assert(offsetof(VX_BIOS_DATA, checksum) == 63, "checksum at 63");

// Byte 63 such that the 64 bytes sum to 0 modulo 256.
uint8_t biosChecksum(const VX_BIOS_DATA& bios);
bool biosChecksumValid(const VX_BIOS_DATA& bios);

struct VX_MFC_DEFAULTS {
    uint64_t sasAddress;
    uint8_t phyPolarity;
    uint8_t reserved9;
    uint8_t defaultStripSize;
    uint8_t reserved11;
    uint8_t defaultWritePolicy;
    uint8_t defaultReadPolicy;
    uint8_t defaultWriteCacheBadBbu;
    uint8_t defaultCachedIo;
    uint8_t smartMode;
    uint8_t reserved17;
    uint8_t defaultCoercionMode;
    uint8_t zcrConfig;
    uint8_t dirtyLedShowsDriveActivity;
    uint8_t reserved21;
    uint8_t spinDownMode;
    uint8_t reserved23;
    uint8_t allowMixInEnclosure;
    uint8_t allowSasSataHddMixInVd;
    uint8_t reserved26;
    uint8_t maxChainedEnclosures;
    uint8_t bytes28[22];  // single-byte settings 28 to 49
    uint8_t treatR1EAsR10;
    uint8_t reserved51[3];
    uint8_t disableOnlineCtrlReset;
    uint8_t powerSavingsSupport;
    uint8_t reserved56[8];
    uint8_t flags64[3];  // bit bytes 64 to 66
    uint8_t reserved67;
    uint8_t cmeDetectTime;
    uint8_t reserved69[7];
};
static_assert(sizeof(VX_MFC_DEFAULTS) == 76, "manufacturing defaults are 76 bytes");
static_assert(offsetof(VX_MFC_DEFAULTS, defaultStripSize) == 10, "defaultStripSize at 10");
static_assert(offsetof(VX_MFC_DEFAULTS, defaultWritePolicy) == 12, "defaultWritePolicy at 12");
static_assert(offsetof(VX_MFC_DEFAULTS, smartMode) == 16, "smartMode at 16");
static_assert(offsetof(VX_MFC_DEFAULTS, defaultCoercionMode) == 18, "defaultCoercionMode at 18");
static_assert(offsetof(VX_MFC_DEFAULTS, spinDownMode) == 22, "spinDownMode at 22");
static_assert(offsetof(VX_MFC_DEFAULTS, allowMixInEnclosure) == 24, "allowMixInEnclosure at 24");
static_assert(offsetof(VX_MFC_DEFAULTS, maxChainedEnclosures) == 27, "maxChainedEnclosures at 27");
static_assert(offsetof(VX_MFC_DEFAULTS, treatR1EAsR10) == 50, "treatR1EAsR10 at 50");
static_assert(offsetof(VX_MFC_DEFAULTS, disableOnlineCtrlReset) == 54, "disableOnlineCtrlReset at 54");
static_assert(offsetof(VX_MFC_DEFAULTS, powerSavingsSupport) == 55, "powerSavingsSupport at 55");
static_assert(offsetof(VX_MFC_DEFAULTS, flags64) == 64, "bit bytes from 64");
static_assert(offsetof(VX_MFC_DEFAULTS, cmeDetectTime) == 68, "cmeDetectTime at 68");

// Reply of VX_DCMD_CTRL_MFC_MFG_GET. Dates pack day (bits 0-4), month (5-8), year (9-15).
struct VX_MFC_MFG {
    uint16_t mfgDate;
    char serialNumber[16];
    uint16_t reworkDate;
    char revision[8];
    uint8_t reserved28[4];
};
static_assert(sizeof(VX_MFC_MFG) == 32, "the manufacturing page is 32 bytes");
static_assert(offsetof(VX_MFC_MFG, reworkDate) == 18, "reworkDate at 18");
static_assert(offsetof(VX_MFC_MFG, revision) == 20, "revision at 20");

// Reply of VX_DCMD_CFG_ALLOWED_OPS_GET.
enum : uint8_t { kCfgAddAllowed = 0x01, kCfgClearAllowed = 0x02 };
struct VX_CONFIG_ALLOWED_OPS {
    uint8_t ops;
    uint8_t reserved1[3];
};
static_assert(sizeof(VX_CONFIG_ALLOWED_OPS) == 4, "allowed configuration operations are 4 bytes");

// Reply of VX_DCMD_CTRL_EVENT_GET_INFO: newest and oldest retained sequence numbers first.
struct VX_EVT_LOG_INFO {
    uint32_t newestSeqNum;
    uint32_t oldestSeqNum;
    uint32_t clearSeqNum;
    uint32_t shutdownSeqNum;
    uint32_t bootSeqNum;
};
static_assert(sizeof(VX_EVT_LOG_INFO) == 20, "event-log information is 20 bytes");
