// Firmware status codes the program and the simulated host name.
#pragma once

#include <cstdint>

enum : uint32_t {
    VX_STAT_OK = 0,
    VX_STAT_INVALID_OPCODE = 1,  // "command is not supported"
    VX_STAT_INVALID_ARGUMENTS = 3,
    VX_STAT_DEVICE_NOT_FOUND = 12,
    VX_STAT_SCSI_DONE_WITH_ERROR = 45,  // the device answered with an error (check condition)
    VX_STAT_BUSY_MAPPED = 249,          // what a busy DCMD comes back as from the frame sender
    VX_STAT_BUSY = 250,
};
