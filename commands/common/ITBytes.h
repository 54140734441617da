// Little-endian fields of the IT library's records, read and written in place.
#pragma once

#include <cstddef>
#include <cstdint>

namespace itbytes {

inline uint16_t rd16(const uint8_t* p, size_t at) { return static_cast<uint16_t>(p[at] | (p[at + 1] << 8)); }
inline uint32_t rd32(const uint8_t* p, size_t at) {
    return static_cast<uint32_t>(rd16(p, at)) | static_cast<uint32_t>(rd16(p, at + 2)) << 16;
}
inline uint64_t rd64(const uint8_t* p, size_t at) {
    return static_cast<uint64_t>(rd32(p, at)) | static_cast<uint64_t>(rd32(p, at + 4)) << 32;
}
inline void wr16(uint8_t* p, size_t at, uint16_t v) {
    p[at] = static_cast<uint8_t>(v);
    p[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void wr32(uint8_t* p, size_t at, uint32_t v) {
    wr16(p, at, static_cast<uint16_t>(v));
    wr16(p, at + 2, static_cast<uint16_t>(v >> 16));
}
inline void wr64(uint8_t* p, size_t at, uint64_t v) {
    wr32(p, at, static_cast<uint32_t>(v));
    wr32(p, at + 4, static_cast<uint32_t>(v >> 32));
}

}  // namespace itbytes
