// The file service, the text helpers and the legacy loggers.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "base/FileIO.h"
#include "base/TextHelpers.h"
#include "log/FileLogger.h"
#include "log/LegacyLog.h"
#include "log/SolmiraLog.h"
#include "tests/output/TempDir.h"

namespace {

// Shared fixture: gtest builds a new object for each test, so scratch gives it a directory of its
// own. The typedefs below reuse the class under other names, because the name given to TEST_F also
// becomes the suite name.
class ScratchDir : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so nothing runs against a directory
    // that could not be made.
    void SetUp() override { ASSERT_TRUE(scratch.made()); }
    std::string file(const std::string& name) const { return scratch.file(name); }
    static std::string read(const std::string& p) { return TempDir::read(p); }
    static void write(const std::string& p, const std::string& text) { TempDir::write(p, text); }
    TempDir scratch{"rav_filesvc"};
};

// A FileHandle that FileIO did not hand out, used to check that such a handle is turned down and
// not used as an open file.
class ForeignHandle : public FileHandle {};

typedef ScratchDir FileIOTest;

TEST_F(FileIOTest, StandardOperationsAndInvalidHandles) {
    FileIO* io = FileIO::getInstance();
    EXPECT_EQ(io->open(file("missing").c_str(), "rb"), nullptr);
    EXPECT_EQ(io->close(nullptr), 0);
    ForeignHandle foreign;
    char buf[16];
    EXPECT_EQ(io->gets(buf, sizeof buf, &foreign), nullptr);
    EXPECT_EQ(io->printf(&foreign, "%d", 1), 0);
    // A null handle reads as position 0, the same answer as the start of a real file, so 0 alone
    // does not prove that a handle is valid.
    EXPECT_EQ(io->tell(nullptr), 0);

    FileHandle* f = io->open(file("data").c_str(), "w+");
    ASSERT_NE(f, nullptr);
    // The result is the number of characters written: "abc 12\n" is 3 + 1 + 2 + 1 = 7.
    EXPECT_EQ(io->printf(f, "%s %d\n", "abc", 12), 7);
    // With offset 0, a third argument of -1 ends at position 7, the end of the text, while -2 and
    // 0 both lead back to the start. A C stream open for update also needs such a seek between
    // writing and reading.
    EXPECT_EQ(io->seek(f, 0, -1), 0);
    EXPECT_EQ(io->tell(f), 7);
    EXPECT_EQ(io->seek(f, 0, -2), 0);
    EXPECT_EQ(io->tell(f), 0);
    int n = 0;
    EXPECT_EQ(io->scanf(f, "abc %d", &n), 1);
    EXPECT_EQ(n, 12);
    EXPECT_EQ(io->seek(f, 0, 0), 0);
    ASSERT_NE(io->gets(buf, sizeof buf, f), nullptr);
    EXPECT_STREQ(buf, "abc 12\n");
    // The first gets kept the newline and used up the text, so this one returns null, and eof is
    // checked only after that failed read.
    EXPECT_EQ(io->gets(buf, sizeof buf, f), nullptr);
    EXPECT_NE(io->eof(f), 0);
    EXPECT_EQ(io->close(f), 0);
    EXPECT_EQ(io->rename(file("data").c_str(), file("moved").c_str()), 0);
    EXPECT_EQ(io->remove(file("moved").c_str()), 0);
    EXPECT_NE(io->remove(file("moved").c_str()), 0);
}

