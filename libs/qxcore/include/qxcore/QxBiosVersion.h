// The "BIOS" image-component text both libraries build from their option-ROM version words.
#pragma once

#include <cstdint>

namespace qxcore {

// x86 as "%.2d.%.2d.%.2d.%.2d"; "_" and the EFI version when EFI or FCode is known; "_" and the
// FCode word as "%08X". A zero word is left out.
void BiosVersionText(uint32_t x86, uint32_t efi, uint32_t fcode, char* text, uint32_t size);

}  // namespace qxcore
