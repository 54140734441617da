// The IT controller library: its entry point, command codes and library status codes.
#pragma once

#include <cstdint>

#include "firmware/QxLibCmd.h"

// The only entry point: one 36-byte packet in, a library status out.
int ProcessLibCommandIT(QxLibCmdParam* packet);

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

// Library statuses.
enum : uint32_t {
    QX_SUCCESS = 0x0000,
    QX_IOC_STATUS_BASE = 0x4000,
    QX_ERR_CTRL_RESET_OCCURRED = 0x7115,
    QX_ERR_FAILED = 0x8000,
    QX_ERR_LIB_NOT_INITIALIZED_AEN = 0x8001,
    QX_ERR_DEVICE_OPEN_FAILED = 0x8002,
    QX_ERR_THREAD_SETUP_FAILED = 0x8003,
    QX_ERR_MAX_REGISTRATIONS = 0x8004,
    QX_ERR_REGISTRATION_NOT_FOUND = 0x8005,
    QX_ERR_INVALID_CTRL = 0x800A,
    QX_ERR_INCORRECT_DATA_POINTER = 0x800B,
    QX_ERR_INCORRECT_DATA_SIZE = 0x800C,
    QX_ERR_NOT_SUPPORTED_BY_CTRL = 0x800D,
    QX_ERR_INVALID_CMD = 0x800E,
    QX_ERR_MEMORY_ALLOC_FAILED = 0x8015,
    QX_ERR_IOCTL_FAILED = 0x8017,
    QX_ERR_MUTEX_INIT_FAILED = 0x8018,
    QX_ERR_INVALID_PARAMETER = 0x8019,
    QX_ERR_LIB_NOT_INITIALIZED = 0x801A,
    QX_ERR_THREAD_CREATE_FAILED = 0x801D,
    QX_ERR_OS_FILE_FAILED = 0x8024,
    QX_ERR_MUTEX_DESTROY_FAILED = 0x8025,
    QX_ERR_MUTEX_RELEASE_FAILED = 0x8026,
    QX_ERR_MUTEX_ACQUIRE_FAILED = 0x8027,
    QX_ERR_INVALID_CONFIG_PAGE = 0x8111,
    QX_ERR_CMD_NOT_SUPPORTED = 0x8119,
};
