// Firmware time stamps, learn start times in two time zones, and the energy-pack word.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "commands/bbu/ShwMcCp.h"
#include "commands/bbu/StBbuCp.h"
#include "commands/common/BbuText.h"
#include "firmware/Battery.h"
#include "mfi/AdapterDataMfi.h"

namespace {

// Seconds in a day. Controller stamps count seconds from 2000-01-01 00:00:00, so n * kDay is
// midnight n days after that date.
const uint32_t kDay = 86400;

// Pins the process-wide time zone for one test. TearDown also runs when an ASSERT ends the test
// early, so the zone does not leak into later tests.
class ZoneTest : public testing::Test {
protected:
    void pin(const char* zone) {
        setenv("TZ", zone, 1);
        // localtime_r need not reread TZ by itself, so each change of the variable is followed by
        // tzset.
        tzset();
    }
    void TearDown() override {
        unsetenv("TZ");
        tzset();
    }
};

// The cases sit on calendar edges. 2000 is a leap year, so day 59 is February 29 and day 366 opens
// 2001; 2100 is not, so day 36583, February 28, is followed by March 1. Stamp 0 means no time
// rather than the first midnight. With a top byte of FF the date reads 9999/01/01 and the
// remaining 3600 seconds show as 01:00:00.
TEST(BbuText, FormatFwTimestamp) {
    const struct {
        uint32_t stamp;
        const char* text;
    } cases[] = {
        {0, "None"},
        {kDay, "2000/01/02  00:00:00"},
        {59 * kDay, "2000/02/29  00:00:00"},
        {60 * kDay, "2000/03/01  00:00:00"},
        {366 * kDay, "2001/01/01  00:00:00"},
        {36583 * kDay, "2100/02/28  00:00:00"},
        {36584 * kDay, "2100/03/01  00:00:00"},
        {36585 * kDay, "2100/03/02  00:00:00"},
        {0xFF000000u | 3600, "9999/01/01  01:00:00"},
        {kDay + 3 * 3600 + 4 * 60 + 5, "2000/01/02  03:04:05"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stamp);
        EXPECT_EQ(c.text, bbu::formatFwTimestamp(c.stamp));
    }
    // The buffer form never writes past its size.
    char small[8];
    // The fill leaves no zero byte behind, so the terminator must come from the call: seven
    // characters of text plus the zero use up all eight bytes.
    std::memset(small, 'x', sizeof(small));
    bbu::formatFwTimestamp(kDay, small, sizeof(small));
    EXPECT_STREQ("2000/01", small);
}

TEST(BbuText, RetentionAndModeWords) {
    // 48 is the last exact value and 49 already turns into the open-ended form. For zero hours the
    // second argument decides: 6 gives "N/A", 3 gives a plain count.
    EXPECT_EQ("48 hour(s)", bbu::retentionText(48, 0));
    EXPECT_EQ("48 hours +", bbu::retentionText(49, 0));
    EXPECT_EQ("N/A", bbu::retentionText(0, 6));
    EXPECT_EQ("0 hour(s)", bbu::retentionText(0, 3));
    EXPECT_STREQ("12+", bbu::retentionWord(36));
    EXPECT_STREQ("moderate", bbu::serviceLifeWord(4));
}

TEST_F(ZoneTest, LearnStartFromAWednesdayClock) {
    pin("UTC");
    // 2000-01-05 was a Wednesday; the clock reads 10:20:30.
    const uint32_t now = 4 * kDay + 10 * 3600 + 20 * 60 + 30;
    // Arguments are the clock, the weekday counted from Sunday as 0, and the hour. Day 4 is a
    // Wednesday, so Monday falls on day 9. Hour 11 is still ahead today, while hour 9 has passed
    // and moves to day 11.
    EXPECT_EQ(9 * kDay + 2 * 3600, StBbuCp::learnStartTime(now, 1, 2));    // next Monday 02:00
    EXPECT_EQ(4 * kDay + 11 * 3600, StBbuCp::learnStartTime(now, 3, 11));  // today 11:00
    EXPECT_EQ(11 * kDay + 9 * 3600, StBbuCp::learnStartTime(now, 3, 9));   // next Wednesday 09:00
    // In the requested hour at minute 0 the start is a week later.
    EXPECT_EQ(11 * kDay + 10 * 3600, StBbuCp::learnStartTime(4 * kDay + 10 * 3600 + 15, 3, 10));
}

TEST_F(ZoneTest, LearnStartInDaylightSavingIsOneShiftLaterAndShowsAsAsked) {
    // A POSIX rule string: one hour ahead of UTC, with summer time from the last Sunday of March
    // to the last Sunday of October. It needs no zone database on the machine.
    pin("CET-1CEST,M3.5.0,M10.5.0/3");
    ASSERT_EQ(3600, AdapterDataMfi::getdstInSec());
    // 2000-07-05, a Wednesday in summer time, 10:20:30 on the controller clock.
    const uint32_t july5 = 186 * kDay;
    const uint32_t now = july5 + 10 * 3600 + 20 * 60 + 30;
    const uint32_t start = StBbuCp::learnStartTime(now, 1, 2);
    struct tm plain;
    // The start carries the summer shift, so 3600 seconds come off before the local weekday and
    // hour are compared with the Monday 02:00 that was asked for.
    time_t t = AdapterDataMfi::y2kTime() + start - 3600;
    localtime_r(&t, &plain);
    EXPECT_EQ(1, plain.tm_wday);
    EXPECT_EQ(2, plain.tm_hour);
    // The learn table's conversion takes the shift off again.
    EXPECT_EQ("MON, July 10, 2000 at 02:00:00", bbu::learnDateText(start));
    // Winter: nothing is added.
    const uint32_t winter = 4 * kDay + 10 * 3600 + 20 * 60 + 30;
    EXPECT_EQ(9 * kDay + 2 * 3600, StBbuCp::learnStartTime(winter, 1, 2));
}

// The paired bits fix the precedence: a missing pack hides charging, charging hides I2C errors,
// and a missing cable hides low voltage. The three bits of the last case name no state even
// together, so the word stays "Optimal".
TEST(EnergyPack, FirstSetBitNamesTheState) {
    const struct {
        uint32_t bits;
        const char* word;
    } cases[] = {
        {kBbuPackMissing | kBbuCharging, "Missing"},
        {kBbuCharging | kBbuI2cErrors, "charging"},
        {kBbuI2cErrors, "Failed"},
        {kBbuReplacementRequired, "Failed"},
        {kBbuVoltageLow | kBbuCableMissing, "Missing cable"},
        {kBbuVoltageLow, "Power Loss"},
        {kBbuTemperatureHigh | kBbuLearnCycleActive | kBbuNvCacheFaulty, "Optimal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        VX_BBU_STATUS s;
        // Clears the whole record, so fwStatus is the only field that can influence the word.
        std::memset(&s, 0, sizeof(s));
        s.fwStatus = c.bits;
        EXPECT_STREQ(c.word, ShwMcCp::stateWord(reinterpret_cast<const uint8_t*>(&s)));
    }
}

}  // namespace
