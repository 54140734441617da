// Size and number formatting.
#include "document/SizeFormat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* const kDecimalUnits[] = {"KB", "MB", "GB", "TB", "PB", "EB", "ZB", "YB"};
const char* const kIecUnits[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB", "ZiB", "YiB"};
const int kUnitCount = 8;

struct FixedNominal {
    uint64_t sectors;
    uint64_t gigabytes;
};

// Sector counts of drives whose labels do not follow the capacity formula.
const FixedNominal kFixedNominal[] = {{71132960ull, 36}, {143374738ull, 72}, {286749488ull, 146}, {585937500ull, 300}};

// The LBA count of an 8,000 GB drive of 512-byte sectors: the formula's upper end.
const uint64_t kFormulaLimit = 15628053168ull;

// Writes the number part; returns the unit index.
int sizeNumber(uint64_t v, char* out) {
    int u = 0;
    out[0] = '\0';
    while (v >= 1024) {
        ++u;
        if ((v >> 10) < 1024) {
            formatThousandths(v, out);
            break;
        }
        v >>= 10;
    }
    if (u == 0) {
        utoa(static_cast<uint32_t>(v), out);
        strcat(out, " ");
    }
    return u;
}

int formatSize(uint64_t kilobytes, char* out, const char* const* units) {
    int u = sizeNumber(kilobytes, out);
    strncat(out, units[u], kSizeTextMax - strlen(out) - 1);
    return 0;
}

// sectors x sectorSize / 10^9 without wrapping at 64 bits; a result that does not
// fit 64 bits is handed back in *huge instead.
uint64_t decimalGigabytes(uint64_t sectors, uint64_t sectorSize, long double* huge) {
    const uint64_t giga = 1000000000ull;
    uint64_t q = sectors / giga;
    uint64_t r = sectors % giga;
    if (q <= (UINT64_MAX - 0x100000000ull) / sectorSize) return q * sectorSize + r * sectorSize / giga;
    *huge = floorl(static_cast<long double>(sectors) * sectorSize / giga);
    return 0;
}

}  // namespace

int utoa(uint32_t value, char* out) {
    int n = 0;
    do {
        out[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = 0, j = n - 1; i < j; ++i, --j) {
        char t = out[i];
        out[i] = out[j];
        out[j] = t;
    }
    out[n] = '\0';
    return 0;
}

int formatThousandths(uint64_t value, char* out) {
    utoa(static_cast<uint32_t>(value >> 10), out);
    size_t n = strlen(out);
    out[n++] = '.';
    uint64_t r = value % 1024;
    for (int i = 0; i < 3; ++i) {
        r *= 10;
        out[n++] = static_cast<char>('0' + r / 1024);
        r %= 1024;
    }
    out[n++] = ' ';
    out[n] = '\0';
    return 0;
}

int formatSizeKB(uint64_t kilobytes, char* out) { return formatSize(kilobytes, out, kDecimalUnits); }

int formatSizeKiB(uint64_t kilobytes, char* out) { return formatSize(kilobytes, out, kIecUnits); }

int formatSizeKBAlt(uint64_t kilobytes, char* number, char* unit) {
    int u = sizeNumber(kilobytes, number);
    snprintf(unit, kSizeTextMax, "%s", kDecimalUnits[u]);
    return 0;
}

int formatNominalSize(uint64_t sectors, char* out, uint32_t sectorSize) {
    // A drive that reports no sector size is taken to have 512-byte sectors.
    uint64_t s = sectorSize == 0 ? 512 : sectorSize;
    uint64_t g = 0;
    long double huge = -1;
    bool fixed = false;
    for (const FixedNominal& f : kFixedNominal) {
        if (f.sectors == sectors) {
            g = f.gigabytes;
            fixed = true;
        }
    }
    if (!fixed && sectors != 0) {
        uint64_t base = 50020540416ull / s;
        uint64_t step = 1000194048ull / s;
        // Below 50 GB (and for sector sizes the formula has no step for) the
        // formula would underflow; the plain decimal capacity is used instead.
        if (sectors <= kFormulaLimit && sectors >= base && step != 0)
            g = (sectors - base) / step + 50;
        else
            g = decimalGigabytes(sectors, s, &huge);
    }
    double value = huge >= 0 ? static_cast<double>(huge) : static_cast<double>(g);
    int unit = 2;
    while (value >= 1000 && unit < kUnitCount - 1) {
        value /= 1000;
        ++unit;
    }
    snprintf(out, kSizeTextMax, "%.2f %s", value, kDecimalUnits[unit]);
    return 0;
}

int parseDecimalSize(const char* text, uint64_t* integerPart, uint32_t* thousandths) {
    *integerPart = static_cast<uint64_t>(static_cast<int64_t>(atol(text)));
    *thousandths = 0;
    const char* point = strchr(text, '.');
    if (point == nullptr) return 0;
    // Only three fraction digits count; later ones are dropped.
    char digits[4] = {0};
    strncpy(digits, point + 1, 3);
    long f = atol(digits);
    if (f <= 0) return 0;
    size_t d = strlen(digits);
    size_t n = f >= 100 ? 3 : f >= 10 ? 2 : 1;
    if ((d == n && f >= 10 && f <= 99) || (d == 2 && f <= 9))
        f *= 10;
    else if (d == n && f <= 9)
        f *= 100;
    *thousandths = static_cast<uint32_t>(f);
    return 0;
}

int sizeToBlocks(uint16_t unit, uint64_t integerPart, uint32_t thousandths, bool hasFraction, uint64_t* blocks) {
    static const unsigned kShift[] = {1, 11, 21, 31};
    if (unit > SIZE_UNIT_TB) return 0;
    unsigned k = kShift[unit];
    uint64_t v = integerPart << k;
    if (hasFraction) {
        if (unit == SIZE_UNIT_TB)
            v += (static_cast<uint64_t>(thousandths) << k) / 1000;
        else
            v += static_cast<uint32_t>(thousandths << k) / 1000u;
    }
    *blocks = v;
    return 0;
}
