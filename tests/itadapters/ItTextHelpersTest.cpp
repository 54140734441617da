// Text and hexadecimal helpers of the IT drive reports.
#include <gtest/gtest.h>

#include <string>

#include "commands/common/ITUtils.h"

// Checks the helpers as plain functions, largely through tables of inputs and expected results
// walked by a loop; no controller or fixture takes part. The rows aim at the edges: empty text,
// the last value accepted next to the first refused, and a size whose byte count outgrows 64 bits.
TEST(ItTextHelpers, TrimLeavesOneBlankForEmptyOrBlankText) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"", " "}, {"   ", " "}, {"\t \n", " "}, {"abc  ", "abc"}, {" a b ", " a b"}, {"abc", "abc"}};
    for (const auto& c : cases) {
        std::string text = c.in;
        // Works in place and on the end alone, so " a b " keeps its leading blank.
        trimTrailingSpaces(text);
        EXPECT_EQ(c.out, text) << "'" << c.in << "'";
    }
}

TEST(ItTextHelpers, HexDigitValueCountsOnlyTheFirstNDigits) {
    EXPECT_EQ(15, hexDigitValue('f', 16));
    EXPECT_EQ(15, hexDigitValue('F', 16));
    // The digit f has the value 15, which is not among the first 10, so the answer is 255, the
    // mark for no digit.
    EXPECT_EQ(255, hexDigitValue('f', 10));
    EXPECT_EQ(9, hexDigitValue('9', 10));
    EXPECT_EQ(255, hexDigitValue('g', 16));
    EXPECT_EQ(255, hexDigitValue('0', 0));
}

TEST(ItTextHelpers, ParseHexStringSplitsIntoHighAndLowWords) {
    const struct {
        const char* text;
        int ok;
        uint32_t high, low;
    } cases[] = {
        {"0x12ABCDEF01", 1, 0x12, 0xABCDEF01},
        {"0X5", 1, 0, 5},
        {"ffffffff", 1, 0, 0xFFFFFFFF},
        {"1234567890abcdef", 1, 0x12345678, 0x90ABCDEF},
        {"11234567890abcdef", 0, 0, 0},
        {"12G4", 0, 0, 0},
        {"", 1, 0, 0},
    };
    for (const auto& c : cases) {
        // Starting at 7 shows that refused text still sets both words to 0. The last eight digits
        // go to `low` and those before them to `high`; a 17th digit is refused.
        uint32_t low = 7, high = 7;
        EXPECT_EQ(c.ok, parseHexString(c.text, &low, &high)) << c.text;
        EXPECT_EQ(c.high, high) << c.text;
        EXPECT_EQ(c.low, low) << c.text;
    }
    uint32_t low = 7, high = 7;
    EXPECT_EQ(0, parseHexString(nullptr, &low, &high));
    EXPECT_EQ(0u, low);
    EXPECT_EQ(0u, high);
    EXPECT_EQ(0, parseHexString("1", nullptr, &high));
}

TEST(ItTextHelpers, AlnumAcceptsDigitsAndLettersOnly) {
    EXPECT_TRUE(isAlnumString("Ab09"));
    EXPECT_FALSE(isAlnumString("Ab-09"));
    EXPECT_FALSE(isAlnumChar(' '));
}

TEST(ItTextHelpers, DriveSizesCountTheBytesOfEverySectorSize) {
    const struct {
        uint64_t blocks;
        uint16_t blockSize;
        uint64_t kilobytes;
        const char* sector;
    } cases[] = {{1000000, 0, 500000, "512B"},
                 {1000000, 512, 500000, "512B"},
                 {1000, 4096, 4000, "4 KB"},
                 {1024, 520, 520, "520B"},
                 {1024, 4160, 4160, "4160B"},
                 {3907029168ull, 520, 1984038249ull, "520B"},
                 {1ull << 60, 4096, 1ull << 62, "4 KB"}};
    for (const auto& c : cases) {
        // The result is bytes / 1024 rounded down, with block size 0 taken as 512. In the last row
        // 2^60 blocks of 4096 make 2^72 bytes, so a plain 64-bit product before the division would
        // lose the answer.
        EXPECT_EQ(c.kilobytes, itDriveSizeKB(c.blocks, c.blockSize)) << c.blocks << " x " << c.blockSize;
        EXPECT_EQ(c.sector, itSectorSizeText(c.blockSize)) << c.blockSize;
    }
}

TEST(ItTextHelpers, SpeedCodesNameTheirRatesAndOthersAreUnknown) {
    const struct {
        uint8_t code;
        const char* text;
    } cases[] = {{0, "Unknown"},    {1, "1.5Gb/s"},   {2, "3.0Gb/s"},   {3, "6.0Gb/s"},   {4, "12.0Gb/s"},
                 {5, "Unknown"},    {127, "Unknown"}, {128, "2.5GT/s"}, {129, "5.0GT/s"}, {130, "8.0GT/s"},
                 {131, "16.0GT/s"}, {132, "Unknown"}, {255, "Unknown"}};
    // Codes 1 to 4 and 128 to 131 have a rate; 0, 5, 127 and 132 probe the borders of both ranges.
    for (const auto& c : cases) EXPECT_STREQ(c.text, itSpeedText(c.code)) << static_cast<int>(c.code);
}

TEST(ItTextHelpers, ConnectorNamesJoinByTheirNumbersElseByBytes) {
    const struct {
        const char* first;
        const char* second;
        const char* joined;
    } cases[] = {{"C0 x4", "C1 x4", "C0 x4 & C1 x4"},
                 {"C10 x4", "C2 x4", "C2 x4 & C10 x4"},
                 {"C1 x4", "C1 x4", "C1 x4 & C1 x4"},
                 {"Port B", "Port A", "Port A & Port B"},
                 {"", "C1 x2", "C1 x2"},
                 {"C0 x4", "", "C0 x4"},
                 {"", "", ""},
                 {"Ax", "C3 x4", "Ax & C3 x4"}};
    for (const auto& c : cases) {
        std::string joined;
        // By number C2 comes before C10, although '1' sorts before '2' as a byte. If a name has no
        // number, as "Ax", bytes decide. An empty name drops out together with the separator.
        EXPECT_EQ(0, ITUtils::sortConnectorName(c.first, c.second, &joined));
        EXPECT_EQ(c.joined, joined) << c.first << " | " << c.second;
    }
    int number = 0;
    EXPECT_EQ(1, ITUtils::splitConnectorName("Port", &number));
    // The number is set to -1 even though the split failed, so a caller does not keep its old
    // value.
    EXPECT_EQ(-1, number);
    EXPECT_EQ(0, ITUtils::splitConnectorName("C12x4", &number));
    EXPECT_EQ(12, number);
    const uint32_t widths[] = {0, 1, 2, 4, 8, 0};
    // Codes 1 to 4 give 1 << (code - 1), so code 3 is 4 lanes; 0 and 5 lie outside and give 0.
    for (uint8_t code = 0; code < 6; ++code) EXPECT_EQ(widths[code], ITUtils::getNVMeMaxWidth(code)) << int(code);
}
