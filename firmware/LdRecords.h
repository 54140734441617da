// Logical-drive records: the LD reference, properties, parameters, spans, LD info, progress and
// the LD lists.
#pragma once

#include <cstddef>
#include <cstdint>

// The 4-byte LD reference of mailbox bytes 0 to 3: target id, 0, sequence number (little-endian).
inline uint32_t ldReference(uint8_t targetId, uint16_t seqNum) {
    return static_cast<uint32_t>(targetId) | (static_cast<uint32_t>(seqNum) << 16);
}
inline uint8_t ldReferenceTarget(uint32_t ref) { return static_cast<uint8_t>(ref & 0xFF); }
inline uint16_t ldReferenceSeqNum(uint32_t ref) { return static_cast<uint16_t>(ref >> 16); }

// Cache-policy byte bits.
enum : uint8_t {
    kLdCacheWriteBack = 0x01,
    kLdCacheReadAhead = 0x04,
    kLdCacheAdaptive = 0x08,
    kLdCacheWriteBackAlways = 0x10,
    kLdCacheCachedIo = 0x60,
};

// LD states of VX_LD_PARAMETERS::state.
enum : uint8_t { kLdOffline = 0, kLdPartiallyDegraded = 1, kLdDegraded = 2, kLdOptimal = 3 };

// Spans an LD can have.
const uint32_t kMaxLdSpans = 8;

struct VX_LD_PROPERTIES {
    uint8_t targetId;
    uint8_t reserved1;
    uint16_t seqNum;
    char name[16];
    uint8_t defaultCachePolicy;
    uint8_t accessPolicy;
    uint8_t diskCachePolicy;
    uint8_t currentCachePolicy;
    uint8_t noBgi;
    uint8_t ldFlags;
    uint8_t powerPolicy;
    uint8_t currentPowerSavings;
    uint8_t cacheBypass;
    uint8_t reserved29[3];
};
static_assert(sizeof(VX_LD_PROPERTIES) == 32, "LD properties are 32 bytes");
static_assert(offsetof(VX_LD_PROPERTIES, seqNum) == 2, "seqNum at 2");
static_assert(offsetof(VX_LD_PROPERTIES, name) == 4, "name at 4");
static_assert(offsetof(VX_LD_PROPERTIES, defaultCachePolicy) == 20, "defaultCachePolicy at 20");
static_assert(offsetof(VX_LD_PROPERTIES, accessPolicy) == 21, "accessPolicy at 21");
static_assert(offsetof(VX_LD_PROPERTIES, diskCachePolicy) == 22, "diskCachePolicy at 22");
static_assert(offsetof(VX_LD_PROPERTIES, currentCachePolicy) == 23, "currentCachePolicy at 23");
static_assert(offsetof(VX_LD_PROPERTIES, noBgi) == 24, "noBgi at 24");
static_assert(offsetof(VX_LD_PROPERTIES, ldFlags) == 25, "ldFlags at 25");
static_assert(offsetof(VX_LD_PROPERTIES, powerPolicy) == 26, "powerPolicy at 26");
static_assert(offsetof(VX_LD_PROPERTIES, currentPowerSavings) == 27, "currentPowerSavings at 27");
static_assert(offsetof(VX_LD_PROPERTIES, cacheBypass) == 28, "cacheBypass at 28");

struct VX_LD_PARAMETERS {
    uint8_t prl;
    uint8_t rlq;
    uint8_t srl;
    uint8_t stripeSize;
    uint8_t numDrivesPerSpan;
    uint8_t spanDepth;
    uint8_t state;
    uint8_t initState;
    uint8_t isConsistent;
    uint8_t reserved9;
    uint8_t encryptionType;
    uint8_t preservedCache;
    uint8_t badBlockStatus;
    uint8_t isSscd;
    uint8_t notReadyForOs;
    uint8_t sscdType;
    uint8_t powerSavingsOptions;
    uint8_t piEnabled;
    uint8_t accessPolicyStatus;
    uint8_t accessState;
    uint8_t flashVd;
    uint8_t reserved21[11];
};
static_assert(sizeof(VX_LD_PARAMETERS) == 32, "LD parameters are 32 bytes");
static_assert(offsetof(VX_LD_PARAMETERS, stripeSize) == 3, "stripeSize at 3");
static_assert(offsetof(VX_LD_PARAMETERS, spanDepth) == 5, "spanDepth at 5");
static_assert(offsetof(VX_LD_PARAMETERS, state) == 6, "state at 6");
static_assert(offsetof(VX_LD_PARAMETERS, isConsistent) == 8, "isConsistent at 8");
static_assert(offsetof(VX_LD_PARAMETERS, encryptionType) == 10, "encryptionType at 10");
static_assert(offsetof(VX_LD_PARAMETERS, sscdType) == 15, "sscdType at 15");
static_assert(offsetof(VX_LD_PARAMETERS, accessState) == 19, "accessState at 19");
static_assert(offsetof(VX_LD_PARAMETERS, flashVd) == 20, "flashVd at 20");

