// Main grammar frame: start rules, trailing output options, messages and what a failed parse leaves.
#include <gtest/gtest.h>

#include "GrammarTestUtil.h"
#include "frontend/grammar/GrammarActions.h"

namespace {

// Tests the frame around the commands: how a line may start, which output options may follow and
// what remains after an error. Each LineCase states acceptance and dump separately, because a
// refused line also leaves a partly filled command that is compared. parseTyped returns both
// together with the printed text, and errorOutput adds the framing to the bare message. The last
// two tests call the conversion helpers directly, without the parser.
struct LineCase {
    const char* line;
    bool accepted;
    const char* dump;
    const char* message;  // syntax-error output without the framing, "" for none
};

void runTable(const LineCase* cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const LineCase& c = cases[i];
        ParseResult r = parseTyped(c.line);
        EXPECT_EQ(r.accepted, c.accepted) << c.line;
        EXPECT_EQ(r.dump, c.dump) << c.line;
        // An empty message means that nothing at all may be printed, not even the framing.
        EXPECT_EQ(r.output, c.message[0] ? errorOutput(c.message) : std::string()) << c.line;
    }
}

}  // namespace

TEST(GrammarFrame, StartRulesAndTrailingOptions) {
    // As the first word, page selects help and nothing may follow it, not even a value. After a
    // command it sets the page length: 20 when bare, the number when given, 0 for the quoted x5. J
    // and nolog work in either order, but page is refused after J. A logfile without a name gets a
    // default one. The empty line is accepted with no verb, and "/c " fails before anything is
    // stored.
    const LineCase cases[] = {
        {"page ", true, "verb=TOKEN_HELP_VWCLI cpid=TOKEN_CPID_HELP kind=0 format=2 page=0 | TOKEN_HELP_HELP=755", ""},
        {"page = 20 ", false, "verb=TOKEN_HELP_VWCLI cpid=TOKEN_CPID_HELP kind=0 format=2 page=0 | TOKEN_HELP_HELP=755",
         "syntax error, unexpected TOKEN_EQUAL, expecting $end"},
        {"page nolog ", false,
         "verb=TOKEN_HELP_VWCLI cpid=TOKEN_CPID_HELP kind=0 format=2 page=0 | TOKEN_HELP_HELP=755",
         "syntax error, unexpected TOKEN_NOLOG, expecting $end"},
        {"/c0 show J ", true,
         "verb=TOKEN_SHOW cpid=TOKEN_CPID_CTRL_INFO kind=1 format=1 page=0 | TOKEN_OBJ_CONTROLLER=0", ""},
        {"/c0 show page ", true,
         "verb=TOKEN_SHOW cpid=TOKEN_CPID_CTRL_INFO kind=1 format=2 page=20 | TOKEN_OBJ_CONTROLLER=0", ""},
        {"/c0 show page=30 ", true,
         "verb=TOKEN_SHOW cpid=TOKEN_CPID_CTRL_INFO kind=1 format=2 page=30 | TOKEN_OBJ_CONTROLLER=0", ""},
        {"/c0 show page=\"x5\" ", true,
         "verb=TOKEN_SHOW cpid=TOKEN_CPID_CTRL_INFO kind=1 format=2 page=0 | TOKEN_OBJ_CONTROLLER=0", ""},
        {"/c0 show J page ", false,
         "verb=TOKEN_SHOW cpid=TOKEN_CPID_CTRL_INFO kind=1 format=1 page=0 | TOKEN_OBJ_CONTROLLER=0",
         "syntax error, unexpected TOKEN_PAGE, expecting $end"},
        {"/c0 show nolog J ", true,
         "verb=TOKEN_SHOW cpid=TOKEN_CPID_CTRL_INFO kind=1 format=1 page=0 | TOKEN_OBJ_CONTROLLER=0 TOKEN_NOLOG=", ""},
        {"/c0 show J nolog ", true,
         "verb=TOKEN_SHOW cpid=TOKEN_CPID_CTRL_INFO kind=1 format=1 page=0 | TOKEN_OBJ_CONTROLLER=0 TOKEN_NOLOG=", ""},
        {"/c0 show VXONLY J ", true,
         "verb=TOKEN_SHOW cpid=TOKEN_CPID_CTRL_INFO kind=1 format=1 page=0 | TOKEN_OBJ_CONTROLLER=0 TOKEN_VXONLY=", ""},
        {"/c0 show logfile ", true,
         "verb=TOKEN_SHOW cpid=TOKEN_CPID_CTRL_INFO kind=1 format=2 page=0 | TOKEN_OBJ_CONTROLLER=0 "
         "TOKEN_LOG_FILE=RavSAS.log",
         ""},
        {"/c0 show logfile=out.txt ", true,
         "verb=TOKEN_SHOW cpid=TOKEN_CPID_CTRL_INFO kind=1 format=2 page=0 | TOKEN_OBJ_CONTROLLER=0 "
         "TOKEN_LOG_FILE=out.txt",
         ""},
        {"", true, "verb=none cpid=0 kind=0 format=2 page=0 |", ""},
        {"/c ", false, "verb=none cpid=0 kind=0 format=2 page=0 |",
         "syntax error, unexpected $end, expecting TOKEN_NUMBER or TOKEN_RANGE_OF_NUMBERS"},
    };
    runTable(cases, sizeof cases / sizeof cases[0]);
}

