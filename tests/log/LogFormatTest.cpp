// The log's own formatter gives the text vsnprintf gives, or declines.
#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

#include "log/LogFormat.h"

namespace {

struct Both {
    int ours;
    std::string text;
    std::string libc;
    // The same format prepared once and run by its plan.
    int planned;
    std::string plannedText;
};

__attribute__((format(printf, 2, 3))) Both format(size_t room, const char* fmt, ...) {
    char mine[256];
    char theirs[256];
    char byPlan[256];
    va_list ap;
    va_start(ap, fmt);
    va_list copy;
    va_copy(copy, ap);
    va_list again;
    va_copy(again, ap);
    int ours = formatLogMessage(mine, room, fmt, ap);
    vsnprintf(theirs, sizeof theirs, fmt, copy);
    LogPlan plan;
    bool control = false;
    int planned = planLogFormat(fmt, &plan) ? formatLogPlan(byPlan, room, plan, again, &control) : -2;
    va_end(again);
    va_end(copy);
    va_end(ap);
    return {ours, ours >= 0 ? std::string(mine) : std::string(), theirs, planned,
            planned >= 0 ? std::string(byPlan) : std::string()};
}

// The formatter alone, for formats the compiler would refuse to check.
int ours(size_t room, const char* fmt, ...) {
    char mine[256];
    va_list ap;
    va_start(ap, fmt);
    int n = formatLogMessage(mine, room, fmt, ap);
    va_end(ap);
    return n;
}

void expectSame(const Both& b, const char* what) {
    ASSERT_GE(b.ours, 0) << what;
    EXPECT_EQ(b.text, b.libc) << what;
    EXPECT_EQ(static_cast<size_t>(b.ours), b.text.size()) << what;
    EXPECT_EQ(b.planned, b.ours) << what;
    EXPECT_EQ(b.plannedText, b.libc) << what;
}

// Whether the format can be prepared.
bool plans(const char* fmt) {
    LogPlan plan;
    return planLogFormat(fmt, &plan);
}

TEST(LogFormat, ConversionsTheLogUsesMatchVsnprintf) {
    // Volatile: the null text reaches both formatters at run time, unseen by the compiler's format check.
    const char* volatile none = nullptr;
    expectSame(format(256, "Drive deviceID=%d (PdDataMfi::isPdEpd) value=%d", 17, 0), "%d");
    expectSame(format(256, "%d %d %i", INT_MIN, INT_MAX, -1), "int extremes");
    expectSame(format(256, "%u %x %X", UINT_MAX, 0xBEEFu, 0xBEEFu), "%u %x %X");
    expectSame(format(256, "%02X %08x %04x %05d %5d %3u", 0xAu, 0x1234u, 0x12345u, -42, -42, 7u), "widths");
    expectSame(format(256, "%016llX %lld %llu", 0x1234ULL, LLONG_MIN, ULLONG_MAX), "long long");
    expectSame(format(256, "%ld %lu %lx %08lX", LONG_MIN, ULONG_MAX, 0xABCUL, 0xABCUL), "long");
    expectSame(format(256, "%hhd %hhu %hd %hu", 200, 300, 70000, 70000), "char and short");
    expectSame(format(256, "%zu %zd %jd %td", static_cast<size_t>(9), static_cast<ssize_t>(-9), INTMAX_MIN,
                      static_cast<ptrdiff_t>(-3)),
               "size, max, diff");
    expectSame(format(256, "name=%s, %c%c 100%% %s", "vd0", 'o', 'k', none), "%s %c %% and a null text");
    expectSame(format(256, "DCMD=0x%08X\n\n", 0x02020000u), "trailing line breaks");
    expectSame(format(256, "%s", ""), "empty");
}

TEST(LogFormat, DeclinesWhatItDoesNotFormat) {
    struct Case {
        const char* what;
        int result;
    } cases[] = {
        {"precision", ours(256, "%.3d", 1)},
        {"left flag", ours(256, "%-5d|", 1)},
        {"plus flag", ours(256, "%+d", 1)},
        {"star width", ours(256, "%*d", 3, 1)},
        {"pointer", ours(256, "%p", static_cast<void*>(nullptr))},
        {"floating", ours(256, "%f", 1.5)},
        {"text with width", ours(256, "%5s", "a")},
        {"wide text", ours(256, "%ls", L"a")},
        {"NUL character", ours(256, "a%cb", 0)},
        {"a lone percent at the end", ours(256, "100%")},
        {"does not fit", ours(8, "%s", "12345678")},
        {"width past the room", ours(8, "%9d", 1)},
    };
    for (const Case& c : cases) EXPECT_EQ(c.result, -1) << c.what;
    for (const char* fmt : {"%.3d", "%-5d|", "%+d", "%*d", "%p", "%f", "100%"}) EXPECT_FALSE(plans(fmt)) << fmt;
    // Texts and characters with a width or a length are planned, and declined when they are run.
    EXPECT_EQ(format(256, "%5s", "a").planned, -1);
    EXPECT_EQ(format(256, "%ls", L"a").planned, -1);
    // A plan declines at run time what does not fit, as the formatter does.
    Both tooLong = format(8, "%s", "12345678");
    EXPECT_EQ(tooLong.planned, -1);
    Both tooWide = format(8, "%9d", 1);
    EXPECT_EQ(tooWide.planned, -1);
    // Exactly the room less the NUL fits.
    Both fits = format(9, "%s", "12345678");
    expectSame(fits, "room less one");
}

TEST(LogFormat, PlanTellsWhereControlCharactersCome) {
    struct Case {
        const char* format;
        const char* argument;
        bool literalControl;
        bool textControl;
    } cases[] = {
        {"plain %s", "text", false, false},
        {"trailing breaks stay %s\n\n", "text", false, false},
        {"a tab\tinside %s", "text", true, false},
        {"a break\ninside %s", "text", true, false},
        {"argument %s", "with\x01control", false, true},
        {"argument %s", "with\x7f delete", false, true},
        {"argument %s", "bytes \xc3\xa9 above", false, false},
    };
    for (const Case& c : cases) {
        LogPlan plan;
        ASSERT_TRUE(planLogFormat(c.format, &plan)) << c.format;
        EXPECT_EQ(plan.literalControl, c.literalControl) << c.format;
        char out[128];
        bool control = false;
        auto run = [&](int first, ...) {
            va_list ap;
            va_start(ap, first);
            int n = formatLogPlan(out, sizeof out, plan, ap, &control);
            va_end(ap);
            return n;
        };
        EXPECT_GT(run(0, c.argument), 0) << c.format;
        EXPECT_EQ(control, c.textControl) << c.format << " " << c.argument;
        EXPECT_NE(std::string(out).find(c.argument), std::string::npos) << out;
    }
}

// Texts are checked for control characters four bytes at a time: each byte value at each place of
// a word and of the bytes after the last whole word.
TEST(LogFormat, EveryControlByteIsSeenWhereverItStands) {
    LogPlan plan;
    ASSERT_TRUE(planLogFormat("%s", &plan));
    for (int b = 1; b < 256; ++b) {
        for (size_t at = 0; at < 7; ++at) {
            std::string text(7, 'a');
            text[at] = static_cast<char>(b);
            char out[64];
            bool control = false;
            auto run = [&](int first, ...) {
                va_list ap;
                va_start(ap, first);
                int n = formatLogPlan(out, sizeof out, plan, ap, &control);
                va_end(ap);
                return n;
            };
            ASSERT_EQ(run(0, text.c_str()), 7);
            ASSERT_EQ(control, b < 0x20 || b == 0x7F) << "byte " << b << " at " << at;
        }
    }
}

// Near the room's end a plan formats with every piece measured; either way the text is the one
// vsnprintf makes, or -1 when it does not fit.
TEST(LogFormat, TheRoomDecidesTheRoadNotTheText) {
    const char* longText = "a text longer than the numbers after it could be";
    for (size_t room = 1; room < 160; ++room) {
        Both numbers = format(room, "value=%d id=%u mask=%x (%s) done", -42, 7u, 0xABCu, "x");
        Both text = format(room, "%d: %s, then %u", 1, longText, 2u);
        char expected[256];
        int need = snprintf(expected, sizeof expected, "value=%d id=%u mask=%x (%s) done", -42, 7u, 0xABCu, "x");
        EXPECT_EQ(numbers.planned, static_cast<size_t>(need) < room ? need : -1) << room;
        if (numbers.planned >= 0) {
            EXPECT_EQ(numbers.plannedText, expected) << room;
        }
        need = snprintf(expected, sizeof expected, "%d: %s, then %u", 1, longText, 2u);
        EXPECT_EQ(text.planned, static_cast<size_t>(need) < room ? need : -1) << room;
        if (text.planned >= 0) {
            EXPECT_EQ(text.plannedText, expected) << room;
        }
    }
}

}  // namespace
