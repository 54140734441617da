// The IR3 library's statuses, command types and the helpers every part of it shares.
#pragma once

#include <cstdint>

#include "firmware/QxLibCmd.h"
#include "firmware/QxLibStatus.h"
#include "qxcore/QxBytes.h"

namespace qxir3 {

using qxcore::rd16;
using qxcore::rd32;
using qxcore::rd64;
using qxcore::wr16;
using qxcore::wr32;
using qxcore::wr64;

// Library statuses beside the shared ones.
enum : uint32_t {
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
