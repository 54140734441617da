// printf formatting of the conversions log formats use, without the stream set-up of vsnprintf.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

// Formats into out[0, room) and NUL-terminates: %d %i %u %x %X with an optional "0" flag, a width
// and a length (hh, h, l, ll, z, j, t), %c, %s and %%. The text is the one vsnprintf makes; the
// result is its length, or -1 (nothing usable written) for any other conversion or when the text
// and its NUL do not fit. `ap` is consumed either way.
int formatLogMessage(char* out, size_t room, const char* format, va_list ap);

// A format prepared once: its conversions in order, each after its run of literal text.
struct LogPlan {
    static const uint32_t kMaxConversions = 24;
    struct Conversion {
        uint16_t literalStart;  // the literal text before it: format[literalStart, +literalLength)
        uint16_t literalLength;
        uint16_t width;
        uint8_t length;  // the length modifier
        char conversion;
        bool zero;
    };
    const char* format = nullptr;
    uint32_t count = 0;
    Conversion conversions[kMaxConversions];
    uint16_t tailStart = 0;  // the literal text after the last conversion
    uint16_t tailLength = 0;
    // The format's literal text holds a control character other than its trailing line breaks.
    bool literalControl = false;
};

// Prepares the format; false for a format formatLogMessage would decline (or one with more
// conversions or text than a plan holds).
bool planLogFormat(const char* format, LogPlan* plan);
// formatLogMessage by a plan. *textControl is set when a %s or %c argument put a control
// character (below 0x20, or 0x7F) into the text.
int formatLogPlan(char* out, size_t room, const LogPlan& plan, va_list ap, bool* textControl);
