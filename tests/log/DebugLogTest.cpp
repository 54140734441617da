// The debug log: configuration file, line format, buffering, rotation, nolog, links.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "log/DebugLog.h"
#include "log/DebugLogger.h"
#include "tests/output/TempDir.h"

namespace {

std::string readFile(const std::string& path) { return TempDir::read(path); }
void writeFile(const std::string& path, const std::string& text) { TempDir::write(path, text); }

bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Each test runs in a fresh directory with the default settings and no logger.
class DebugLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/rav_debuglog_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        ASSERT_EQ(getcwd(oldDir, sizeof oldDir) != nullptr, true);
        ASSERT_EQ(chdir(dir.c_str()), 0);
        DebugLogger::release();
        DebugLogger::setDebugLevel(4);
        DebugLogger::setLogFileName("ravcli.log");
        DebugLogger::setConfigFileName("ravcliconf.ini");
        DebugLogger::setRotateSize(3 * 1024 * 1024);
        DebugLogger::setRotateCount(3);
    }
    void TearDown() override {
        DebugLogger::release();
        ASSERT_EQ(chdir(oldDir), 0);
        std::string cmd = "rm -rf '" + dir + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
    }
    std::string dir;
    char oldDir[4096];
};

TEST_F(DebugLogTest, ConfigurationFileCases) {
    const std::string longName(80, 'n');
    struct Case {
        const char* what;
        std::string config;
        int level;
        std::string logName;
        int rotateSize;
        int rotateCount;
    } cases[] = {
        {"commented override ignored", "DEBUGLEVEL=2\n#DEBUGLEVEL=4\n", 2, "ravcli.log", 3145728, 3},
        {"blanks and trailing comment", "DEBUGLEVEL = 3 # three\n", 3, "ravcli.log", 3145728, 3},
        {"tabs around key and value", "\tROTATELOGCOUNT\t=\t5\t\n", 4, "ravcli.log", 3145728, 5},
        {"lower-case key ignored", "debuglevel=1\n", 4, "ravcli.log", 3145728, 3},
        {"unknown key ignored", "LEVEL=1\n", 4, "ravcli.log", 3145728, 3},
        {"blank and comment lines", "\n   \n# nothing\n", 4, "ravcli.log", 3145728, 3},
        {"later line wins", "DEBUGLEVEL=1\nDEBUGLEVEL=3\n", 3, "ravcli.log", 3145728, 3},
        {"double separator", "DEBUGLEVEL==2\n", 2, "ravcli.log", 3145728, 3},
        {"third field ignored", "DEBUGLEVEL=2=7\n", 2, "ravcli.log", 3145728, 3},
        {"missing value", "DEBUGLEVEL=\n", 4, "ravcli.log", 3145728, 3},
        {"missing key", "=3\n", 4, "ravcli.log", 3145728, 3},
        {"blank value", "DEBUGLEVEL=   \n", 4, "ravcli.log", 3145728, 3},
        {"non-numeric level is 0", "DEBUGLEVEL=abc\n", 0, "ravcli.log", 3145728, 3},
        {"size in kilobytes", "ROTATELOGSIZE=1\n", 4, "ravcli.log", 1024, 3},
        {"oversized size clamped", "ROTATELOGSIZE=99999999999\n", 4, "ravcli.log", 1073741824, 3},
        {"negative size is 0", "ROTATELOGSIZE=-5\n", 4, "ravcli.log", 0, 3},
        {"oversized count clamped", "ROTATELOGCOUNT=2147483647\n", 4, "ravcli.log", 3145728, 99},
        {"name with a folder refused", "LOGFILENAME=/tmp/x/f\n", 4, "ravcli.log", 3145728, 3},
        {"relative folder refused", "LOGFILENAME=sub/f.log\n", 4, "ravcli.log", 3145728, 3},
        {"parent refused", "LOGFILENAME=..\n", 4, "ravcli.log", 3145728, 3},
        {"dot refused", "LOGFILENAME=.\n", 4, "ravcli.log", 3145728, 3},
        {"file name", "LOGFILENAME=my.log\n", 4, "my.log", 3145728, 3},
        {"long file name cut", "LOGFILENAME=" + longName + "\n", 4, longName.substr(0, 63), 3145728, 3},
        {"no line break at the end", "ROTATELOGCOUNT=7", 4, "ravcli.log", 3145728, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DebugLogger::setDebugLevel(4);
        DebugLogger::setLogFileName("ravcli.log");
        DebugLogger::setRotateSize(3145728);
        DebugLogger::setRotateCount(3);
        writeFile("ravcliconf.ini", c.config);
        DebugLogger* logger = DebugLogger::getInstance(0);
        EXPECT_TRUE(logger->isImmediate());
        EXPECT_EQ(DebugLogger::getDebugLevel(), c.level);
        EXPECT_EQ(DebugLogger::getLogFileName(), c.logName);
        EXPECT_EQ(DebugLogger::getRotateSize(), c.rotateSize);
        EXPECT_EQ(DebugLogger::getRotateCount(), c.rotateCount);
        EXPECT_EQ(logger->hasFile(), c.level != 0);
        DebugLogger::release();
    }
}

TEST_F(DebugLogTest, BufferedLinesReachTheFileAtReleaseInTheLineFormat) {
    DebugLogger::setDebugLevel(3);
    DebugLogger::getInstance(0);
    EXPECT_FALSE(DebugLogger::getInstance(0)->isImmediate());
    debugLog(1, "Entering %s with %d", "probe", 7);
    debugLog(4, "too detailed");
    debugLog(3, "second");
    EXPECT_EQ(readFile("ravcli.log"), "");
    DebugLogger::release();
    std::string text = readFile("ravcli.log");
    std::regex line(R"([A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\d \d\d:\d\d:\d\d\.\d{3} \d{4} : )");
    std::istringstream in(text);
    std::string l1, l2, l3;
    std::getline(in, l1);
    std::getline(in, l2);
    std::getline(in, l3);
    EXPECT_TRUE(std::regex_search(l1, line)) << l1;
    EXPECT_EQ(l1.substr(l1.find(" : ") + 3), "Entering probe with 7");
    EXPECT_EQ(l2.substr(l2.find(" : ") + 3), "second");
    // A buffered block ends with an empty line.
    EXPECT_EQ(l3, "");
    EXPECT_EQ(text.find("too detailed"), std::string::npos);
}

TEST_F(DebugLogTest, ImmediateModeWritesEachLineAtOnce) {
    writeFile("ravcliconf.ini", "# present\n");
    DebugLogger::getInstance(0);
    debugLog(2, "now");
    std::string text = readFile("ravcli.log");
    EXPECT_NE(text.find(" : now\n"), std::string::npos);
}

TEST_F(DebugLogTest, FullBufferIsWrittenInBlocksWithoutLosingLines) {
    DebugLogger::getInstance(0);
    // Lines of varying length, more of them than the buffer gathers before writing.
    const int lines = 8000;
    for (int i = 0; i < lines; ++i) debugLog(1, "line %05d %s", i, std::string(i % 97, 'x').c_str());
    EXPECT_GT(readFile("ravcli.log").size(), 0u);
    DebugLogger::release();
    // Each block of lines fills the 32 KB buffer as far as its next line allows and ends with an
    // empty line; the file ends with the last block's.
    std::string text = readFile("ravcli.log");
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\n\n");
    std::istringstream in(text);
    std::string l;
    int next = 0;
    size_t block = 0;
    size_t blocks = 0;
    size_t endedAt = 0;  // the size of the block an empty line ended
    while (std::getline(in, l)) {
        if (l.empty()) {
            EXPECT_LT(block, DebugLogger::kBufferSize);
            endedAt = block;
            block = 0;
            ++blocks;
            continue;
        }
        if (block == 0 && blocks > 0) {
            EXPECT_GE(endedAt + l.size() + 1, DebugLogger::kBufferSize) << l;
        }
        char expected[32];
        snprintf(expected, sizeof expected, "line %05d", next);
        ASSERT_NE(l.find(expected), std::string::npos) << l;
        block += l.size() + 1;
        ++next;
    }
    EXPECT_EQ(next, lines);
    EXPECT_EQ(block, 0u);
    EXPECT_GT(blocks, 10u);
}

TEST_F(DebugLogTest, LongMessageIsCut) {
    writeFile("ravcliconf.ini", "");
    DebugLogger::getInstance(0);
    debugLog(1, "%s", std::string(5000, 'm').c_str());
    std::string text = readFile("ravcli.log");
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.size(), 2048u);  // 2,047 characters and the line break
}

