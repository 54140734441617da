// The simulated firmware's arithmetic of time: calendar dates against seconds since 2000, and the
// progress of an operation that runs in time.
#include <gtest/gtest.h>

#include "platform/simfw/Background.h"
#include "platform/simfw/Clock.h"

namespace {

using simfw::Calendar;
using simfw::json;

Calendar at(uint16_t year, uint8_t month, uint8_t day, uint8_t hour = 0, uint8_t minute = 0, uint8_t second = 0) {
    Calendar c;
    c.year = year;
    c.month = month;
    c.day = day;
    c.hour = hour;
    c.minute = minute;
    c.second = second;
    return c;
}

TEST(SimClock, CalendarDatesAndSecondsSince2000) {
    struct Case {
        Calendar date;
        uint64_t seconds;
    } cases[] = {
        {at(2000, 1, 1), 0},
        {at(2000, 1, 1, 23, 59, 59), 86399},
        {at(2000, 2, 29), 59 * 86400ull},  // 2000 is a leap year
        {at(2000, 12, 31), 365 * 86400ull},
        {at(2100, 3, 1), 36584 * 86400ull},  // 2100 is not
        {at(2025, 3, 1, 22, 5, 9), 794181909ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(c.seconds, simfw::secondsSince2000(c.date));
        const Calendar back = simfw::calendarOf(c.seconds);
        EXPECT_EQ(c.date.year, back.year);
        EXPECT_EQ(c.date.month, back.month);
        EXPECT_EQ(c.date.day, back.day);
        EXPECT_EQ(c.date.hour, back.hour);
        EXPECT_EQ(c.date.minute, back.minute);
        EXPECT_EQ(c.date.second, back.second);
    }
}

TEST(SimClock, ProgressOfAnOperationInTime) {
    const json running = {{"startedAt", 1000}, {"from", 0}, {"secondsFrom", 0}, {"duration", 240}};
    struct Case {
        json timing;
        uint64_t now;
        bool pointInTime;
        uint16_t progress, seconds;
        bool done;
    } cases[] = {
        // Rounded down: a quarter of the time is no more than a quarter of the work.
        {running, 1060, false, 16383, 60, false},
        {running, 1180, false, 49151, 180, false},
        {running, 1240, false, 65535, 240, true},
        {running, 5000, false, 65535, 4000, true},
        // Point in time: the seconds one percent takes, once the operation has run (also before
        // its first percent).
        {running, 1060, true, 16383, 2, false},
        {running, 1001, true, 273, 2, false},
        // Before time passed, the seconds it started with; paused, where it stood.
        {{{"startedAt", 1000}, {"from", 32768}, {"secondsFrom", 120}, {"duration", 240}},
         1000,
         true,
         32768,
         120,
         false},
        {{{"from", 32768}, {"secondsFrom", 120}, {"duration", 240}}, 9999, false, 32768, 120, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timing.dump() + " at " + std::to_string(c.now));
        const simfw::TimedProgress t = simfw::timedProgress(c.timing, c.now, c.pointInTime);
        EXPECT_EQ(c.progress, t.progress);
        EXPECT_EQ(c.seconds, t.seconds);
        EXPECT_EQ(c.done, t.done);
    }
}

TEST(SimClock, AnOperationEndsAtTheSecondItsProgressIsComplete) {
    // (from, duration): odd durations and a start past the middle round differently.
    const std::pair<uint64_t, uint64_t> cases[] = {{0, 240}, {0, 7}, {32768, 240}, {65534, 1800}, {100, 3}, {0, 1}};
    for (const auto& c : cases) {
        const json timing = {{"startedAt", 1000}, {"from", c.first}, {"secondsFrom", 0}, {"duration", c.second}};
        SCOPED_TRACE(timing.dump());
        const uint64_t end = simfw::operationEnd(timing);
        EXPECT_TRUE(simfw::timedProgress(timing, end, false).done);
        if (end > 1000) {
            EXPECT_FALSE(simfw::timedProgress(timing, end - 1, false).done);
        }
    }
}

}  // namespace
