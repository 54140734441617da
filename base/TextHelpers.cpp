// Hexadecimal parsing, comment cutting and optional-number text.
#include "base/TextHelpers.h"

#include <cstdio>

uint64_t parseHex64(const char* text) {
    if (text == nullptr) return 0;
    while (*text == ' ') ++text;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text += 2;
    uint64_t v = 0;
    for (;; ++text) {
        char c = *text;
        unsigned d;
        if (c >= '0' && c <= '9')
            d = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            d = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            d = static_cast<unsigned>(c - 'A' + 10);
        else
            break;
        v = (v << 4) | d;
    }
    return v;
}

char* stripComment(char* line) {
    if (line == nullptr) return nullptr;
    for (char* p = line; *p != '\0' && *p != '\n'; ++p) {
        if (*p == '#') {
            *p = '\0';
            return p;
        }
    }
    return nullptr;
}

const char* formatOptionalNumber(uint16_t value) {
    static char buffer[16];
    if (value == 0xFFFF)
        snprintf(buffer, sizeof buffer, "N/A");
    else
        snprintf(buffer, sizeof buffer, "%d", value);
    return buffer;
}