TEST_F(DebugLogTest, RotationShiftsOldLogsAndKeepsCount) {
    writeFile("ravcli.log", "current");
    ASSERT_EQ(truncate("ravcli.log", 5 * 1024 * 1024), 0);
    writeFile("ravcli.log.1", "one");
    writeFile("ravcli.log.2", "two");
    writeFile("ravcli.log.3", "three");
    DebugLogger::getInstance(0);
    debugLog(1, "fresh");
    DebugLogger::release();
    EXPECT_EQ(readFile("ravcli.log.3"), "two");
    EXPECT_EQ(readFile("ravcli.log.2"), "one");
    EXPECT_EQ(readFile("ravcli.log.1").substr(0, 7), "current");
    EXPECT_FALSE(exists("ravcli.log.4"));
    EXPECT_NE(readFile("ravcli.log").find("fresh"), std::string::npos);
}

TEST_F(DebugLogTest, AFifoUnderTheOldestLogsNameDoesNotHoldTheRotation) {
    writeFile("ravcli.log", "current");
    ASSERT_EQ(truncate("ravcli.log", 5 * 1024 * 1024), 0);
    writeFile("ravcli.log.2", "two");
    ASSERT_EQ(mkfifo("ravcli.log.3", 0600), 0);
    DebugLogger::getInstance(0);
    debugLog(1, "fresh");
    DebugLogger::release();
    // The FIFO is neither removed nor written over; the other logs move up to it.
    struct stat st;
    ASSERT_EQ(lstat("ravcli.log.3", &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(readFile("ravcli.log.2"), "two");
    EXPECT_EQ(readFile("ravcli.log.1").substr(0, 7), "current");
}

TEST_F(DebugLogTest, RotationBySizeAndCountFromConfiguration) {
    struct Case {
        std::string config;
        size_t logSize;
        bool rotated;
    } cases[] = {
        {"ROTATELOGSIZE=1\n", 1024, true},
        {"ROTATELOGSIZE=1\n", 1023, false},
        {"ROTATELOGSIZE=0\n", 0, true},
        {"ROTATELOGSIZE=1\nROTATELOGCOUNT=1\n", 2048, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config + std::to_string(c.logSize));
        DebugLogger::setRotateSize(3145728);
        DebugLogger::setRotateCount(3);
        ASSERT_EQ(system("rm -f ravcli.log*"), 0);
        writeFile("ravcli.log", std::string(c.logSize, 'o'));
        writeFile("ravcli.log.1", "older");
        writeFile("ravcliconf.ini", c.config);
        DebugLogger::getInstance(0);
        DebugLogger::release();
        EXPECT_EQ(readFile("ravcli.log.1") == std::string(c.logSize, 'o'), c.rotated);
        bool countOne = c.config.find("COUNT=1") != std::string::npos;
        EXPECT_EQ(exists("ravcli.log.2"), c.rotated && !countOne);
    }
}

TEST_F(DebugLogTest, NologCreatesNoFileAndSkipsTheConfiguration) {
    writeFile("ravcliconf.ini", "DEBUGLEVEL=4\n");
    DebugLogger::setDebugLevel(0);
    DebugLogger* logger = DebugLogger::getInstance(1);
    EXPECT_TRUE(logger->isImmediate());
    EXPECT_EQ(DebugLogger::getDebugLevel(), 0);
    debugLog(0, "nothing");
    debugLog(1, "nothing either");
    DebugLogger::release();
    EXPECT_FALSE(exists("ravcli.log"));
}

TEST_F(DebugLogTest, SymbolicLinkInPlaceOfTheLogIsLeftUntouched) {
    writeFile("target.txt", "precious");
    ASSERT_EQ(symlink("target.txt", "ravcli.log"), 0);
    writeFile("ravcliconf.ini", "ROTATELOGSIZE=0\n");
    DebugLogger* logger = DebugLogger::getInstance(0);
    EXPECT_FALSE(logger->hasFile());
    debugLog(1, "must not reach the target");
    DebugLogger::release();
    EXPECT_EQ(readFile("target.txt"), "precious");
    struct stat st;
    ASSERT_EQ(lstat("ravcli.log", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_FALSE(exists("ravcli.log.1"));
}

TEST_F(DebugLogTest, NewLogFileIsPrivate) {
    DebugLogger::getInstance(0);
    struct stat st;
    ASSERT_EQ(stat("ravcli.log", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(DebugLoggerText, TrimAndStripComment) {
    struct Case {
        const char* in;
        const char* trimmed;
    } cases[] = {{"  a b \t\n", "a b"}, {"\n", ""}, {"x", "x"}, {"   ", ""}};
    for (const Case& c : cases) {
        char buf[32];
        snprintf(buf, sizeof buf, "%s", c.in);
        DebugLogger::trim(buf);
        EXPECT_STREQ(buf, c.trimmed);
    }
    char line[] = "KEY=1 # note # more";
    DebugLogger::stripComment(line);
    EXPECT_STREQ(line, "KEY=1 ");
}

}  // namespace

TEST_F(DebugLogTest, ControlCharactersOfTheTextAreEscapedButNotTheFormatsLineBreaks) {
    struct Case {
        const char* format;
        const char* argument;
        const char* logged;  // the message part of the file's text
    } cases[] = {
        {"cmd=%s", "a\nSat Jan  1 forged", "cmd=a\\nSat Jan  1 forged\n"},
        {"cmd=%s\n", "a\n", "cmd=a\\n\n\n"},
        {"cmd=%s\n\n", "a", "cmd=a\n\n\n"},
        {"cmd=%s", "\r\t\v\f\x1b\x7f|\xc3\xa9", "cmd=\\r\\t\\v\\f\\x1B\\x7F|\xc3\xa9\n"},
    };
    writeFile("ravcliconf.ini", "");
    DebugLogger::getInstance(0);
    for (const Case& c : cases) {
        ASSERT_EQ(system("rm -f ravcli.log"), 0);
        DebugLogger::release();
        DebugLogger::getInstance(0);
        debugLog(1, c.format, c.argument);
        std::string text = readFile("ravcli.log");
        size_t colon = text.find(" : ");
        ASSERT_NE(colon, std::string::npos) << text;
        EXPECT_EQ(text.substr(colon + 3), c.logged) << c.format;
    }
}

TEST_F(DebugLogTest, AFormatInWritableMemoryIsReadAnewAtEveryLine) {
    DebugLogger::getInstance(0);
    // One buffer, two formats: a plan kept for the address would format the second line wrongly.
    char format[32];
    snprintf(format, sizeof format, "%s", "first %d");
    debugLog(1, format, 7);
    snprintf(format, sizeof format, "%s", "second %s and %d");
    debugLog(1, format, "text", 9);
    for (int i = 0; i < 2; ++i) debugLog(1, "kept %s %d", "plan", i);
    DebugLogger::release();
    std::string text = readFile("ravcli.log");
    EXPECT_NE(text.find(" : first 7\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" : second text and 9\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" : kept plan 0\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" : kept plan 1\n"), std::string::npos) << text;
}

// Lines of one format of numbers reuse its last line: every line must still read as printf
// would write it, whichever of its numbers changed length, sign or nothing.
TEST_F(DebugLogTest, LinesOfOneFormatOfNumbersReadAsPrintfWritesThem) {
    struct Values {
        int d;
        unsigned u;
        unsigned x;
    } values[] = {
        {0, 0, 0},
        {0, 0, 0},
        {7, 9, 0xf},
        {10, 10, 0x10},
        {9, 99, 0xff},
        {-1, 100, 0x100},
        {-10, 999, 0xabc},
        {-100, 1000, 0xdead},
        {123, 4321, 0xbeef},
        {1000, 99999, 0x7},
        {INT_MIN, UINT_MAX, 0xffffffffu},
        {INT_MAX, 0, 0},
        {-5, 5, 0x5},
        {5, 5, 0x5},
    };
    DebugLogger::getInstance(0);
    std::string expected;
    char line[128];
    for (const Values& v : values) {
        debugLog(1, "d=%d u=%u x=%x X=%X", v.d, v.u, v.x, v.x);
        snprintf(line, sizeof line, "d=%d u=%u x=%x X=%X\n", v.d, v.u, v.x, v.x);
        expected += line;
        // Adjacent numbers and a format that is all numbers.
        debugLog(1, "%d%u", v.d, v.u);
        snprintf(line, sizeof line, "%d%u\n", v.d, v.u);
        expected += line;
    }
    debugLog(1, "no numbers");
    debugLog(1, "no numbers");
    expected += "no numbers\nno numbers\n";
    DebugLogger::release();
    std::istringstream in(readFile("ravcli.log"));
    std::string text;
    std::regex prefix(R"(^[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\d \d\d:\d\d:\d\d\.\d{3} \d{4} : )");
    for (std::string l; std::getline(in, l) && !l.empty();) {
        ASSERT_TRUE(std::regex_search(l, prefix)) << l;
        text += l.substr(l.find(" : ") + 3) + "\n";
    }
    EXPECT_EQ(text, expected);
}

// Blocks end where a line would not fit, whether the line was formatted afresh or reused.
TEST_F(DebugLogTest, BlocksOfReusedLinesKeepEveryLineWhole) {
    DebugLogger::getInstance(0);
    const int lines = 9000;
    for (int i = 0; i < lines; ++i) debugLog(1, "numbered %d of %u at %x", i, lines, i * 7919u);
    DebugLogger::release();
    std::istringstream in(readFile("ravcli.log"));
    int next = 0;
    size_t block = 0;
    size_t blocks = 0;
    char expected[64];
    for (std::string l; std::getline(in, l);) {
        if (l.empty()) {
            EXPECT_LT(block, DebugLogger::kBufferSize);
            block = 0;
            ++blocks;
            continue;
        }
        snprintf(expected, sizeof expected, " : numbered %d of %d at %x", next, lines, next * 7919u);
        ASSERT_EQ(l.substr(l.find(" : ")), expected);
        block += l.size() + 1;
        ++next;
    }
    EXPECT_EQ(next, lines);
    EXPECT_EQ(block, 0u);
    EXPECT_GT(blocks, 10u);
}

// The lines of a log without their time stamps; the empty lines that end blocks stay.
static std::string withoutStamps(const std::string& text) {
    std::istringstream in(text);
    std::string out;
    for (std::string l; std::getline(in, l);) out += (l.empty() ? l : l.substr(l.find(" : ") + 3)) + "\n";
    return out;
}

// The two logs hold the same lines, time stamps aside; a failure shows where they part.
static void expectSameLines(const std::string& want, const std::string& have) {
    std::string expected = withoutStamps(want), got = withoutStamps(have);
    size_t differs = static_cast<size_t>(std::mismatch(expected.begin(), expected.end(), got.begin(), got.end()).first -
                                         expected.begin());
    size_t from = differs > 200 ? differs - 200 : 0;
    EXPECT_TRUE(expected == got) << "from byte " << differs << ":\n"
                                 << expected.substr(from, 300) << "\nagainst\n"
                                 << got.substr(from, 300);
}

// Milliseconds since the start of the month of a line's time stamp.
static long long stampMillis(const std::string& line) {
    static const std::regex stamp(R"(^[A-Z][a-z]{2} [A-Z][a-z]{2} ([ 0-9]\d) (\d\d):(\d\d):(\d\d)\.(\d{3}) \d{4} : )");
    std::smatch m;
    if (!std::regex_search(line, m, stamp)) return -1;
    long long day = std::stoll(m[1].str()), h = std::stoll(m[2].str()), min = std::stoll(m[3].str());
    return (((day * 24 + h) * 60 + min) * 60 + std::stoll(m[4].str())) * 1000 + std::stoll(m[5].str());
}

TEST_F(DebugLogTest, RepeatedMessagesWriteAsDebugLogCallsWouldUnderTheStampOfTheirWrite) {
    std::vector<std::string> messages;
    for (int i = 0; i < 240; ++i) messages.push_back("drive " + std::to_string(i) + std::string(i % 67, 'x'));
    messages[120] = std::string(3000, 'z');  // cut as a longer line is
    messages[121] = "";
    // Leading runs of varying length, some shorter than what was written before.
    std::vector<size_t> runs;
    for (size_t j = 0; j < 300; ++j) runs.push_back(j < 40 ? j / 2 + 1 : (j * 37) % messages.size() + 1);
    for (bool immediate : {false, true}) {
        SCOPED_TRACE(immediate ? "immediate" : "buffered");
        if (immediate) writeFile("ravcliconf.ini", "# present\n");
        DebugLogger::getInstance(0);
        for (size_t run : runs) {
            debugLog(1, "before %u", static_cast<unsigned>(run));
            for (size_t k = 0; k < run; ++k) debugLog(4, "%s", messages[k].c_str());
            debugLog(1, "after");
        }
        DebugLogger::release();
        std::string one = readFile("ravcli.log");
        ASSERT_EQ(0, remove("ravcli.log"));

        DebugLogger::getInstance(0);
        RepeatedLogLines repeated;
        for (size_t run : runs) {
            debugLog(1, "before %u", static_cast<unsigned>(run));
            while (repeated.count() < run)
                repeated.add(messages[repeated.count()].data(), messages[repeated.count()].size());
            repeated.write(4, run);
            repeated.write(5, run);  // above the level: nothing
            debugLog(1, "after");
        }
        DebugLogger::release();
        std::string batched = readFile("ravcli.log");
        EXPECT_GT(std::count(one.begin(), one.end(), '\n'), 30000);
        expectSameLines(one, batched);

        // Each write's lines carry one stamp, taken between the lines around them.
        std::istringstream in(batched);
        long long before = -1;
        std::string runStamp;
        std::vector<std::string> written;
        size_t bad = 0;
        for (std::string l; std::getline(in, l);) {
            if (l.empty()) continue;
            std::string message = l.substr(l.find(" : ") + 3);
            if (message.compare(0, 7, "before ") == 0) {
                before = stampMillis(l);
                runStamp.clear();
            } else if (message == "after") {
                long long after = stampMillis(l);
                for (const std::string& w : written) {
                    long long at = stampMillis(w);
                    if (at < before || at > after || w.compare(0, runStamp.size(), runStamp) != 0) ++bad;
                }
                written.clear();
            } else {
                if (runStamp.empty()) runStamp = l.substr(0, l.find(" : ") + 3);
                written.push_back(l);
            }
        }
        EXPECT_EQ(bad, 0u);
        remove("ravcli.log");
        remove("ravcliconf.ini");
    }
}

TEST_F(DebugLogTest, KeptMessagesWriteInAnyOrderAsDebugLogCallsWouldAndNeverBeforeTheLineAheadOfThem) {
    std::vector<std::string> messages;
    for (int i = 0; i < 240; ++i) messages.push_back("drive " + std::to_string(i) + std::string(i % 67, 'x'));
    // Pairs and single messages in an order of their own, many blocks' worth.
    std::vector<std::pair<size_t, size_t>> writes;
    for (size_t j = 0; j < 24000; ++j) writes.push_back({(j * 7919) % 239, j % 3 == 0 ? 1 : 2});
    for (bool immediate : {false, true}) {
        SCOPED_TRACE(immediate ? "immediate" : "buffered");
        if (immediate) writeFile("ravcliconf.ini", "# present\n");
        DebugLogger::getInstance(0);
        for (size_t j = 0; j < writes.size(); ++j) {
            if (j % 1000 == 0) debugLog(1, "between %u", static_cast<unsigned>(j));
            for (size_t k = 0; k < writes[j].second; ++k) debugLog(4, "%s", messages[writes[j].first + k].c_str());
        }
        DebugLogger::release();
        std::string one = readFile("ravcli.log");
        ASSERT_EQ(0, remove("ravcli.log"));

        DebugLogger::getInstance(0);
        KeptLogLines kept;
        for (const std::string& m : messages) ASSERT_TRUE(kept.add("%s", m.c_str()));
        EXPECT_FALSE(kept.add("%s", std::string(3000, 'z').c_str()));  // longer than a line: not kept
        EXPECT_FALSE(kept.add("a%cb", '\n'));
        EXPECT_EQ(kept.count(), messages.size());
        KeptLogLines::takeStamp();
        for (size_t j = 0; j < writes.size(); ++j) {
            if (j % 1000 == 0) debugLog(1, "between %u", static_cast<unsigned>(j));
            kept.write(4, writes[j].first, writes[j].second);
            kept.write(5, writes[j].first, writes[j].second);  // above the level: nothing
        }
        DebugLogger::release();
        std::string fromMemory = readFile("ravcli.log");
        EXPECT_GT(std::count(one.begin(), one.end(), '\n'), 40000);
        expectSameLines(one, fromMemory);

        // A kept line carries the stamp of the last line the log took before it.
        std::istringstream in(fromMemory);
        long long last = -1;
        size_t bad = 0;
        for (std::string l; std::getline(in, l);) {
            if (l.empty()) continue;
            long long at = stampMillis(l);
            if (l.find(" : between ") != std::string::npos) {
                if (at < last) ++bad;
                last = at;
            } else if (at != last) {
                ++bad;
            }
        }
        EXPECT_EQ(bad, 0u);
        remove("ravcli.log");
        remove("ravcliconf.ini");
    }
}
