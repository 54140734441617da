// Size texts, nominal drive sizes, typed sizes and decimal digits.
#include <gtest/gtest.h>

#include <string>

#include "document/SizeFormat.h"

namespace {

// Runs the size formatting and parsing functions over tables of inputs and compares the results
// with exact texts or numbers. The three helpers give a formatter a stack buffer of kSizeTextMax
// characters and return its text as a std::string, so that EXPECT_EQ compares contents and not
// addresses. The rows sit around unit changes, cut-off digits and the largest 64-bit input.
std::string kb(uint64_t v) {
    char buf[kSizeTextMax];
    formatSizeKB(v, buf);
    return buf;
}

std::string kib(uint64_t v) {
    char buf[kSizeTextMax];
    formatSizeKiB(v, buf);
    return buf;
}

std::string nominal(uint64_t sectors, uint32_t sectorSize) {
    char buf[kSizeTextMax];
    formatNominalSize(sectors, buf, sectorSize);
    return buf;
}

// The fraction is cut, not rounded: 2047 KB is 1.99902 MB and reads 1.999 MB, and 1025 KB still
// reads 1.000 MB.
TEST(SizeFormat, PowersOf1024WithTruncatedThousandths) {
    struct Case {
        uint64_t kb;
        const char* text;
    } cases[] = {
        {0, "0 KB"},
        {1023, "1023 KB"},
        {1024, "1.000 MB"},
        {1025, "1.000 MB"},
        {1536, "1.500 MB"},
        {2047, "1.999 MB"},
        {2048, "2.000 MB"},
        {1048576, "1.000 GB"},
        {1073741823, "1023.999 GB"},
        {3904897024ull, "3.636 TB"},
        {18446744073709551615ull, "15.999 ZB"},
    };
    for (const Case& c : cases) EXPECT_EQ(kb(c.kb), c.text) << c.kb;
    EXPECT_EQ(kib(1536), "1.500 MiB");
    EXPECT_EQ(kib(5), "5 KiB");
    char number[kSizeTextMax], unit[kSizeTextMax];
    formatSizeKBAlt(1536, number, unit);
    EXPECT_STREQ(number, "1.500 ");
    EXPECT_STREQ(unit, "MB");
}

// Units step by 1000 here: 1953525168 sectors of 512 bytes read 1.00 TB. A sector size of 0 counts
// as 512, so 20000000 sectors are 10.24 GB and read 10.00 GB.
TEST(SizeFormat, NominalDriveSizes) {
    struct Case {
        uint64_t sectors;
        uint32_t sectorSize;
        const char* text;
    } cases[] = {
        {71132960, 512, "36.00 GB"},
        {71132960, 4096, "36.00 GB"},
        {143374738, 512, "72.00 GB"},
        {286749488, 512, "146.00 GB"},
        {585937500, 512, "300.00 GB"},
        {1953525168, 512, "1.00 TB"},
        {244190646, 4096, "1.00 TB"},
        {15628053168ull, 512, "8.00 TB"},
        {31251759104ull, 512, "16.00 TB"},
        {0, 512, "0.00 GB"},
        // Below 50 GB the label formula has no meaning: no underflow.
        {1, 512, "0.00 GB"},
        {97696367, 512, "50.00 GB"},
        {97696368, 512, "50.00 GB"},
        {20000000, 0, "10.00 GB"},
        {18446744073709551615ull, 512, "9.44 ZB"},
        {18446744073709551615ull, 4294967295u, "79228.16 YB"},
    };
    for (const Case& c : cases) EXPECT_EQ(nominal(c.sectors, c.sectorSize), c.text) << c.sectors;
}

// The fraction comes back in thousandths: .5 gives 500, .05 gives 50, and digits after the third
// are dropped.
TEST(SizeFormat, ParseDecimalSize) {
    struct Case {
        const char* text;
        uint64_t integer;
        uint32_t fraction;
    } cases[] = {
        {"1.5", 1, 500},
        {"1.25", 1, 250},
        {"1.05", 1, 50},
        {"1.10", 1, 100},
        {"2.10", 2, 100},
        {"2.1", 2, 100},
        {"1.005", 1, 5},
        {"1", 1, 0},
        {"1.0", 1, 0},
        {"10.050", 10, 50},
        {"1.2345", 1, 234},
        {"0.001", 0, 1},
        {"1.123456789012", 1, 123},
    };
    for (const Case& c : cases) {
        // No case expects 99, so an output left unwritten fails.
        uint64_t i = 99;
        uint32_t f = 99;
        EXPECT_EQ(parseDecimalSize(c.text, &i, &f), 0);
        EXPECT_EQ(i, c.integer) << c.text;
        EXPECT_EQ(f, c.fraction) << c.text;
    }
}

// Blocks are 512 bytes and units step by 1024: 10.500 MB is 20480 + 1024 = 21504 blocks. Without
// hasFraction the thousandths are ignored.
TEST(SizeFormat, SizeToBlocks) {
    struct Case {
        uint16_t unit;
        uint64_t v;
        uint32_t a;
        bool hasFraction;
        uint64_t blocks;
    } cases[] = {
        {SIZE_UNIT_GB, 1, 500, true, 3145728},
        {SIZE_UNIT_KB, 1, 0, false, 2},
        {SIZE_UNIT_KB, 0, 1, true, 0},
        {SIZE_UNIT_MB, 10, 500, true, 21504},
        {SIZE_UNIT_TB, 2, 250, true, 4831838208ull},
        {SIZE_UNIT_GB, 1, 500, false, 2097152},
    };
    for (const Case& c : cases) {
        uint64_t b = 7;
        sizeToBlocks(c.unit, c.v, c.a, c.hasFraction, &b);
        EXPECT_EQ(b, c.blocks) << c.unit << " " << c.v;
    }
    uint64_t untouched = 7;
    sizeToBlocks(4, 1, 0, false, &untouched);
    EXPECT_EQ(untouched, 7u);
}

TEST(SizeFormat, UtoaAndThousandths) {
    char buf[kSizeTextMax];
    utoa(0, buf);
    EXPECT_STREQ(buf, "0");
    utoa(4294967295u, buf);
    EXPECT_STREQ(buf, "4294967295");
    // The input counts 1024ths: 1048575 / 1024 is 1023.999. The trailing space leaves room for a
    // unit to follow.
    formatThousandths(1048575, buf);
    EXPECT_STREQ(buf, "1023.999 ");
}

}  // namespace
