// Statuses both adapter libraries answer in the same words: success, the IOC status base and the
// failures of the packet, the driver and the library's own resources.
#pragma once

#include <cstdint>

enum : uint32_t {
    QX_SUCCESS = 0x0000,
    QX_IOC_STATUS_BASE = 0x4000,
    QX_ERR_FAILED = 0x8000,
    QX_ERR_DEVICE_OPEN_FAILED = 0x8002,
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
    QX_ERR_OS_FILE_FAILED = 0x8024,
    QX_ERR_MUTEX_DESTROY_FAILED = 0x8025,
    QX_ERR_MUTEX_RELEASE_FAILED = 0x8026,
    QX_ERR_MUTEX_ACQUIRE_FAILED = 0x8027,
    // The driver stayed busy through every retry; the value the adapters' provider answers busy with.
    QX_ERR_DRIVER_BUSY = 0x8046,
    QX_ERR_INVALID_CONFIG_PAGE = 0x8111,
    QX_ERR_CMD_NOT_SUPPORTED = 0x8119,
};
