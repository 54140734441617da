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
        memcpy(at, text, n);
        at += n;
        return true;
    }
    bool fill(char c, size_t n) {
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

}  // namespace

int formatLogMessage(char* out, size_t room, const char* format, va_list ap) {
    if (out == nullptr || room == 0 || format == nullptr) return -1;
    Out o{out, out + room - 1};
    const char* f = format;
    while (*f != '\0') {
        const char* percent = strchr(f, '%');
        size_t plain = percent == nullptr ? strlen(f) : static_cast<size_t>(percent - f);
        if (!o.put(f, plain)) return -1;
        if (percent == nullptr) break;
        f = percent + 1;
        bool zero = false;
        if (*f == '0') {
            zero = true;
            ++f;
        }
        size_t width = 0;
        while (*f >= '0' && *f <= '9') {
            width = width * 10 + static_cast<size_t>(*f - '0');
            if (width > room) return -1;
            ++f;
        }
        Length length = Length::kInt;
        for (const LengthName& l : kLengths) {
            size_t n = strlen(l.name);
            if (strncmp(f, l.name, n) == 0) {
                length = l.length;
                f += n;
                break;
            }
        }
        char conversion = *f++;
        bool plainSpec = !zero && width == 0 && length == Length::kInt;
        char number[24];
        char* last = number + sizeof number;
        char* first = nullptr;
        bool negative = false;
        switch (conversion) {
            case '%':
                if (!plainSpec || !o.put("%", 1)) return -1;
                continue;
            case 'c': {
                if (!plainSpec) return -1;
                char c = static_cast<char>(va_arg(ap, int));
                // vsnprintf would end the text early at a NUL; leave that to it.
                if (c == '\0' || !o.put(&c, 1)) return -1;
                continue;
            }
            case 's': {
                if (!plainSpec) return -1;
                const char* s = va_arg(ap, const char*);
                if (s == nullptr) s = "(null)";
                if (!o.put(s, strlen(s))) return -1;
                continue;
            }
            case 'd':
            case 'i': {
                int64_t v = signedArg(length, ap);
                negative = v < 0;
                first = digits(negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v), 10, false, last);
                break;
            }
            case 'u':
                first = digits(unsignedArg(length, ap), 10, false, last);
                break;
            case 'x':
            case 'X':
                first = digits(unsignedArg(length, ap), 16, conversion == 'X', last);
                break;
            default:
                return -1;
        }
        size_t n = static_cast<size_t>(last - first) + (negative ? 1 : 0);
        size_t pad = width > n ? width - n : 0;
        if (!zero && !o.fill(' ', pad)) return -1;
        if (negative && !o.put("-", 1)) return -1;
        if (zero && !o.fill('0', pad)) return -1;
        if (!o.put(first, static_cast<size_t>(last - first))) return -1;
    }
    *o.at = '\0';
    return static_cast<int>(o.at - out);
}
