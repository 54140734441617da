// Little-endian field readers and writers of the simulator, written from the record layouts,
// independent of the program's own record definitions; and the state's member readers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/simcore/StateFile.h"

namespace iocsim {

inline uint32_t get32(const uint8_t* p, size_t at) {
    return static_cast<uint32_t>(p[at]) | (static_cast<uint32_t>(p[at + 1]) << 8) |
           (static_cast<uint32_t>(p[at + 2]) << 16) | (static_cast<uint32_t>(p[at + 3]) << 24);
}
inline uint16_t get16(const uint8_t* p, size_t at) { return static_cast<uint16_t>(p[at] | (p[at + 1] << 8)); }
inline void put16(uint8_t* p, size_t at, uint16_t v) {
    p[at] = static_cast<uint8_t>(v);
    p[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void put32(uint8_t* p, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

using simcore::memberOf;

// A number member of a state object, or the fallback.
inline uint64_t number(const nlohmann::json& object, const char* member, uint64_t fallback) {
    if (!object.is_object()) return fallback;
    const auto it = object.find(member);
    uint64_t n;
    return it != object.end() && simcore::readNumber(*it, &n) ? n : fallback;
}

}  // namespace iocsim