TEST_F(FileIOTest, AppendRegularRefusesLinksAndSpecialFiles) {
    FileIO* io = FileIO::getInstance();
    write(file("target"), "keep");
    ASSERT_EQ(symlink(file("target").c_str(), file("link").c_str()), 0);
    ASSERT_EQ(mkfifo(file("fifo").c_str(), 0600), 0);
    ASSERT_EQ(mkdir(file("sub").c_str(), 0700), 0);
    // The link points at a regular file, so its refusal shows that links are not followed. Opening
    // a fifo for writing normally blocks until a reader comes, so the refusal must also arrive
    // without waiting or the test hangs.
    for (const char* name : {"link", "fifo", "sub"})
        EXPECT_EQ(io->openAppendRegular(file(name).c_str(), "a"), nullptr) << name;
    EXPECT_EQ(io->openAppendRegular("", "a"), nullptr);
    EXPECT_EQ(read(file("target")), "keep");

    write(file("existing"), "old\n");
    FileHandle* f = io->openAppendRegular(file("existing").c_str(), "a+");
    ASSERT_NE(f, nullptr);
    // openedSize tells how long the file was when opened: 4 for "old\n", 0 for a file just
    // created, and -1 for a handle that came from plain open.
    EXPECT_EQ(io->openedSize(f), 4);
    io->printf(f, "new\n");
    // Closing comes before reading back, so that text still buffered in the handle reaches the
    // file.
    io->close(f);
    EXPECT_EQ(read(file("existing")), "old\nnew\n");

    f = io->openAppendRegular(file("fresh").c_str(), "a");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(io->openedSize(f), 0);
    io->close(f);
    f = io->open(file("fresh").c_str(), "r");
    EXPECT_EQ(io->openedSize(f), -1);
    io->close(f);
    struct stat st;
    ASSERT_EQ(stat(file("fresh").c_str(), &st), 0);
    // A new file is private to its owner; the usual creation mode 0666 under umask 022 would give
    // 0644 here.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(TextHelpers, ParseHex64) {
    // Leading blanks are skipped but a tab is not, and parsing stops at the first character that
    // is no hex digit: "12g4" gives 0x12 = 18. With more than 16 digits the top ones are lost, so
    // the leading 1 of the last row disappears.
    struct Case {
        const char* text;
        uint64_t value;
    } cases[] = {
        {"  0x1F", 31},
        {"ff", 255},
        {"0x", 0},
        {"0xg", 0},
        {"12g4", 18},
        {"0XaB", 171},
        {"", 0},
        {"\t1", 0},
        {"ffffffffffffffff", 18446744073709551615ull},
        {"123456789abcdef01", 0x23456789abcdef01ull},
    };
    for (const Case& c : cases) EXPECT_EQ(parseHex64(c.text), c.value) << c.text;
}

TEST(TextHelpers, StripCommentAndOptionalNumber) {
    // stripComment cuts the text in place, so the input must be a writable array. The blank before
    // the # stays.
    char line[] = "key=1 # note\n";
    char* at = stripComment(line);
    ASSERT_NE(at, nullptr);
    EXPECT_STREQ(line, "key=1 ");
    char later[] = "key=1\n# after";
    // The search ends at the newline: a # on the next line is not found, the result is null and
    // the text stays whole.
    EXPECT_EQ(stripComment(later), nullptr);
    EXPECT_STREQ(later, "key=1\n# after");
    EXPECT_STREQ(formatOptionalNumber(0xFFFF), "N/A");
    EXPECT_STREQ(formatOptionalNumber(7), "7");
}

TEST(LegacyTables, LookUpRulesAndNames) {
    EXPECT_STREQ(CtAppLogDebugStrings::get(0x301), "AdpAllInfo option execution completed successfully");
    // An unknown id yields an empty string, not null; the counting loop below relies on this when
    // it reads the first character.
    EXPECT_STREQ(CtAppLogDebugStrings::get(0x120), "");
    EXPECT_STREQ(CtAppLogDebugStrings::get(0x800), "");
    EXPECT_STREQ(CmdToolErrorStrings::get(0x101), "Error - Invalid option %s specified");
    EXPECT_STREQ(CmdToolDebugStrings::get(0x302), "Event Opcode: 0x%.8x, seqNum: %d, retCode: %d, Event Count: %d");
    EXPECT_STREQ(CmdToolDebugStrings::get(0x400), "");
    int counts[3] = {0, 0, 0};
    // The counter is wider than the id: a uint16_t would wrap from 0xFFFF to 0 and the loop would
    // never end.
    for (uint32_t id = 0; id <= 0xFFFF; ++id) {
        counts[0] += CmdToolErrorStrings::get(static_cast<uint16_t>(id))[0] != '\0';
        counts[1] += CtAppLogDebugStrings::get(static_cast<uint16_t>(id))[0] != '\0';
        counts[2] += CmdToolDebugStrings::get(static_cast<uint16_t>(id))[0] != '\0';
    }
    // The totals cover all 65536 ids, so an entry added to or dropped from a table must be matched
    // here.
    EXPECT_EQ(counts[0], 2);
    EXPECT_EQ(counts[1], 8);
    EXPECT_EQ(counts[2], 12);
    SolmiraLog* names = SolmiraLog::getInstance();
    EXPECT_STREQ(names->moduleName(9), "Unknown Module");
    EXPECT_STREQ(names->moduleName(3), "Command Tool");
    EXPECT_STREQ(names->levelName(7), "Fatal");
    EXPECT_STREQ(names->levelName(2), "Warning");
}

