// Text and hexadecimal helpers of the IT drive reports.
#include <gtest/gtest.h>

#include <string>

#include "itcommands/common/ITUtils.h"

TEST(ItTextHelpers, TrimLeavesOneBlankForEmptyOrBlankText) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"", " "}, {"   ", " "}, {"\t \n", " "}, {"abc  ", "abc"}, {" a b ", " a b"}, {"abc", "abc"}};
    for (const auto& c : cases) {
        std::string text = c.in;
        trimTrailingSpaces(text);
        EXPECT_EQ(c.out, text) << "'" << c.in << "'";
    }
}

TEST(ItTextHelpers, HexDigitValueCountsOnlyTheFirstNDigits) {
    EXPECT_EQ(15, hexDigitValue('f', 16));
    EXPECT_EQ(15, hexDigitValue('F', 16));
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
