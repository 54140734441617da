// Control characters of logged text written as visible escapes, so no text can start a log line.
#include "log/LogEscape.h"

#include <cstdio>
#include <cstring>

// Copies the text in one pass, escaping control bytes up to the trailing breaks it keeps, then
// puts those breaks back; null gives an empty string.
std::string escapeLogText(const char* text, size_t keptBreaks) {
    std::string out;
    if (text == nullptr) return out;
    size_t length = strlen(text);
    // With "a\n\n" and keptBreaks 1, trailing is 1 and body 2, so the first break is escaped and
    // the last stays.
    size_t trailing = 0;
    while (trailing < length && trailing < keptBreaks && text[length - 1 - trailing] == '\n') ++trailing;
    size_t body = length - trailing;
    out.reserve(length);
    for (size_t i = 0; i < body; ++i) {
        // As a signed char, bytes from 0x80 up would be negative and be escaped as control
        // characters.
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != 0x7F) {
            out += static_cast<char>(c);
            continue;
        }
        switch (c) {
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\v':
                out += "\\v";
                break;
            case '\f':
                out += "\\f";
                break;
            default: {
                // Backslash, x, two digits and the NUL: 0x1B gives \x1B.
                char hex[5];
                snprintf(hex, sizeof hex, "\\x%02X", c);
                out += hex;
            }
        }
    }
    out.append(trailing, '\n');
    return out;
}
