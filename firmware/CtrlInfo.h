// Controller records returned by DCMDs and library commands: controller information, OEM information.
#pragma once

#include <cstddef>
#include <cstdint>

// VX_CTRL_INFO, the reply of VX_DCMD_CTRL_GET_INFO and of QX_GET_CTRL_INFO. Fields are named
// as the program comes to read them; the rest stays reserved.
struct VX_CTRL_INFO {
    uint16_t pciVendorId;
    uint16_t pciDeviceId;
    uint16_t pciSubVendorId;
    uint16_t pciSubDeviceId;
    uint8_t reserved[2456];
};
static_assert(sizeof(VX_CTRL_INFO) == 2464, "controller information is 2464 bytes");
static_assert(offsetof(VX_CTRL_INFO, pciDeviceId) == 2, "device id at 2");
static_assert(offsetof(VX_CTRL_INFO, pciSubVendorId) == 4, "subsystem vendor id at 4");
static_assert(offsetof(VX_CTRL_INFO, pciSubDeviceId) == 6, "subsystem device id at 6");

// Reply of VX_DCMD_CTRL_OEM_INFO_GET.
struct VX_OEM_INFO {
    uint8_t oemId;
    uint8_t reserved[23];
};
static_assert(sizeof(VX_OEM_INFO) == 24, "OEM information is 24 bytes");
