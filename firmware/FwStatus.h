// Firmware status codes the program and the simulated host name.
#pragma once

#include <cstdint>

enum : uint32_t {
    VX_STAT_OK = 0,
    VX_STAT_INVALID_OPCODE = 1,  // "command is not supported"
    VX_STAT_INVALID_ARGUMENTS = 3,
    VX_STAT_INVALID_ARRAY = 9,     // "array index not valid"
    VX_STAT_RESOURCE_IN_USE = 11,  // "resources already in use": a drive already configured
    VX_STAT_DEVICE_NOT_FOUND = 12,
    VX_STAT_NOT_ENOUGH_CAPACITY = 13,
    VX_STAT_FLASH_ERROR = 16,  // "flash error": the controller could not keep the change
    VX_STAT_BLOCK_BEYOND_CAPACITY = 25,
    VX_STAT_MAX_LDS_REACHED = 26,
    VX_STAT_WRONG_RAID_LEVEL = 30,
    VX_STAT_NO_MORE_SPARES = 31,
    VX_STAT_NOT_PRESENT = 34,           // "hardware component not present"
    VX_STAT_TARGET_IN_USE = 47,         // "resource already in use": a target id already taken
    VX_STAT_SCSI_DONE_WITH_ERROR = 45,  // the device answered with an error (check condition)
    VX_STAT_WRONG_STATE = 50,           // "device state doesn't support requested command"
    VX_STAT_NOT_SUPPORTED = 61,         // "command not supported"
    VX_STAT_KEY_INVALID = 72,           // the security key does not verify
    VX_STAT_PD_ATTRIBUTES = 38,         // a drive without the attributes the others have (mix)
    VX_STAT_PINNED_CACHE = 84,          // cache data held for an LD (pinned cache)
    VX_STAT_RESET_REQUIRED = 89,        // "please reset the controller" to complete the operation
    VX_STAT_OK_REBOOT_REQUIRED = 116,   // accepted; in force after a reboot
    VX_STAT_PAGE_NOT_PRESENT = 170,     // the certificate page is not present yet
    VX_STAT_BUSY_MAPPED = 249,          // what a busy DCMD comes back as from the frame sender
    VX_STAT_BUSY = 250,
};
