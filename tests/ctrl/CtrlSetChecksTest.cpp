// The value checks of the controller set command: the calendar of schedule starts and the
// hexadecimal level of the firmware debug key.
#include <gtest/gtest.h>

#include "commands/ctrl/StCtPrCp.h"

// February 29 separates the leap year rules: 2000 divides by 400 and passes, 2100 divides by 100
// alone and fails. 1999/12/31 is a real date but is refused for its year, and hours run from 0 to
// 23.
TEST(CtrlSetChecks, ScheduleStartIsARealDateAndHour) {
    struct Case {
        int year, month, day, hour;
        bool valid;
    };
    const Case cases[] = {
        {2024, 2, 29, 10, true},  {2000, 2, 29, 0, true},   {2023, 2, 29, 10, false}, {2100, 2, 29, 0, false},
        {2024, 4, 31, 10, false}, {2024, 13, 1, 10, false}, {2024, 0, 1, 10, false},  {1999, 12, 31, 23, false},
        {2024, 1, 1, 24, false},  {2024, 1, 0, 0, false},   {2024, 12, 31, 23, true}, {2024, 1, 1, -1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.valid, StCtPrCp::validateScheduleStart(c.year, c.month, c.day, c.hour))
            << c.year << "/" << c.month << "/" << c.day << " " << c.hour;
}

// The result is 1 for accepted text and 0 for refused text. The prefix is optional in either case
// and does not count towards the sixteen digits.
TEST(CtrlSetChecks, DebugLevelIsAtMostSixteenHexDigits) {
    struct Case {
        const char* text;
        int result;
        uint32_t low, high;
    };
    const Case cases[] = {
        {"0x10", 1, 16, 0xAAAAAAAA},
        {"10", 1, 16, 0xAAAAAAAA},
        {"100000000", 1, 0, 1},
        {"0XffffffffFFFFFFFF", 1, 0xFFFFFFFF, 0xFFFFFFFF},
        {"0x", 1, 0, 0xAAAAAAAA},
        {"12345678901234567", 0, 0x55555555, 0xAAAAAAAA},  // 17 digits
        {"1g", 0, 0x55555555, 0xAAAAAAAA},
        {nullptr, 0, 0x55555555, 0xAAAAAAAA},
    };
    for (const Case& c : cases) {
        // Two different fill patterns show which output was written. "10" leaves high at its
        // pattern, the nine digits of "100000000" give low 0 and high 1, and refused text leaves
        // both untouched.
        uint32_t low = 0x55555555, high = 0xAAAAAAAA;
        EXPECT_EQ(c.result, StCtPrCp::ConvertHex(c.text, &low, &high)) << (c.text ? c.text : "null");
        EXPECT_EQ(c.low, low) << (c.text ? c.text : "null");
        EXPECT_EQ(c.high, high) << (c.text ? c.text : "null");
    }
    EXPECT_EQ(15, StCtPrCp::digitValue('f', 16));
    // 255 marks a character that is no digit of the given base.
    EXPECT_EQ(255, StCtPrCp::digitValue('f', 10));
    EXPECT_EQ(255, StCtPrCp::digitValue('7', 8));
}
