// printf formatting of the conversions log formats use, without the stream set-up of vsnprintf.
#include "log/LogFormat.h"

#include <cstdint>
#include <cstring>

namespace {

enum class Length { kInt, kChar, kShort, kLong, kLongLong, kSize, kMax, kDiff };

struct LengthName {
    const char* name;
    Length length;
};

// Longer names first: "hh" before "h", "ll" before "l".
const LengthName kLengths[] = {{"hh", Length::kChar}, {"h", Length::kShort}, {"ll", Length::kLongLong},
                               {"l", Length::kLong},  {"z", Length::kSize},  {"j", Length::kMax},
                               {"t", Length::kDiff}};

struct Out {
    char* at;
    char* end;  // one before the last byte, kept for the NUL
    bool put(const char* text, size_t n) {
        if (n > static_cast<size_t>(end - at)) return false;
        // Short pieces (digits, signs) are cheaper by hand than through a call.
        if (n <= 8) {
            for (size_t i = 0; i < n; ++i) at[i] = text[i];
        } else {
            memcpy(at, text, n);
        }
        at += n;
        return true;
    }
    bool fill(char c, size_t n) {
        if (n == 0) return true;
        if (n > static_cast<size_t>(end - at)) return false;
        memset(at, c, n);
        at += n;
        return true;
    }
};

// Digits of v in base 10 or 16, written backwards ending at `last`; returns the first digit.
char* digits(uint64_t v, unsigned base, bool upper, char* last) {
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char* p = last;
    if (v <= 0xFFFFFFFFu) {
        // In 32 bits: no 64-bit division routine per digit.
        uint32_t w = static_cast<uint32_t>(v);
        if (base == 10) {
            do {
                *--p = static_cast<char>('0' + w % 10);
                w /= 10;
            } while (w != 0);
            return p;
        }
        do {
            *--p = set[w % base];
            w /= base;
        } while (w != 0);
        return p;
    }
    do {
        *--p = set[v % base];
        v /= base;
    } while (v != 0);
    return p;
}

int64_t signedArg(Length length, va_list& ap) {
    switch (length) {
        case Length::kChar:
            return static_cast<signed char>(va_arg(ap, int));
        case Length::kShort:
            return static_cast<short>(va_arg(ap, int));
        case Length::kLong:
            return va_arg(ap, long);
        case Length::kLongLong:
            return va_arg(ap, long long);
        case Length::kSize:
            return static_cast<int64_t>(static_cast<intptr_t>(va_arg(ap, size_t)));
        case Length::kMax:
            return va_arg(ap, intmax_t);
        case Length::kDiff:
            return va_arg(ap, ptrdiff_t);
        default:
            return va_arg(ap, int);
    }
}

uint64_t unsignedArg(Length length, va_list& ap) {
    switch (length) {
        case Length::kChar:
            return static_cast<unsigned char>(va_arg(ap, unsigned));
        case Length::kShort:
            return static_cast<unsigned short>(va_arg(ap, unsigned));
        case Length::kLong:
            return va_arg(ap, unsigned long);
        case Length::kLongLong:
            return va_arg(ap, unsigned long long);
        case Length::kSize:
            return va_arg(ap, size_t);
        case Length::kMax:
            return va_arg(ap, uintmax_t);
        case Length::kDiff:
            return static_cast<uint64_t>(static_cast<uintptr_t>(va_arg(ap, ptrdiff_t)));
        default:
            return va_arg(ap, unsigned);
    }
}

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// One conversion of the text: its argument formatted and appended; false when it declines.
bool putConversion(Out& o, char conversion, bool zero, size_t width, Length length, va_list& ap, bool* control) {
    bool plainSpec = !zero && width == 0 && length == Length::kInt;
    char number[24];
    char* last = number + sizeof number;
    char* first = nullptr;
    bool negative = false;
    switch (conversion) {
        case '%':
            return plainSpec && o.put("%", 1);
        case 'c': {
            if (!plainSpec) return false;
            char c = static_cast<char>(va_arg(ap, int));
            // vsnprintf would end the text early at a NUL; leave that to it.
            if (c == '\0' || !o.put(&c, 1)) return false;
            if (isControl(static_cast<unsigned char>(c))) *control = true;
            return true;
        }
        case 's': {
            if (!plainSpec) return false;
            const char* s = va_arg(ap, const char*);
            if (s == nullptr) s = "(null)";
            // Copied and checked in one pass.
            char* at = o.at;
            bool seen = false;
            for (; *s != '\0'; ++s, ++at) {
                if (at == o.end) return false;
                unsigned char c = static_cast<unsigned char>(*s);
                seen |= isControl(c);
                *at = static_cast<char>(c);
            }
            o.at = at;
            if (seen) *control = true;
            return true;
        }
        case 'd':
        case 'i':
            if (length == Length::kInt) {
                int v = va_arg(ap, int);
                negative = v < 0;
                uint32_t magnitude = negative ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
                first = digits(magnitude, 10, false, last);
                break;
            }
            {
                int64_t v = signedArg(length, ap);
                negative = v < 0;
                first = digits(negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v), 10, false, last);
            }
            break;
        case 'u':
            first = digits(length == Length::kInt ? va_arg(ap, unsigned) : unsignedArg(length, ap), 10, false, last);
            break;
        case 'x':
        case 'X':
            first = digits(unsignedArg(length, ap), 16, conversion == 'X', last);
            break;
        default:
            return false;
    }
    size_t n = static_cast<size_t>(last - first) + (negative ? 1 : 0);
    size_t pad = width > n ? width - n : 0;
    if (!zero && !o.fill(' ', pad)) return false;
    if (negative && !o.put("-", 1)) return false;
    if (zero && !o.fill('0', pad)) return false;
    return o.put(first, static_cast<size_t>(last - first));
}