struct VX_LD_SPAN {
    uint64_t startBlock;
    uint64_t numBlocks;
    uint16_t arrayRef;
    uint8_t reserved18[6];
};
static_assert(sizeof(VX_LD_SPAN) == 24, "a span entry is 24 bytes");
static_assert(offsetof(VX_LD_SPAN, numBlocks) == 8, "numBlocks at 8");
static_assert(offsetof(VX_LD_SPAN, arrayRef) == 16, "arrayRef at 16");

// Background operations of VX_LD_PROGRESS::activeOps and pausedOps.
enum : uint32_t {
    kLdOpCc = 0x01,
    kLdOpBgi = 0x02,
    kLdOpFgi = 0x04,
    kLdOpRecon = 0x08,
    kLdOpErase = 0x10,
};

// 16-bit progress (65535 = 100 percent), then 16-bit elapsed seconds.
struct VX_PROGRESS {
    uint16_t progress;
    uint16_t elapsedSeconds;
};

struct VX_LD_PROGRESS {
    uint32_t activeOps;
    VX_PROGRESS cc;
    VX_PROGRESS bgi;
    VX_PROGRESS fgi;
    VX_PROGRESS recon;
    uint8_t reserved20[4];
    uint32_t pausedOps;
    uint8_t reserved28[8];
};
static_assert(sizeof(VX_LD_PROGRESS) == 36, "LD progress is 36 bytes");
static_assert(offsetof(VX_LD_PROGRESS, cc) == 4, "ccProgress at 4");
static_assert(offsetof(VX_LD_PROGRESS, recon) == 16, "reconProgress at 16");
static_assert(offsetof(VX_LD_PROGRESS, pausedOps) == 24, "pausedOps at 24");

struct VX_LD_INFO {
    VX_LD_PROPERTIES properties;
    VX_LD_PARAMETERS params;
    VX_LD_SPAN span[kMaxLdSpans];
    uint64_t size;
    VX_LD_PROGRESS progress;
    uint16_t ownerDeviceId;
    uint8_t reserved302;
    uint8_t haFlags;
    uint8_t reserved304[8];
    uint8_t naaId[16];  // bytes 8 to 11: creation time, big-endian seconds since 2000; top byte 0xFF: none
    uint8_t reserved328[56];
};
static_assert(sizeof(VX_LD_INFO) == 384, "LD info is 384 bytes");
static_assert(offsetof(VX_LD_INFO, params) == 32, "parameters at 32");
static_assert(offsetof(VX_LD_INFO, span) == 64, "span table at 64");
static_assert(offsetof(VX_LD_INFO, size) == 256, "size at 256");
static_assert(offsetof(VX_LD_INFO, progress) == 264, "progress at 264");
static_assert(offsetof(VX_LD_INFO, ownerDeviceId) == 300, "ownerDeviceId at 300");
static_assert(offsetof(VX_LD_INFO, haFlags) == 303, "haFlags at 303");
static_assert(offsetof(VX_LD_INFO, naaId) == 312, "naaId at 312");

// One entry of the LD list.
struct VX_LD_REF_ENTRY {
    uint8_t targetId;
    uint8_t reserved1;
    uint16_t seqNum;
    uint8_t state;
    uint8_t reserved5[3];
    uint64_t size;  // blocks
};
static_assert(sizeof(VX_LD_REF_ENTRY) == 16, "an LD list entry is 16 bytes");
static_assert(offsetof(VX_LD_REF_ENTRY, state) == 4, "state at 4");
static_assert(offsetof(VX_LD_REF_ENTRY, size) == 8, "size at 8");

const uint32_t kMaxLds = 256;

// Reply of VX_DCMD_LD_GET_LIST.
struct VX_LD_LIST {
    uint32_t ldCount;
    uint8_t reserved4[4];
    VX_LD_REF_ENTRY ld[kMaxLds];
};
static_assert(sizeof(VX_LD_LIST) == 4104, "the LD list is 4104 bytes");
static_assert(offsetof(VX_LD_LIST, ld) == 8, "entries from 8");

// Head of VX_LD_TARGETID_LIST (reply of VX_DCMD_LD_LIST_QUERY): count 8-bit target ids follow
// from byte 11.
struct VX_LD_TARGETID_LIST {
    uint32_t size;
    uint32_t count;
    uint8_t pad[3];
};
const uint32_t kLdTargetIdListIds = 11;

// Bad-block-management log counters of one logical drive.
struct VX_LD_BBM_LOG {
    uint64_t corrected;
    uint64_t uncorrected;
    uint8_t reserved16[16];
};
static_assert(sizeof(VX_LD_BBM_LOG) == 32, "a BBM log is 32 bytes");
// The counters of every logical drive: a count, 4 bytes unused, then the log of target id t at
// byte 8 + 32 t.
const uint32_t kBbmLogListEntries = 8192;
const uint32_t kBbmLogListHeader = 8;
const uint32_t kBbmLogListSize = kBbmLogListHeader + kBbmLogListEntries * sizeof(VX_LD_BBM_LOG);
static_assert(kBbmLogListSize == 262152, "the BBM log list is 262,152 bytes");