TEST(LegacyTables, ModesAndLevelAreCapped) {
    // Both setters turn these values into LEGACY_LOG_OFF, while mode 1 below makes the loggers
    // start a new file. Nothing restores the settings afterwards, so a later test in the same
    // process must set what it needs.
    setCmdToolLogMode(2);
    setCtDbgLogMode(9);
    EXPECT_EQ(getCmdToolLogMode(), LEGACY_LOG_OFF);
    EXPECT_EQ(getCtDbgLogMode(), LEGACY_LOG_OFF);
    setCmdToolLogMode(1);
    setCtDbgLogMode(1);
    EXPECT_TRUE(cmdToolLogger().getNewFile());
    EXPECT_TRUE(ctDbgLogger().getNewFile());
    setCtDbgLogLevel(9);
    EXPECT_EQ(ctDbgLogger().getMinLevel(), 4);
    EXPECT_EQ(cmdToolLogger().getFileName(), "./CmdTool.log");
    EXPECT_EQ(ctDbgLogger().getFileName(), "./CtDbg.log");
}

typedef ScratchDir FileLoggerTest;

TEST_F(FileLoggerTest, LineFormatLevelFilterAndRotation) {
    FileLogger logger(file("cmd.log"), 3, 1);
    // Level 0 lies under the minimum of 3, and the next call has a high level but no text. Both
    // return 0 and neither creates the file.
    EXPECT_EQ(logger.write("src.cpp", 12, 9, 0, "below the minimum"), 0);
    EXPECT_EQ(logger.write("src.cpp", 12, 9, 7, ""), 0);
    struct stat st;
    EXPECT_NE(stat(file("cmd.log").c_str(), &st), 0);
    logger.write("src.cpp", 12, 9, 7, "hello");
    std::string text = read(file("cmd.log"));
    // "MM/DD/YYYY hh:mm:ss ", a blank, then module, level, source, line and text.
    ASSERT_GT(text.size(), 20u);
    EXPECT_EQ(text.substr(2, 1), "/");
    // Date, blank, time and blank take 10 + 1 + 8 + 1 = 20 characters, so the comparison starts at
    // the second blank and leaves out the changing time.
    EXPECT_EQ(text.substr(20), " (Unknown Module)(Fatal) src.cpp 12 : hello\n");

    // A log already 524288 bytes long is moved to cmd.log.1 before the next line is written. The
    // backup keeps exactly that size and replaces "old", and the new line lands in a new cmd.log.
    write(file("cmd.log"), std::string(524288, 'x'));
    write(file("cmd.log.1"), "old");
    logger.write("s", 1, 3, 3, "after rotation");
    EXPECT_EQ(read(file("cmd.log.1")).size(), 524288u);
    EXPECT_NE(read(file("cmd.log")).find("(Command Tool)(Error) s 1 : after rotation"), std::string::npos);

    // With this flag the next write replaces the log; the exact match to the end of the text
    // proves that the line before it is gone.
    logger.setNewFile(true);
    logger.write("s", 2, 3, 3, "replaced");
    EXPECT_EQ(read(file("cmd.log")).substr(20), " (Command Tool)(Error) s 2 : replaced\n");
}

}  // namespace
