// The BIOS record's checksum.
#include "firmware/CtrlProps.h"

uint8_t biosChecksum(const VX_BIOS_DATA& bios) {
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&bios);
    uint8_t sum = 0;
    for (size_t i = 0; i < offsetof(VX_BIOS_DATA, checksum); ++i) sum = static_cast<uint8_t>(sum + b[i]);
    return static_cast<uint8_t>(0u - sum);
}

bool biosChecksumValid(const VX_BIOS_DATA& bios) { return biosChecksum(bios) == bios.checksum; }
