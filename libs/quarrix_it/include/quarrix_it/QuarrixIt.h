// The IT controller library: its entry point, command codes and library status codes.
#pragma once

#include <cstdint>

#include "firmware/QxLibCmd.h"
#include "firmware/QxLibStatus.h"

// The only entry point: one 36-byte packet in, a library status out.
int ProcessLibCommandIT(QxLibCmdParam* packet);
// The discovery read that failed for a listed controller (a static text) and its status, or null:
// such a controller keeps its place in the list, and every command for it answers that status.
const char* DiscoveryFailureIT(uint32_t ctrlId, uint32_t* status);
// The control-device number a listed controller was found at, -1 when a management interface
// showed it; *typeUnknown: its adapter information failed there, so that its type is not known.
int32_t ControlDeviceNumberIT(uint32_t ctrlId, bool* typeUnknown);
// How many driver requests of the calling thread the driver stayed busy for (after the busy
// retries), whatever the packets that sent them answered.
uint32_t DriverStayedBusyIT();
// A mark of the page requests of the calling thread so far, and the page whose latest request
// since a mark failed with `status` (a header or read short, refused or failed; a write): its page
// type (an extended page's extended type), number and whether it was a write; 0 when none.
uint32_t PageMarkIT();
uint32_t FailedPageIT(uint32_t mark, uint32_t status, uint8_t* type, uint8_t* number, uint8_t* write);
// The SCSI read the library sent a device of controller ctrlId for itself whose latest outcome since
// a page mark failed with `status`: its operation code, what it asked besides (a page, an ATA
// command; 0xFFFF for none) and the device's id (0xFFFF when the device is not listed); 0 when none.
uint32_t FailedScsiReadIT(uint32_t ctrlId, uint32_t mark, uint32_t status, uint8_t* opcode, uint16_t* detail,
                          uint16_t* deviceId);
// Before each packet of the calling thread: whether a command is watched, whether its changes are
// barred (the driver stayed busy before its first change) and whether one went out already; no
// request that changes an adapter is sent while barred.
void GateChangesIT(bool watching, bool barred, bool changed);
// How many requests that change an adapter the calling thread sent.
uint32_t ChangesSentIT();

namespace qxit {

// Command types.
enum : uint8_t { kSystem = 0, kController = 1, kPd = 2, kPassThru = 6, kEvent = 7, kEnclosure = 8, kCheck = 9 };

// Commands, by type.
enum : uint8_t {
    QX_REGISTER_AEN = 1,
    QX_UNREGISTER_AEN = 2,
    QX_GET_LIB_VERSION = 4,
    QX_GET_SYSTEM_HEALTH = 5,
    QX_GET_LIB_PARAMS = 6,
    QX_SET_LIB_PARAMS = 7,
    QX_GET_PARTITION_INFO = 8,
    QX_GET_LIB_VERSION_EX = 12,
};
enum : uint8_t { QX_GET_CTRL_HEALTH = 20, QX_RESET_CTRL = 26 };
enum : uint8_t { QX_GET_EVENT_SEQ_INFO = 0 };

}  // namespace qxit

// Library statuses beside the shared ones.
enum : uint32_t {
    QX_ERR_CTRL_RESET_OCCURRED = 0x7115,
    QX_ERR_LIB_NOT_INITIALIZED_AEN = 0x8001,
    QX_ERR_THREAD_SETUP_FAILED = 0x8003,
    QX_ERR_MAX_REGISTRATIONS = 0x8004,
    QX_ERR_REGISTRATION_NOT_FOUND = 0x8005,
    QX_ERR_THREAD_CREATE_FAILED = 0x801D,
    // Images, flashing, flash regions and the PSoC channel.
    QX_ERR_INVALID_OPERATION = 0x8037,
    QX_ERR_UNSUPPORTED_FLASH_TYPE = 0x8044,
    QX_ERR_IMAGE_CHECKSUM = 0x8109,
    QX_ERR_IMAGE_NVDATA = 0x810B,
    QX_ERR_BIOS_SIGNATURE = 0x810C,
    QX_ERR_BIOS_CHECKSUM = 0x810D,
    QX_ERR_BIOS_IMAGE = 0x810E,
    QX_ERR_IMAGE_NOT_COMPATIBLE = 0x810F,
    QX_ERR_DOWNGRADE_NOT_POSSIBLE = 0x8113,
    QX_ERR_IMAGE_NOT_PRESENT = 0x8128,
    QX_ERR_CTRL_INVALID_RECOVERABLE = 0x8135,
    QX_ERR_CLEAN_FLAG_NOT_SENT = 0x8146,
    QX_ERR_INVALID_ERASE_OPTION = 0x8148,
    QX_ERR_IR_FW_UNSUPPORTED = 0x8149,
    QX_ERR_IMAGE_SIGNATURE = 0x8155,
    QX_ERR_NO_NEXT_IMAGE_HEADER = 0x8158,
    QX_ERR_POWER_CYCLE_REQUIRED = 0x8160,
};
