// Drive records: the drive list with its address entries, _VX_PD_INFO, the spin-up request.
#pragma once

#include <cstddef>
#include <cstdint>

// Firmware drive states (_VX_PD_INFO::fwState, and the state a state-set command sends).
enum : uint16_t {
    kPdUnconfiguredGood = 0x00,
    kPdUnconfiguredBad = 0x01,
    kPdHotSpare = 0x02,
    kPdSanitizing = 0x04,
    kPdOffline = 0x10,
    kPdFailed = 0x11,
    kPdRebuild = 0x14,
    kPdOnline = 0x18,
    kPdCopyback = 0x20,
    kPdSystem = 0x40,  // JBOD
    kPdUnconfiguredShielded = 0x80,
    kPdHotSpareShielded = 0x82,
    kPdConfiguredShielded = 0x90,
};

// _VX_PD_INFO::driveTypeFlags bits.
enum : uint8_t {
    kPdTypeVdMember = 0x02,
    kPdTypeGlobalSpare = 0x04,
    kPdTypeDedicatedSpare = 0x08,
    kPdTypeForeign = 0x10
};

// Interface codes, bits 4 to 7 of _VX_PD_INFO::interfaceType and the whole of deviceInterfaceType.
enum : uint8_t { kPdIfScsi = 1, kPdIfSas = 2, kPdIfSata = 3, kPdIfFc = 4, kPdIfNvme = 5, kPdIfAhci = 6 };

// SCSI peripheral device types of the drive list.
enum : uint8_t { kScsiDevDisk = 0x00, kScsiDevEnclosure = 0x0D };

struct VX_PD_ADDRESS {
    uint16_t deviceId;
    uint16_t enclDeviceId;
    uint8_t enclIndex;
    uint8_t slotNumber;
    uint8_t scsiDevType;
    uint8_t reserved7[17];
};
static_assert(sizeof(VX_PD_ADDRESS) == 24, "a drive list entry is 24 bytes");
static_assert(offsetof(VX_PD_ADDRESS, enclIndex) == 4, "enclIndex at 4");
static_assert(offsetof(VX_PD_ADDRESS, scsiDevType) == 6, "scsiDevType at 6");

// Head of VX_PD_LIST (reply of VX_DCMD_PD_GET_LIST and VX_DCMD_PD_LIST_QUERY): count address
// entries follow from byte 8.
struct VX_PD_LIST {
    uint32_t size;
    uint32_t count;
};
static_assert(sizeof(VX_PD_LIST) == 8, "the drive list head is 8 bytes");

