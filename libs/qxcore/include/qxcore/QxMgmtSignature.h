// The management-interface signature both libraries present to the driver, and its table of
// callbacks: the same eleven entries for either library.
#pragma once

#include <cstdint>
#include <cstring>

#include "qxcore/QxBytes.h"

namespace qxcore {

const uint32_t kCallbackCount = 11;

// One callback: id, where it runs (1 the driver, 2 the library), its parameter size.
struct CallbackRow {
    uint64_t id;
    uint32_t location;
    uint32_t paramSize;
};
const CallbackRow kCallbacks[kCallbackCount] = {
    {16, 1, 92}, {17, 1, 152}, {18, 1, 56}, {19, 1, 32}, {20, 1, 28}, {21, 1, 40012},
    {22, 1, 12}, {23, 1, 24},  {27, 1, 96}, {26, 1, 32}, {24, 2, 0},
};

// The callback descriptions handed to the interface: 11 entries of 52 bytes.
struct CallbackTable {
    uint8_t bytes[kCallbackCount * 52];
    CallbackTable() {
        std::memset(bytes, 0, sizeof(bytes));
        for (uint32_t i = 0; i < kCallbackCount; ++i) {
            uint8_t* e = bytes + 52 * i;
            wr32(e, 0, kCallbacks[i].location);
            wr32(e, 8, 0x00000101);
            wr32(e, 12, kCallbacks[i].paramSize);
            wr32(e, 28, 2);
            wr64(e, 44, kCallbacks[i].id);
        }
    }
};

// The signature: version, interface name, vendor name, callback count and table address.
struct Signature {
    uint32_t version;
    char name[32];
    char vendor[32];
    uint32_t callbackCount;
    uint32_t callbacks;
};

}  // namespace qxcore