// The flags, width and length of the conversion at f (just after its "%"); f is left after the
// conversion character, which is returned. Widths beyond `widthLimit` give 0 (declined).
char parseSpec(const char*& f, size_t widthLimit, bool* zero, size_t* width, Length* length) {
    *zero = false;
    if (*f == '0') {
        *zero = true;
        ++f;
    }
    *width = 0;
    while (*f >= '0' && *f <= '9') {
        *width = *width * 10 + static_cast<size_t>(*f - '0');
        if (*width > widthLimit) return '\0';
        ++f;
    }
    *length = Length::kInt;
    for (const LengthName& l : kLengths) {
        size_t n = strlen(l.name);
        if (strncmp(f, l.name, n) == 0) {
            *length = l.length;
            f += n;
            break;
        }
    }
    return *f++;
}

bool supported(char conversion) { return conversion != '\0' && strchr("%csdiuxX", conversion) != nullptr; }

LogPlan::Kind kindOf(char conversion, bool zero, size_t width, Length length) {
    if (zero || width != 0 || length != Length::kInt) return LogPlan::kGeneric;
    switch (conversion) {
        case 'd':
        case 'i':
            return LogPlan::kDecimal;
        case 'u':
            return LogPlan::kUnsigned;
        case 'x':
            return LogPlan::kHexLower;
        case 'X':
            return LogPlan::kHexUpper;
        case 's':
            return LogPlan::kText;
        default:
            return LogPlan::kGeneric;
    }
}

// The most a conversion writes; a plain %s is measured when it runs (0 here).
uint32_t boundOf(char conversion, size_t width) {
    if (conversion == 's') return 0;
    if (conversion == '%' || conversion == 'c') return 1;
    const size_t digitsAndSign = 21;  // a 64-bit value in decimal with its sign
    return static_cast<uint32_t>(width > digitsAndSign ? width : digitsAndSign);
}

// The literal runs side by side in the plan's copies, each with room behind it for whole pieces;
// what follows turns the bounds so far into the bounds of what comes after each conversion.
void finishPlan(LogPlan* plan) {
    uint32_t at = 0;
    plan->copied = true;
    for (uint32_t i = 0; i < plan->count; ++i) {
        LogPlan::Conversion& c = plan->conversions[i];
        c.after = plan->bound - c.after;
        c.copyAt = static_cast<uint16_t>(at);
        if (at + c.literalLength > LogPlan::kCopiesMax) plan->copied = false;
        if (plan->copied) memcpy(plan->copies + at, plan->format + c.literalStart, c.literalLength);
        at += c.literalLength;
    }
    plan->tailCopyAt = static_cast<uint16_t>(at);
    if (at + plan->tailLength > LogPlan::kCopiesMax) plan->copied = false;
    if (plan->copied) {
        memcpy(plan->copies + at, plan->format + plan->tailStart, plan->tailLength);
        at += plan->tailLength;
        // The pieces read past the last run; what they read there is never kept.
        memset(plan->copies + at, 0, sizeof plan->copies - at);
    }
}

}  // namespace

