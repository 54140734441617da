// Drive performance monitor texts: the calendar conversion, response times and bucket bounds.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "commands/events/DpmStatCp.h"

namespace {

// Converts second counts, response times and bucket bounds to text through DpmStatCp and compares
// them with expected strings. dateOf lets InterpretTimeFormat fill a DpmDateTime and prints all
// six fields into one string, so a single compare covers the whole conversion. Fixed dates come
// first, then a sweep that uses gmtime_r as the reference, shifted by the Unix time of 2000-01-01.
std::string dateOf(uint32_t seconds) {
    DpmDateTime t;
    DpmStatCp::InterpretTimeFormat(seconds, &t);
    char text[40];
    std::snprintf(text, sizeof(text), "%02d-%02d-%04d %02d:%02d:%02d", t.day, t.month, t.year, t.hour, t.minute,
                  t.second);
    return text;
}

TEST(DpmText, SecondsSince2000AreCalendarDates) {
    EXPECT_EQ("01-01-2000 00:00:00", dateOf(0));
    EXPECT_EQ("01-01-2000 23:59:59", dateOf(86399));
    EXPECT_EQ("29-02-2000 00:00:00", dateOf(5097600));
    EXPECT_EQ("31-12-2000 00:00:00", dateOf(365u * 86400));
    // 36525 days: 100 years of 365 plus the 25 leap days of 2000 to 2096. The count lies above the
    // signed 32-bit range, so it must stay unsigned.
    EXPECT_EQ("01-01-2100 00:00:00", dateOf(3155760000u));
    // Inputs agree with the standard conversion; a sample across the range the host's clock holds.
    const uint64_t last = sizeof(time_t) > 4 ? 0xFFFFFFFFull : 0x7FFFFFFFull - 946684800ull;
    // The step is 977 days less 977 seconds, so the time of day moves with each sample. The 64-bit
    // counter can pass 0xFFFFFFFF and end the loop instead of wrapping.
    for (uint64_t s = 0; s <= last; s += 86399u * 977u) {
        time_t t = static_cast<time_t>(946684800LL + static_cast<long long>(s));
        struct tm tm;
        gmtime_r(&t, &tm);
        char want[40];
        std::snprintf(want, sizeof(want), "%02d-%02d-%04d %02d:%02d:%02d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900,
                      tm.tm_hour, tm.tm_min, tm.tm_sec);
        ASSERT_EQ(want, dateOf(static_cast<uint32_t>(s))) << s;
    }
}

TEST(DpmText, ResponseTimesAndBucketBounds) {
    EXPECT_EQ("2500", DpmStatCp::responseTime(2500, 1000000));
    EXPECT_EQ("-", DpmStatCp::responseTime(2500, 0));
    const struct {
        uint32_t value, unit;
        const char* text;
    } bounds[] = {{5, 0, "5 ns"}, {5, 1, "5 us"}, {20, 2, "20 ms"}, {1, 3, "1 s"}, {7, 4, "7"}, {7, 0xFFFFFFFF, "7"}};
    for (const auto& b : bounds) {
        uint8_t raw[8];
        // A raw bound is two 32-bit words in host order, value then unit. Units 0 to 3 add a
        // suffix; the other units tried leave the bare number.
        std::memcpy(raw, &b.value, 4);
        std::memcpy(raw + 4, &b.unit, 4);
        EXPECT_EQ(b.text, DpmStatCp::boundText(raw));
    }
}

}  // namespace
