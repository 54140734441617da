// The "BIOS" image-component text of the three option-ROM version words.
#include "qxcore/QxBiosVersion.h"

#include <cstdio>

namespace qxcore {

namespace {

void versionText(uint32_t word, char* text, uint32_t size) {
    if (word == 0) {
        text[0] = '\0';
        return;
    }
    std::snprintf(text, size, "%.2d.%.2d.%.2d.%.2d", static_cast<int>(word >> 24),
                  static_cast<int>((word >> 16) & 0xFF), static_cast<int>((word >> 8) & 0xFF),
                  static_cast<int>(word & 0xFF));
}

}  // namespace

void BiosVersionText(uint32_t x86, uint32_t efi, uint32_t fcode, char* text, uint32_t size) {
    char x86Text[16], efiText[16], fcodeText[16] = "";
    versionText(x86, x86Text, sizeof(x86Text));
    versionText(efi, efiText, sizeof(efiText));
    if (fcode != 0) std::snprintf(fcodeText, sizeof(fcodeText), "_%08X", fcode);
    std::snprintf(text, size, "%s%s%s%s", x86Text, efi != 0 || fcode != 0 ? "_" : "", efiText, fcodeText);
}

}  // namespace qxcore