TEST(GrammarFrame, RejectedTrailingOptions) {
    // Each fails at its second trailing option; the expecting list depends on the families present.
    const char* lines[] = {"/c0 show nolog nolog ", "/c0 show J VXONLY ", "/c0 show J J "};
    for (const char* line : lines) {
        ParseResult r = parseTyped(line);
        EXPECT_FALSE(r.accepted) << line;
        EXPECT_EQ(r.output.rfind("\nsyntax error, unexpected TOKEN_", 0), 0u) << line << r.output;
    }
    // More than four possible words: no expecting list.
    ParseResult unknown = parseTyped("/c0 shw ");
    EXPECT_FALSE(unknown.accepted);
    EXPECT_EQ(unknown.output, errorOutput("syntax error, unexpected TOKEN_UNKNOWN"));
}

TEST(GrammarFrame, BlankLineIsUnknownToken) {
    // Blanks differ from the empty line, which the frame accepts: here the scanner delivers an
    // unknown token.
    ParseResult r = parseNormalized("   ");
    EXPECT_FALSE(r.accepted);
    EXPECT_EQ(r.output.rfind("\nsyntax error, unexpected TOKEN_UNKNOWN", 0), 0u) << r.output;
}

TEST(GrammarActions, Conversions) {
    EXPECT_STREQ(intToText(705), "705");
    EXPECT_STREQ(intToText(-1), "-1");
    // The longest text, -2147483648, has 11 characters, and the terminator makes 12.
    char buffer[12];
    // Written as a subtraction because 2147483648 does not fit an int literal before the minus is
    // applied.
    EXPECT_STREQ(intToTextBuffer(-2147483647 - 1, buffer), "-2147483648");
    // Sizes turn into counts of 512-byte blocks, so 1 MB is 2048 blocks and 100 MB is 204800.
    // Fractions are kept until the end and the rest is cut: 1.10 GB is 2306867.2 blocks and gives
    // 2306867. TOKEN_SIZE, with no unit named, counts as MB: 5 gives 10240.
    struct Case {
        const char* size;
        uint16_t unit;
        const char* blocks;
    } sizes[] = {
        {"100", TOKEN_SZ_MB, "204800"}, {"1.5", TOKEN_SZ_GB, "3145728"},  {"1.25", TOKEN_SZ_MB, "2560"},
        {"0.5", TOKEN_SZ_KB, "1"},      {"1", TOKEN_SZ_TB, "2147483648"}, {"1.10", TOKEN_SZ_GB, "2306867"},
        {"5", TOKEN_SIZE, "10240"},     {".5", TOKEN_SZ_MB, "1024"},
    };
    for (const Case& c : sizes) EXPECT_STREQ(sizeToBlockCountText(c.size, c.unit), c.blocks) << c.size;
    // Leading blanks and a sign are accepted and reading stops at the first other character;
    // without any digits the result is 0.
    EXPECT_EQ(leadingNumber("  -12x"), -12);
    EXPECT_EQ(leadingNumber("x"), 0);
}

TEST(GrammarActions, RangeParsing) {
    // The ends are put in order, so "3-0" gives 0 to 3, and a single number is both ends. Text
    // after the second number is ignored: "1-23-4" gives 1 to 23. A number too large for 32 bits
    // stops at 2147483647 instead of wrapping to a negative end.
    struct Case {
        const char* text;
        int32_t low, high;
    } cases[] = {
        {"0-3", 0, 3}, {"3-0", 0, 3}, {"1-23-4", 1, 23}, {"7", 7, 7}, {"0-99999999999", 0, 2147483647},
    };
    for (const Case& c : cases) {
        NumberRange r = parseRange(c.text);
        EXPECT_EQ(r.low, c.low) << c.text;
        EXPECT_EQ(r.high, c.high) << c.text;
    }
}