struct _VX_PD_INFO {
    uint16_t deviceId;
    uint16_t seqNum;
    uint8_t inquiry[96];  // vendor at record bytes 12-19, product 20-35, revision 36-39, serial 40-59
    uint8_t vpd83[64];
    uint8_t notSupported;
    uint8_t scsiDevType;
    uint8_t connectedPorts;
    uint8_t deviceSpeed;
    uint32_t mediaErrCount;
    uint32_t otherErrCount;
    uint32_t predFailCount;
    uint32_t lastPredFailEventSeqNum;
    uint16_t fwState;
    uint8_t disabledForRemoval;
    uint8_t linkSpeed;
    uint8_t driveTypeFlags;
    uint8_t interfaceType;  // bits 4 to 7
    uint8_t reserved190[2];
    uint8_t pathCount;
    uint8_t pathFlags;
    uint8_t connectorIndex[2];
    uint8_t connectedPortNumber[2];
    uint8_t reserved198[2];
    uint64_t sasAddr[2];
    uint8_t reserved216[16];
    uint64_t rawSize;
    uint64_t nonCoercedSize;
    uint64_t coercedSize;
    uint16_t enclDeviceId;
    uint8_t enclIndex;
    uint8_t slotNumber;
    uint8_t reserved260[34];
    uint8_t vpd83Ext[64];
    uint8_t powerState;  // 0 spun up, 1 spun down, 255 in transition
    uint8_t enclPosition;
    uint8_t eligibilityFlags;
    uint8_t copybackFlags;
    uint8_t operationFlags;
    uint8_t removalFlags;
    uint16_t copybackPartnerId;
    uint16_t enclPartnerDeviceId;
    uint16_t securityFlags;
    uint8_t mediaType;  // 0 HDD, 1 SSD
    uint8_t notCertified;
    char bridgeVendor[8];
    char bridgeProductId[8];
    uint8_t reserved388[8];
    char bridgeRevision[4];
    uint8_t bridgePresent;
    uint8_t deviceInterfaceType;
    uint8_t temperature;  // degrees Celsius, 0xFF not reported
    uint8_t blockExponent;
    uint16_t blockSize;  // 0 means 512
    uint8_t nvmeLaneWidth;
    uint8_t reserved407;
    uint8_t piFlags;
    uint8_t epdFlags;
    uint8_t eraseFlags;
    uint8_t reserved411;
    uint8_t lastDiagnostics[8];
    uint8_t shieldCounter;
    uint8_t passiveLinkSpeed;
    uint8_t reserved422[2];
    uint32_t bbmErrorCount;
    uint8_t boxNumber;
    uint8_t lifeUsedPercent;
    uint16_t lifeRemainingDays;
    uint8_t reserved432[80];
};
static_assert(sizeof(_VX_PD_INFO) == 512, "drive info is 512 bytes");
static_assert(offsetof(_VX_PD_INFO, inquiry) == 4, "inquiry at 4");
static_assert(offsetof(_VX_PD_INFO, vpd83) == 100, "VPD page 0x83 at 100");
static_assert(offsetof(_VX_PD_INFO, notSupported) == 164, "not-supported flag at 164");
static_assert(offsetof(_VX_PD_INFO, deviceSpeed) == 167, "device speed at 167");
static_assert(offsetof(_VX_PD_INFO, mediaErrCount) == 168, "media errors at 168");
static_assert(offsetof(_VX_PD_INFO, predFailCount) == 176, "predictive failures at 176");
static_assert(offsetof(_VX_PD_INFO, fwState) == 184, "firmware state at 184");
static_assert(offsetof(_VX_PD_INFO, driveTypeFlags) == 188, "drive-type flags at 188");
static_assert(offsetof(_VX_PD_INFO, interfaceType) == 189, "interface at 189");
static_assert(offsetof(_VX_PD_INFO, pathCount) == 192, "path count at 192");
static_assert(offsetof(_VX_PD_INFO, connectorIndex) == 194, "connector indexes at 194");
static_assert(offsetof(_VX_PD_INFO, sasAddr) == 200, "SAS addresses at 200");
static_assert(offsetof(_VX_PD_INFO, rawSize) == 232, "raw size at 232");
static_assert(offsetof(_VX_PD_INFO, coercedSize) == 248, "coerced size at 248");
static_assert(offsetof(_VX_PD_INFO, enclDeviceId) == 256, "enclosure device id at 256");
static_assert(offsetof(_VX_PD_INFO, slotNumber) == 259, "slot at 259");
static_assert(offsetof(_VX_PD_INFO, vpd83Ext) == 294, "VPD continuation at 294");
static_assert(offsetof(_VX_PD_INFO, powerState) == 358, "power state at 358");
static_assert(offsetof(_VX_PD_INFO, eligibilityFlags) == 360, "eligibility flags at 360");
static_assert(offsetof(_VX_PD_INFO, removalFlags) == 363, "removal flags at 363");
static_assert(offsetof(_VX_PD_INFO, enclPartnerDeviceId) == 366, "enclosure partner at 366");
static_assert(offsetof(_VX_PD_INFO, securityFlags) == 368, "security flags at 368");
static_assert(offsetof(_VX_PD_INFO, mediaType) == 370, "media type at 370");
static_assert(offsetof(_VX_PD_INFO, bridgeVendor) == 372, "bridge vendor at 372");
static_assert(offsetof(_VX_PD_INFO, bridgeRevision) == 396, "bridge revision at 396");
static_assert(offsetof(_VX_PD_INFO, deviceInterfaceType) == 401, "device interface type at 401");
static_assert(offsetof(_VX_PD_INFO, temperature) == 402, "temperature at 402");
static_assert(offsetof(_VX_PD_INFO, blockSize) == 404, "block size at 404");
static_assert(offsetof(_VX_PD_INFO, piFlags) == 408, "PI flags at 408");
static_assert(offsetof(_VX_PD_INFO, lastDiagnostics) == 412, "diagnostics time at 412");
static_assert(offsetof(_VX_PD_INFO, bbmErrorCount) == 424, "BBM errors at 424");
static_assert(offsetof(_VX_PD_INFO, lifeRemainingDays) == 430, "life remaining at 430");

// Head of VX_PD_SPIN_UP: count 16-bit device ids follow from byte 10; size = 10 + 2 x count.
struct VX_PD_SPIN_UP {
    uint32_t size;
    uint32_t count;
    uint8_t reserved8[2];
};
const uint32_t kPdSpinUpIds = 10;
