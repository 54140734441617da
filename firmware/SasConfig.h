// SAS and PCIe wiring records: mux modes, connectors, phy and lane connections, and the head of
// the tunnelled configuration-page request.
#pragma once

#include <cstddef>
#include <cstdint>

// Reply of VX_DCMD_SAS_CONFIG_MUX_GET, data of _SET.
struct VX_SAS_MUX_INFO {
    uint8_t count;
    uint8_t mode[4];  // 1 internal, 2 external, 3 automatic; 0 fixed
};
static_assert(sizeof(VX_SAS_MUX_INFO) == 5, "the mux record is 5 bytes");

struct VX_SAS_CONNECTOR {
    uint8_t location;
    uint8_t reserved1[3];
    char name[16];
};
static_assert(sizeof(VX_SAS_CONNECTOR) == 20, "a connector entry is 20 bytes");

struct VX_SAS_CONNECTORS {
    uint8_t count;
    uint8_t reserved1[7];
    VX_SAS_CONNECTOR connector[8];
};
static_assert(sizeof(VX_SAS_CONNECTORS) == 168, "the connector table is 168 bytes");

struct VX_SAS_PHY_CONNECTION {
    uint32_t sasAddressLow;
    uint32_t sasAddressHigh;
    uint8_t attachedPhy;  // the phy of the attached device
    uint8_t reserved9[2];
    uint8_t connectorIndex;  // 0xFF: phy disabled
    // bits 0-2 attached device type, 3 SATA, 4-6 SMP/STP/SSP initiator, 7-9 SMP/STP/SSP target,
    // 11-16 port number, 17 port valid, 18-23 maximum link speed, 24-31 current link speed
    uint32_t port;
};
static_assert(sizeof(VX_SAS_PHY_CONNECTION) == 16, "a phy entry is 16 bytes");
static_assert(offsetof(VX_SAS_PHY_CONNECTION, connectorIndex) == 11, "connector index at 11");

struct VX_SAS_PHY_CONNECTIONS {
    uint32_t count;
    uint32_t reserved4;
    VX_SAS_PHY_CONNECTION phy[24];
};
static_assert(sizeof(VX_SAS_PHY_CONNECTIONS) == 392, "the phy table is 392 bytes");

struct VX_PCIE_LANE_CONNECTIONS {
    uint32_t count;
    uint32_t reserved4;
    uint8_t lane[24][16];
};
static_assert(sizeof(VX_PCIE_LANE_CONNECTIONS) == 392, "the lane table is 392 bytes");

// The request head of VX_DCMD_SAS_CONFIG_PAGE; the page data follow it.
namespace sas_config_page {
const size_t kAction = 0;  // 0 header, 1 current page, 6 stored page
const size_t kFlag = 1;
const size_t kExtPageLength = 4;  // u16
const size_t kExtPageType = 6;
const size_t kPageLength = 21;
const size_t kPageNumber = 22;
const size_t kPageType = 23;
const size_t kPageAddress = 24;  // u32
const size_t kUpperPhys = 28;    // 1 for phys 8 and above
const size_t kHeadSize = 31;
const uint8_t kExtendedPage = 15;
const uint8_t kSasPhyPage = 0x13;
}  // namespace sas_config_page
