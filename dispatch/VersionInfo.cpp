// The program's identity.
#include "dispatch/VersionInfo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifndef RAV_CLI_VERSION
#error "the build sets RAV_CLI_VERSION"
#endif
#ifndef RAV_BUILD_YEAR
#error "the build sets RAV_BUILD_YEAR"
#endif

// Supplies the build's identity strings and the banner format, and orders dotted version texts by
// walking both in step, one digit group at a time.
const char* getCliVersionText() { return RAV_CLI_VERSION; }
const char* getBuildYear() { return RAV_BUILD_YEAR; }

const char* const kVersionBannerFormat =
    "\n      %s Storage Command Line Tool Ver %s\n\n    Copyright (c) %s. All rights reserved.\n\n\n";

int compareVersionText(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) return 0;
    int provisional = 0;
    for (;;) {
        const char* ea = a;
        const char* eb = b;
        while (*ea >= '0' && *ea <= '9') ++ea;
        while (*eb >= '0' && *eb <= '9') ++eb;
        // The text that ends first ranks lower, but only if this last group ties: "1.2" against
        // "1.2.0" gives -1, while "1.3" against "1.2.0" gives 1.
        if (*ea == '\0' && *eb != '\0') provisional = -1;
        if (*eb == '\0' && *ea != '\0') provisional = 1;
        // Digit runs longer than a 32-bit number are compared by their leading part.
        char na[16] = {0};
        char nb[16] = {0};
        // At most 15 digits are copied, so the zeroed last byte still ends the string for atol.
        std::memcpy(na, a, static_cast<size_t>(ea - a) < sizeof(na) - 1 ? static_cast<size_t>(ea - a) : sizeof(na) - 1);
        std::memcpy(nb, b, static_cast<size_t>(eb - b) < sizeof(nb) - 1 ? static_cast<size_t>(eb - b) : sizeof(nb) - 1);
        int16_t diff = static_cast<int16_t>(std::atol(na) - std::atol(nb));
        if (diff != 0) return diff;
        if (*ea == '\0' || *eb == '\0') return provisional;
        a = ea + 1;
        b = eb + 1;
    }
}

void copyDefaultVersion(char* buffer) {
    // Six bytes: five characters and the terminator.
    if (buffer != nullptr) std::memcpy(buffer, "0.0.0", 6);
}
