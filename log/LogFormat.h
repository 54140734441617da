// printf formatting of the conversions log formats use, without the stream set-up of vsnprintf.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Formats into out[0, room) and NUL-terminates: %d %i %u %x %X with an optional "0" flag, a width
// and a length (hh, h, l, ll, z, j, t), %c, %s and %%. The text is the one vsnprintf makes; the
// result is its length, or -1 (nothing usable written) for any other conversion or when the text
// and its NUL do not fit. `ap` is consumed either way.
int formatLogMessage(char* out, size_t room, const char* format, va_list ap);

// A format prepared once: its conversions in order, each after its run of literal text.
struct LogPlan {
    static const uint32_t kMaxConversions = 24;
    // How a conversion is formatted: plain int and text conversions straight, the rest through
    // the general formatter.
    enum Kind : uint8_t { kGeneric, kDecimal, kUnsigned, kHexLower, kHexUpper, kText };
    struct Conversion {
        uint16_t literalStart;  // the literal text before it: format[literalStart, +literalLength)
        uint16_t literalLength;
        uint16_t width;
        uint8_t length;  // the length modifier
        char conversion;
        bool zero;
        uint8_t kind;
        uint16_t copyAt;  // the literal text before it in `copies`
        uint32_t after;   // the most the text after it can take, its %s arguments left out
    };
    const char* format = nullptr;
    uint32_t count = 0;
    Conversion conversions[kMaxConversions];
    uint16_t tailStart = 0;  // the literal text after the last conversion
    uint16_t tailLength = 0;
    uint16_t tailCopyAt = 0;
    // The format's literal text holds a control character other than its trailing line breaks.
    bool literalControl = false;
    // The most the whole text can take, its %s arguments left out.
    uint32_t bound = 0;

    // Literal runs are moved in whole pieces of kPiece bytes: the copies leave room behind each
    // run, and a text is formatted that way only where the room has kPiece bytes to spare.
    static const uint32_t kPiece = 32;
    static const uint32_t kCopiesMax = 512;
    bool copied = false;  // the literal text fits `copies`
    char copies[kCopiesMax + kPiece];
};

// Prepares the format; false for a format formatLogMessage would decline (or one with more
// conversions or text than a plan holds).
bool planLogFormat(const char* format, LogPlan* plan);
// formatLogMessage by a plan. *textControl is set when a %s or %c argument put a control
// character (below 0x20, or 0x7F) into the text.
int formatLogPlan(char* out, size_t room, const LogPlan& plan, va_list ap, bool* textControl);

// The pieces of formatLogPlan's common road, inline where a log line is built.
namespace logformat {

extern const char kPairs[];
extern const char kLowerDigits[];
extern const char kUpperDigits[];

// formatLogPlan measuring every piece against the room.
int formatChecked(char* out, size_t room, const LogPlan& plan, va_list ap, bool* textControl);
// One conversion the common road leaves to the general formatter, at `at` before `end`; the
// end of its text, or null when it declines.
char* formatOne(char* at, char* end, const LogPlan::Conversion& c, va_list* ap, bool* textControl);
// A byte below 0x20 or equal to 0x7F among text[0, n).
bool textHasControl(const char* text, size_t n);

template <size_t N>
inline void copyPiece(char* to, const char* from) {
    memcpy(to, from, N);
}

inline size_t decimalLength(uint32_t v) {
    if (v < 10) return 1;
    if (v < 100) return 2;
    size_t n = 3;
    for (uint32_t top = 1000; n < 10 && v >= top; top *= 10) ++n;
    return n;
}

inline size_t hexLength(uint32_t v) { return (35 - static_cast<size_t>(__builtin_clz(v | 1))) / 4; }

// The digits of v, ending at `end`.
inline void putDecimalBefore(char* end, uint32_t v) {
    while (v >= 100) {
        uint32_t q = v / 100;
        end -= 2;
        memcpy(end, kPairs + 2 * (v - q * 100), 2);
        v = q;
    }
    if (v >= 10) {
        memcpy(end - 2, kPairs + 2 * v, 2);
    } else {
        end[-1] = static_cast<char>('0' + v);
    }
}

inline void putHexBefore(char* end, uint32_t v, const char* set) {
    do {
        *--end = set[v & 15];
        v >>= 4;
    } while (v != 0);
}

// v in decimal at `at`; returns the end.
inline char* putDecimal(char* at, uint32_t v) {
    char* end = at + decimalLength(v);
    putDecimalBefore(end, v);
    return end;
}

inline char* putHex(char* at, uint32_t v, const char* set) {
    char* end = at + hexLength(v);
    putHexBefore(end, v, set);
    return end;
}

// A literal run from the plan's copies: whole pieces, so `to` needs kPiece bytes to spare.
inline void putLiteral(char* to, const char* from, size_t n) {
    if (n <= 16) {
        copyPiece<16>(to, from);
    } else if (n <= LogPlan::kPiece) {
        copyPiece<LogPlan::kPiece>(to, from);
    } else {
        memcpy(to, from, n);
    }
}

// formatLogPlan for a copied plan whose bound and pieces fit the room (fitsFast).
inline int formatFast(char* out, size_t room, const LogPlan& plan, va_list arguments, bool* textControl) {
    va_list ap;
    va_copy(ap, arguments);
    va_list again;
    va_copy(again, arguments);
    *textControl = false;
    char* at = out;
    // Pieces may reach kPiece bytes beyond the text.
    char* const end = out + room - 1 - LogPlan::kPiece;
    const LogPlan::Conversion* c = plan.conversions;
    const LogPlan::Conversion* const last = c + plan.count;
    for (; c != last; ++c) {
        putLiteral(at, plan.copies + c->copyAt, c->literalLength);
        at += c->literalLength;
        switch (c->kind) {
            case LogPlan::kDecimal: {
                int v = va_arg(ap, int);
                uint32_t magnitude = static_cast<uint32_t>(v);
                if (v < 0) {
                    *at++ = '-';
                    magnitude = 0u - magnitude;
                }
                at = putDecimal(at, magnitude);
                break;
            }
            case LogPlan::kUnsigned:
                at = putDecimal(at, va_arg(ap, unsigned));
                break;
            case LogPlan::kHexLower:
                at = putHex(at, va_arg(ap, unsigned), kLowerDigits);
                break;
            case LogPlan::kHexUpper:
                at = putHex(at, va_arg(ap, unsigned), kUpperDigits);
                break;
            case LogPlan::kText: {
                const char* s = va_arg(ap, const char*);
                if (s == nullptr) s = "(null)";
                size_t n = strlen(s);
                if (n + c->after > static_cast<size_t>(end - at)) {
                    // It may still fit where the numbers after it come out short.
                    int made = formatChecked(out, room, plan, again, textControl);
                    va_end(again);
                    va_end(ap);
                    return made;
                }
                if (textHasControl(s, n)) *textControl = true;
                memcpy(at, s, n);
                at += n;
                break;
            }
            default:
                at = formatOne(at, end + LogPlan::kPiece, *c, &ap, textControl);
                if (at == nullptr) {
                    va_end(again);
                    va_end(ap);
                    return -1;
                }
        }
    }
    va_end(again);
    va_end(ap);
    putLiteral(at, plan.copies + plan.tailCopyAt, plan.tailLength);
    at += plan.tailLength;
    *at = '\0';
    return static_cast<int>(at - out);
}

inline bool fitsFast(const LogPlan& plan, size_t room) { return plan.copied && plan.bound + LogPlan::kPiece < room; }

}  // namespace logformat
