// The page 0x83 a simulated SAS drive answers, as the hex text an OS view's "vpd83" holds: an
// NAA designator of its SAS address, then its name as a SCSI name string ("naa." and the
// address's 16 digits, NUL-padded to 24 bytes).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace itadapters {

inline std::string sasDrivePage83(uint64_t address) {
    char digits[17];
    std::snprintf(digits, sizeof(digits), "%016llx", static_cast<unsigned long long>(address));
    char name[25] = {};
    std::snprintf(name, sizeof(name), "naa.%016llX", static_cast<unsigned long long>(address));
    std::string hex = std::string("0083002801030008") + digits + "03080018";
    char byte[3];
    for (size_t i = 0; i < 24; ++i) {
        std::snprintf(byte, sizeof(byte), "%02x", static_cast<unsigned char>(name[i]));
        hex += byte;
    }
    return hex;
}

}  // namespace itadapters
