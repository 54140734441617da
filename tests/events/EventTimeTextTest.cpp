// The support log's event time text: absolute stamps counted from 2000 through leap years, and
// stamps relative to the controller's start.
#include <gtest/gtest.h>

#include <string>

#include "commands/events/SwAliLogCp.h"

namespace {

// Checks how event stamps become text and which years count as leap years. Stamps with 0xFF in the
// top byte print days and an unpadded time taken from the low 24 bits; the smaller ones print a
// padded date counted from 2000.
TEST(EventTimeText, AbsoluteAndRelativeStamps) {
    const uint32_t day = 86400;
    // 366 * day + 3661 skips the whole leap year 2000, then adds one hour, one minute and one
    // second: 01-01-01,01:01:01.
    struct Case {
        uint32_t stamp;
        const char* text;
    } cases[] = {
        {0, "00-01-01,00:00:00 "},
        {59 * day, "00-02-29,00:00:00 "},
        {60 * day, "00-03-01,00:00:00 "},
        {365 * day, "00-12-31,00:00:00 "},
        {366 * day + 3661, "01-01-01,01:01:01 "},
        {(366 + 365 + 365 + 365) * day, "04-01-01,00:00:00 "},
        {0xFF000000u + 3600, "0-days 1:0:0"},
        {0xFF000000u + 40 * day + 5, "40-days 0:0:5"},
    };
    for (const Case& c : cases) {
        char text[100] = {0};
        EXPECT_EQ(0, SwAliLogCp::GetEventTimeText(c.stamp, text, sizeof(text)));
        EXPECT_EQ(std::string(c.text), text) << c.stamp;
    }
}

TEST(EventTimeText, LeapYears) {
    EXPECT_TRUE(SwAliLogCp::IsLeapYear(2000));
    EXPECT_TRUE(SwAliLogCp::IsLeapYear(2024));
    // 2100 divides by 100 but not by 400, so it has no leap day, while 2000 does.
    EXPECT_FALSE(SwAliLogCp::IsLeapYear(2100));
    EXPECT_FALSE(SwAliLogCp::IsLeapYear(2023));
}

}  // namespace
