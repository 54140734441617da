// The IR3 library's statuses, command types and the helpers every part of it shares.
#pragma once

#include <cstdint>

#include "firmware/QxLibCmd.h"
#include "qxcore/QxBytes.h"

namespace qxir3 {

using qxcore::rd16;
using qxcore::rd32;
using qxcore::rd64;
using qxcore::wr16;
using qxcore::wr32;
using qxcore::wr64;

// Library statuses.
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
    QX_ERR_INVALID_CONFIG_PAGE = 0x8111,
    QX_ERR_CMD_NOT_SUPPORTED = 0x8119,
    QX_ERR_DEVICE_NOT_FOUND = 0x820C,
};

// Command types.
enum : uint8_t {
    kSystemType = 0,
    kCtrlType = 1,
    kPdType = 2,
    kLdType = 3,
    kConfigType = 4,
    kPassThruType = 6,
    kEventType = 7,
    kEnclType = 8,
};

inline void* packetData(const QxLibCmdParam* packet) {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(packet->pData));
}

inline uint32_t addressOf(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

}  // namespace qxir3
