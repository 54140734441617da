// VX_CTRL_INFO, the controller's self-description (reply of VX_DCMD_CTRL_GET_INFO and of
// QX_GET_CTRL_INFO), with its capability bits, and the OEM information reply.
#pragma once

#include <cstddef>
#include <cstdint>

// One firmware image component: name and version text; the rest is not read.
struct VX_IMAGE_COMPONENT {
    char name[8];
    char version[32];
    uint8_t reserved[32];
};
static_assert(sizeof(VX_IMAGE_COMPONENT) == 72, "an image component entry is 72 bytes");
static_assert(offsetof(VX_IMAGE_COMPONENT, version) == 8, "component version at 8");

// Valid entries of imageComponent and pendingImageComponent at most.
const uint32_t kMaxImageComponents = 8;

// The reservedN areas hold the bit bytes of ctrlInfoBits and bytes nothing reads.
struct VX_CTRL_INFO {
    uint16_t pciVendorId;
    uint16_t pciDeviceId;
    uint16_t pciSubVendorId;
    uint16_t pciSubDeviceId;
    uint8_t reserved8[2];
    char chipRevision[2];
    uint8_t reserved12[22];
    uint8_t pcieLinkRate;
    uint8_t reserved35[4];
    uint8_t frontEndPortCount;
    uint8_t reserved40[71];
    uint8_t backEndPortCount;
    uint8_t reserved112[68];
    uint32_t imageComponentCount;
    VX_IMAGE_COMPONENT imageComponent[8];
    uint32_t pendingImageComponentCount;
    VX_IMAGE_COMPONENT pendingImageComponent[8];
    uint8_t maxArmsPerVd;
    uint8_t maxSpansPerVd;
    uint8_t maxArrays;
    uint8_t maxLds;
    char productName[80];
    char serialNo[32];
    uint8_t reserved1456[4];
    uint32_t currentCtrlTime;
    uint16_t maxParallelCommands;
    uint16_t maxSgeCount;
    uint32_t maxDataTransferSize;
    uint16_t vdCount;
    uint8_t reserved1474[6];
    uint16_t pdCount;
    uint8_t reserved1482[4];
    uint16_t nvramSizeKB;
    uint16_t memorySizeMB;
    uint16_t flashSizeMB;
    uint16_t memCorrectableErrorCount;
    uint16_t memUnCorrectableErrorCount;
    uint8_t maxHANodes;
    uint8_t clusterActive;
    uint16_t maxStripsPerIo;
    uint8_t reserved1500[12];
    uint8_t minStripSize;
    uint8_t maxStripSize;
    uint8_t reserved1514[10];
    uint16_t eccBucketCount;
    uint8_t reserved1526[6];
    uint16_t appUpdateNeeded;
    uint16_t fwUpdateNeeded;
    uint8_t properties[64];
    char packageVersion[288];
    uint16_t spanDriveLimits[10];
    uint8_t reserved1908[12];
    uint16_t maxConfiguredPds;
    uint8_t reserved1922[4];
    uint16_t ddfSize;
    uint8_t maxLdsPerArray;
    uint8_t partitionsInDdf;
    uint8_t lockKeyBinding;
    uint8_t reserved1931[5];
    uint16_t maxConfigurableTiervaneSize;
    uint16_t currentSscSize;
    uint8_t reserved1940[14];
    uint16_t currentFwCacheSizeMB;
    uint8_t reserved1956[36];
    uint8_t maxDirectAttachedSpinupPerMin;
    uint8_t rocTemperature;
    uint8_t ctrlTemperature;
    uint8_t reserved1995[1];
    uint16_t maxConfigurablePds;
    uint8_t maxTransportableDgs;
    uint8_t reserved1999[5];
    uint8_t clusterDomainId[16];
    uint8_t reserved2020[1];
    uint8_t numVfsEnabled;
    uint8_t reserved2022[10];
    char cpldVersion[12];
    uint8_t reserved2044[338];
    uint8_t remainingSecureBootKeySlots;
    uint8_t reserved2383[1];
    uint16_t smartPollIntervalSec;
    uint8_t reserved2386[78];
};
static_assert(sizeof(VX_CTRL_INFO) == 2464, "controller information is 2464 bytes");
static_assert(offsetof(VX_CTRL_INFO, pciVendorId) == 0, "pciVendorId at 0");
static_assert(offsetof(VX_CTRL_INFO, pciDeviceId) == 2, "pciDeviceId at 2");
static_assert(offsetof(VX_CTRL_INFO, pciSubVendorId) == 4, "pciSubVendorId at 4");
static_assert(offsetof(VX_CTRL_INFO, pciSubDeviceId) == 6, "pciSubDeviceId at 6");
static_assert(offsetof(VX_CTRL_INFO, chipRevision) == 10, "chipRevision at 10");
static_assert(offsetof(VX_CTRL_INFO, pcieLinkRate) == 34, "pcieLinkRate at 34");
static_assert(offsetof(VX_CTRL_INFO, frontEndPortCount) == 39, "frontEndPortCount at 39");
static_assert(offsetof(VX_CTRL_INFO, backEndPortCount) == 111, "backEndPortCount at 111");
static_assert(offsetof(VX_CTRL_INFO, imageComponentCount) == 180, "imageComponentCount at 180");
static_assert(offsetof(VX_CTRL_INFO, imageComponent) == 184, "imageComponent at 184");
static_assert(offsetof(VX_CTRL_INFO, pendingImageComponentCount) == 760, "pendingImageComponentCount at 760");
static_assert(offsetof(VX_CTRL_INFO, pendingImageComponent) == 764, "pendingImageComponent at 764");
static_assert(offsetof(VX_CTRL_INFO, maxArmsPerVd) == 1340, "maxArmsPerVd at 1340");
static_assert(offsetof(VX_CTRL_INFO, maxSpansPerVd) == 1341, "maxSpansPerVd at 1341");
static_assert(offsetof(VX_CTRL_INFO, maxArrays) == 1342, "maxArrays at 1342");
static_assert(offsetof(VX_CTRL_INFO, maxLds) == 1343, "maxLds at 1343");
static_assert(offsetof(VX_CTRL_INFO, productName) == 1344, "productName at 1344");
static_assert(offsetof(VX_CTRL_INFO, serialNo) == 1424, "serialNo at 1424");
static_assert(offsetof(VX_CTRL_INFO, currentCtrlTime) == 1460, "currentCtrlTime at 1460");
static_assert(offsetof(VX_CTRL_INFO, maxParallelCommands) == 1464, "maxParallelCommands at 1464");
static_assert(offsetof(VX_CTRL_INFO, maxSgeCount) == 1466, "maxSgeCount at 1466");
static_assert(offsetof(VX_CTRL_INFO, maxDataTransferSize) == 1468, "maxDataTransferSize at 1468");
static_assert(offsetof(VX_CTRL_INFO, vdCount) == 1472, "vdCount at 1472");
static_assert(offsetof(VX_CTRL_INFO, pdCount) == 1480, "pdCount at 1480");
static_assert(offsetof(VX_CTRL_INFO, nvramSizeKB) == 1486, "nvramSizeKB at 1486");
static_assert(offsetof(VX_CTRL_INFO, memorySizeMB) == 1488, "memorySizeMB at 1488");
static_assert(offsetof(VX_CTRL_INFO, flashSizeMB) == 1490, "flashSizeMB at 1490");
static_assert(offsetof(VX_CTRL_INFO, memCorrectableErrorCount) == 1492, "memCorrectableErrorCount at 1492");
static_assert(offsetof(VX_CTRL_INFO, memUnCorrectableErrorCount) == 1494, "memUnCorrectableErrorCount at 1494");
static_assert(offsetof(VX_CTRL_INFO, maxHANodes) == 1496, "maxHANodes at 1496");
static_assert(offsetof(VX_CTRL_INFO, clusterActive) == 1497, "clusterActive at 1497");
static_assert(offsetof(VX_CTRL_INFO, maxStripsPerIo) == 1498, "maxStripsPerIo at 1498");
static_assert(offsetof(VX_CTRL_INFO, minStripSize) == 1512, "minStripSize at 1512");
static_assert(offsetof(VX_CTRL_INFO, maxStripSize) == 1513, "maxStripSize at 1513");
static_assert(offsetof(VX_CTRL_INFO, eccBucketCount) == 1524, "eccBucketCount at 1524");
static_assert(offsetof(VX_CTRL_INFO, appUpdateNeeded) == 1532, "appUpdateNeeded at 1532");
static_assert(offsetof(VX_CTRL_INFO, fwUpdateNeeded) == 1534, "fwUpdateNeeded at 1534");
static_assert(offsetof(VX_CTRL_INFO, properties) == 1536, "properties at 1536");
static_assert(offsetof(VX_CTRL_INFO, packageVersion) == 1600, "packageVersion at 1600");
static_assert(offsetof(VX_CTRL_INFO, spanDriveLimits) == 1888, "spanDriveLimits at 1888");
static_assert(offsetof(VX_CTRL_INFO, maxConfiguredPds) == 1920, "maxConfiguredPds at 1920");
static_assert(offsetof(VX_CTRL_INFO, ddfSize) == 1926, "ddfSize at 1926");
static_assert(offsetof(VX_CTRL_INFO, maxLdsPerArray) == 1928, "maxLdsPerArray at 1928");
static_assert(offsetof(VX_CTRL_INFO, partitionsInDdf) == 1929, "partitionsInDdf at 1929");
static_assert(offsetof(VX_CTRL_INFO, lockKeyBinding) == 1930, "lockKeyBinding at 1930");
static_assert(offsetof(VX_CTRL_INFO, maxConfigurableTiervaneSize) == 1936, "maxConfigurableTiervaneSize at 1936");
static_assert(offsetof(VX_CTRL_INFO, currentSscSize) == 1938, "currentSscSize at 1938");
static_assert(offsetof(VX_CTRL_INFO, currentFwCacheSizeMB) == 1954, "currentFwCacheSizeMB at 1954");
static_assert(offsetof(VX_CTRL_INFO, maxDirectAttachedSpinupPerMin) == 1992, "maxDirectAttachedSpinupPerMin at 1992");
static_assert(offsetof(VX_CTRL_INFO, rocTemperature) == 1993, "rocTemperature at 1993");
static_assert(offsetof(VX_CTRL_INFO, ctrlTemperature) == 1994, "ctrlTemperature at 1994");
static_assert(offsetof(VX_CTRL_INFO, maxConfigurablePds) == 1996, "maxConfigurablePds at 1996");
static_assert(offsetof(VX_CTRL_INFO, maxTransportableDgs) == 1998, "maxTransportableDgs at 1998");
static_assert(offsetof(VX_CTRL_INFO, clusterDomainId) == 2004, "clusterDomainId at 2004");
static_assert(offsetof(VX_CTRL_INFO, numVfsEnabled) == 2021, "numVfsEnabled at 2021");
static_assert(offsetof(VX_CTRL_INFO, cpldVersion) == 2032, "cpldVersion at 2032");
static_assert(offsetof(VX_CTRL_INFO, remainingSecureBootKeySlots) == 2382, "remainingSecureBootKeySlots at 2382");
static_assert(offsetof(VX_CTRL_INFO, smartPollIntervalSec) == 2384, "smartPollIntervalSec at 2384");

