// Low 32 bits of an address, as frames and library blocks carry them.
#pragma once

#include <cstdint>

inline uint32_t frameAddress(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

// Flags word: bit 0 and the 2-bit direction in bits 3-4.
inline uint16_t flagsWithDirection(bool bit0, uint8_t direction) {
    return static_cast<uint16_t>((bit0 ? 1 : 0) | ((direction & 3) << 3));
}
