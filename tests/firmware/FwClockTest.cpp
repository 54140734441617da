// The controller clock's calendar: counts to dates and back over the whole 32-bit range, leap
// years (2000 yes, 2100 no), weekdays, and fields beyond their ranges carried as mktime does.
#include <gtest/gtest.h>

#include <cstring>

#include "firmware/FwClock.h"

namespace {

// Converts dates to seconds since 2000-01-01 and back, and compares count, date, weekday and day
// of the year. The helper at takes ordinary year and month numbers, shifts them to the struct tm
// conventions and zeroes the rest. It checks no ranges, so the carry test can pass month 13 or
// second -1 through it.
struct tm at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    struct tm t;
    std::memset(&t, 0, sizeof(t));
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

TEST(FwClock, CountsAndDatesBothWays) {
    const struct {
        // Weekdays count from Sunday as 0 and yday from 0, so Saturday 2000-01-01 has 6 and 0. The
        // two rows of 2038 lie on either side of the last second a signed 32-bit Unix time can
        // hold: 2147483647 - 946684800 = 1200798847. The last row is the largest unsigned 32-bit
        // count.
        struct tm date;
        int64_t seconds;
        int wday, yday;
    } rows[] = {
        {at(2000, 1, 1), 0, 6, 0},
        {at(2000, 2, 29, 12), 59 * 86400 + 12 * 3600, 2, 59},
        {at(2038, 1, 19, 3, 14, 7), 1200798847, 2, 18},
        {at(2038, 1, 19, 3, 14, 8), 1200798848, 2, 18},
        {at(2100, 3, 1), 36584LL * 86400, 1, 59},
        {at(2136, 2, 7, 6, 28, 15), 0xFFFFFFFFLL, 2, 37},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(r.seconds, fwclock::fromTm(r.date)) << r.seconds;
        struct tm t;
        fwclock::toTm(static_cast<uint64_t>(r.seconds), &t);
        EXPECT_EQ(r.date.tm_year, t.tm_year) << r.seconds;
        EXPECT_EQ(r.date.tm_mon, t.tm_mon) << r.seconds;
        EXPECT_EQ(r.date.tm_mday, t.tm_mday) << r.seconds;
        EXPECT_EQ(r.date.tm_hour * 3600 + r.date.tm_min * 60 + r.date.tm_sec,
                  t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec);
        EXPECT_EQ(r.wday, t.tm_wday) << r.seconds;
        EXPECT_EQ(r.yday, t.tm_yday) << r.seconds;
        EXPECT_EQ(0, t.tm_isdst);
    }
}

TEST(FwClock, FieldsBeyondTheirRangesCarry) {
    EXPECT_EQ(fwclock::fromTm(at(2001, 1, 1)), fwclock::fromTm(at(2000, 13, 1)));
    // 2000 has a 29 February, so day 30 runs over by one day into 1 March.
    EXPECT_EQ(fwclock::fromTm(at(2000, 3, 1)), fwclock::fromTm(at(2000, 2, 30)));
    EXPECT_EQ(fwclock::fromTm(at(2000, 1, 2)), fwclock::fromTm(at(2000, 1, 1, 24)));
    // One second before the start of 2000 is the ordinary count -1, so here that value is a result
    // and does not signal an error.
    EXPECT_EQ(-1, fwclock::fromTm(at(1999, 12, 31, 23, 59, 59)));
    EXPECT_EQ(-1, fwclock::fromTm(at(2000, 1, 1, 0, 0, -1)));
    // Month 0 becomes tm_mon -1, which borrows from the year and means December 1999.
    EXPECT_EQ(fwclock::fromTm(at(1999, 12, 1)), fwclock::fromTm(at(2000, 0, 1)));
}

}  // namespace
