// Little-endian field access inside byte records.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qxcore {

inline uint16_t rd16(const void* p, size_t at) {
    const uint8_t* b = static_cast<const uint8_t*>(p) + at;
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}
inline uint32_t rd32(const void* p, size_t at) {
    const uint8_t* b = static_cast<const uint8_t*>(p) + at;
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
           (static_cast<uint32_t>(b[3]) << 24);
}
inline uint64_t rd64(const void* p, size_t at) {
    return static_cast<uint64_t>(rd32(p, at)) | (static_cast<uint64_t>(rd32(p, at + 4)) << 32);
}
inline void wr16(void* p, size_t at, uint16_t v) {
    uint8_t* b = static_cast<uint8_t*>(p) + at;
    b[0] = static_cast<uint8_t>(v);
    b[1] = static_cast<uint8_t>(v >> 8);
}
inline void wr32(void* p, size_t at, uint32_t v) {
    uint8_t* b = static_cast<uint8_t*>(p) + at;
    for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void wr64(void* p, size_t at, uint64_t v) {
    wr32(p, at, static_cast<uint32_t>(v));
    wr32(p, at + 4, static_cast<uint32_t>(v >> 32));
}

}  // namespace qxcore