// A capability or state bit of VX_CTRL_INFO: the mask on the byte at the offset.
struct CtrlInfoBit {
    const char* name;
    uint16_t byte;
    uint8_t mask;
};

extern const CtrlInfoBit ctrlInfoBits[];
extern const uint32_t ctrlInfoBitCount;

enum CtrlInfoBitId : uint16_t {
#define CTRL_INFO_BIT(name, byte, mask) kCtrlInfo_##name,
#include "firmware/CtrlInfoBits.def"
#undef CTRL_INFO_BIT
};

// Whether every bit of the mask is set (any bit, for masks of several bits, with any = true).
bool ctrlInfoBit(const VX_CTRL_INFO& info, CtrlInfoBitId bit);
void setCtrlInfoBit(VX_CTRL_INFO& info, CtrlInfoBitId bit, bool on);
// The bit of that name, or null.
const CtrlInfoBit* findCtrlInfoBit(const char* name);

// Reply of VX_DCMD_CTRL_OEM_INFO_GET.
struct VX_OEM_INFO {
    uint8_t oemId;
    uint8_t reserved1;
    uint8_t sasDisable;
    uint8_t reserved3[21];
};
static_assert(sizeof(VX_OEM_INFO) == 24, "OEM information is 24 bytes");
static_assert(offsetof(VX_OEM_INFO, sasDisable) == 2, "sasDisable at 2");