namespace logformat {

const char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";
const char kLowerDigits[] = "0123456789abcdef";
const char kUpperDigits[] = "0123456789ABCDEF";

int formatChecked(char* out, size_t room, const LogPlan& plan, va_list ap, bool* textControl) {
    Out o{out, out + room - 1};
    *textControl = false;
    for (uint32_t i = 0; i < plan.count; ++i) {
        const LogPlan::Conversion& c = plan.conversions[i];
        if (!o.put(plan.format + c.literalStart, c.literalLength)) return -1;
        // A width beyond the room would not fit; formatLogMessage declines it while parsing.
        if (c.width > room) return -1;
        if (!putConversion(o, c.conversion, c.zero, c.width, static_cast<Length>(c.length), ap, textControl)) return -1;
    }
    if (!o.put(plan.format + plan.tailStart, plan.tailLength)) return -1;
    *o.at = '\0';
    return static_cast<int>(o.at - out);
}

char* formatOne(char* at, char* end, const LogPlan::Conversion& c, va_list* ap, bool* textControl) {
    Out o{at, end};
    if (!putConversion(o, c.conversion, c.zero, c.width, static_cast<Length>(c.length), *ap, textControl))
        return nullptr;
    return o.at;
}

// Four bytes at a time: a byte below 0x20 borrows into its top bit, as does one equal to 0x7F
// once it is turned to 0.
bool textHasControl(const char* text, size_t n) {
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        uint32_t w;
        memcpy(&w, text + i, 4);
        uint32_t del = w ^ 0x7F7F7F7Fu;
        if ((((w - 0x20202020u) & ~w) | ((del - 0x01010101u) & ~del)) & 0x80808080u) return true;
    }
    for (; i < n; ++i)
        if (isControl(static_cast<unsigned char>(text[i]))) return true;
    return false;
}

}  // namespace logformat

int formatLogMessage(char* out, size_t room, const char* format, va_list ap) {
    if (out == nullptr || room == 0 || format == nullptr) return -1;
    Out o{out, out + room - 1};
    const char* f = format;
    bool control = false;
    while (*f != '\0') {
        const char* percent = strchr(f, '%');
        size_t plain = percent == nullptr ? strlen(f) : static_cast<size_t>(percent - f);
        if (!o.put(f, plain)) return -1;
        if (percent == nullptr) break;
        f = percent + 1;
        bool zero = false;
        size_t width = 0;
        Length length = Length::kInt;
        char conversion = parseSpec(f, room, &zero, &width, &length);
        if (conversion == '\0' || !putConversion(o, conversion, zero, width, length, ap, &control)) return -1;
    }
    *o.at = '\0';
    return static_cast<int>(o.at - out);
}

bool planLogFormat(const char* format, LogPlan* plan) {
    if (format == nullptr || plan == nullptr) return false;
    const size_t total = strlen(format);
    if (total > 0xFFFF) return false;
    plan->format = format;
    plan->count = 0;
    plan->bound = 0;
    // The trailing line breaks stay line breaks; any other control character of the literal text
    // sends the line to the escaping road.
    size_t body = total;
    while (body > 0 && format[body - 1] == '\n') --body;
    plan->literalControl = false;
    const char* f = format;
    while (*f != '\0') {
        const char* percent = strchr(f, '%');
        size_t plain = percent == nullptr ? strlen(f) : static_cast<size_t>(percent - f);
        for (size_t i = 0; i < plain; ++i)
            if (static_cast<size_t>(f - format) + i < body && isControl(static_cast<unsigned char>(f[i])))
                plan->literalControl = true;
        plan->bound += static_cast<uint32_t>(plain);
        if (percent == nullptr) {
            plan->tailStart = static_cast<uint16_t>(f - format);
            plan->tailLength = static_cast<uint16_t>(plain);
            finishPlan(plan);
            return true;
        }
        if (plan->count == LogPlan::kMaxConversions) return false;
        LogPlan::Conversion& c = plan->conversions[plan->count++];
        c.literalStart = static_cast<uint16_t>(f - format);
        c.literalLength = static_cast<uint16_t>(plain);
        f = percent + 1;
        size_t width = 0;
        Length length = Length::kInt;
        c.conversion = parseSpec(f, 0xFFFF, &c.zero, &width, &length);
        if (!supported(c.conversion)) return false;
        c.width = static_cast<uint16_t>(width);
        c.length = static_cast<uint8_t>(length);
        c.kind = kindOf(c.conversion, c.zero, width, length);
        // For now the bound up to and with it; finishPlan turns it into what follows it.
        plan->bound += boundOf(c.conversion, width);
        c.after = plan->bound;
    }
    plan->tailStart = static_cast<uint16_t>(total);
    plan->tailLength = 0;
    finishPlan(plan);
    return true;
}

int formatLogPlan(char* out, size_t room, const LogPlan& plan, va_list ap, bool* textControl) {
    if (out == nullptr || room == 0 || plan.format == nullptr || textControl == nullptr) return -1;
    if (logformat::fitsFast(plan, room)) return logformat::formatFast(out, room, plan, ap, textControl);
    return logformat::formatChecked(out, room, plan, ap, textControl);
}
