// The VD creation command's code tables: RAID levels typed, strip sizes and drive-group check codes.
#include <gtest/gtest.h>

#include "commands/config/AddVDCp.h"

// 255 marks text that is no level. "01" is accepted as 1, yet "00" is a level of its own with code
// 36 and not another spelling of "0".
TEST(AddVdCodes, RaidLevelsAsTyped) {
    const struct {
        const char* typed;
        uint8_t code;
    } cases[] = {{"0", 0},   {"1", 1},   {"5", 5},     {"6", 6},  {"10", 32}, {"50", 33},
                 {"60", 34}, {"00", 36}, {"000", 255}, {"01", 1}, {"2", 255}, {"100", 255}};
    for (const auto& c : cases) EXPECT_EQ(c.code, AddVDCp::raidLevelCode(c.typed)) << c.typed;
}

// The exponent is log2 of the size in KB plus one: 64 gives 7 and 16384 gives 15. 48 is no power
// of two and 32768 is too large, so both yield 255 with error 3, whereas 0 and 65535 yield 255
// without an error.
TEST(AddVdCodes, StripSizesInKb) {
    const struct {
        uint32_t kb;
        uint8_t exponent;
        int32_t error;
    } cases[] = {{64, 7, 0},  {1, 1, 0},       {1024, 11, 0},   {16384, 15, 0}, {48, 255, 3},
                 {0, 255, 0}, {65535, 255, 0}, {32768, 255, 3}, {3, 255, 3}};
    for (const auto& c : cases) {
        // Preset to a value no case expects, so a call that leaves the error unwritten fails even
        // where 0 is due.
        int32_t error = -1;
        EXPECT_EQ(c.exponent, AddVDCp::stripExponent(c.kb, &error)) << c.kb;
        EXPECT_EQ(c.error, error) << c.kb;
    }
}

TEST(AddVdCodes, DriveGroupCheckCodesWalkTheTable) {
    const int expected[13] = {0, 11, 38, 3, 3, 11, 3, 3, 3, 9, 3, 13, 13};
    for (int code = 0; code < 13; ++code) EXPECT_EQ(expected[code], AddVDCp::diskGroupCheckStatus(code)) << code;
    // Codes outside 0 to 12 fall back to 3, except 250, which passes through unchanged.
    EXPECT_EQ(3, AddVDCp::diskGroupCheckStatus(13));
    EXPECT_EQ(3, AddVDCp::diskGroupCheckStatus(-1));
    EXPECT_EQ(250, AddVDCp::diskGroupCheckStatus(250));  // busy
}
