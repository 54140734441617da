// The firmware commands the IR3 library emulates for packet 6.3.
#pragma once

#include <cstdint>

#include "firmware/QxLibCmd.h"

namespace qxir3 {

enum : uint32_t {
    VX_DCMD_CTRL_MFC_DEFAULTS_GET = 0x010E0201,
    VX_DCMD_CTRL_PD_FW_DOWNLOAD = 0x01130200,
    VX_DCMD_SAS_CONFIG_GET_PHY_CONNECTIONS = 0x07010000,
    VX_DCMD_SAS_CONFIG_GET_CONNECTORS = 0x07030000,
    VX_DCMD_SAS_CONFIG_PAGE = 0x07040000,
};

// The head of VX_SAS_CONFIG_PAGE before the page data.
const uint32_t kSasConfigPageHead = 31;
const uint32_t kSasConfigPageMin = 32;

uint32_t SendDCMDPassthru(QxLibCmdParam* packet);

}  // namespace qxir3
