// The console printer: paging, the buffered log-file copy and its failure flags.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <string>

#include "output/CtPrint.h"
#include "output/OutputFlags.h"
#include "tests/output/TempDir.h"

namespace {

// Drives the console printer through page prompts, the buffered copy of its text to a log file,
// and the flag raised when that file cannot be opened. Depending on the print flags, a text goes
// to the console, to the log buffer or to both; the buffer reaches the file when it has no room
// left or when print gets 1 as its second argument. The printer is shared between tests, so SetUp
// first empties its buffer into a discard file and then resets flags, paging and line count.
class CtPrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        printer = CtPrint::getInstance();
        // Write out whatever an earlier test left buffered, then start clean.
        printer->setPrintFlags(CtPrint::kLogCopy);
        printer->setLogFileName(dir.file("discard.log"));
        printer->print("", 1);
        printer->setPrintFlags(CtPrint::kConsole);
        printer->setPageLength(0);
        printer->setLineCount(0);
        setDriveFull(false);
        setLogOpenFailed(false);
        // Prompts read from standard input; give them line breaks to read.
        TempDir::write(dir.file("keys"), std::string(16, '\n'));
        ASSERT_NE(freopen(dir.file("keys").c_str(), "r", stdin), nullptr);
    }
    std::string console(const std::string& a, const std::string& b = "") {
        testing::internal::CaptureStdout();
        printer->print(a.c_str(), 0);
        if (!b.empty()) printer->print(b.c_str(), 0);
        fflush(stdout);
        return testing::internal::GetCapturedStdout();
    }
    TempDir dir;
    CtPrint* printer;
};

// Lines are counted across calls: two from the first text and one from the second make three, so
// the prompt falls inside the second text. The count then restarts, and "four" leaves it at 1.
TEST_F(CtPrintTest, PagingPromptsAfterPageLengthLinesAcrossTexts) {
    printer->setPageLength(3);
    EXPECT_EQ(console("one\ntwo\n", "three\nfour\n"), "one\ntwo\nthree\nPress <ENTER> to continue....\nfour\n");
    EXPECT_EQ(printer->getLineCount(), 1);
}

TEST_F(CtPrintTest, TextWithoutLineFeedNeverPromptsAndPageZeroCountsNothing) {
    printer->setPageLength(1);
    EXPECT_EQ(console("no line feed"), "no line feed");
    EXPECT_EQ(printer->getLineCount(), 0);
    printer->setPageLength(0);
    EXPECT_EQ(console("a\nb\nc\n"), "a\nb\nc\n");
    EXPECT_EQ(printer->getLineCount(), 0);
}

// The file is appended to, so "before" survives. "answer" waits in the buffer until the call with
// 1 writes it out together with "last".
TEST_F(CtPrintTest, LogCopyOnlyAppendsToTheFileAndPrintsNothing) {
    std::string log = dir.file("copy.log");
    TempDir::write(log, "before\n");
    printer->setLogFileName(log);
    printer->setPrintFlags(CtPrint::kLogCopy);
    EXPECT_EQ(console("answer\n"), "");
    EXPECT_EQ(TempDir::read(log), "before\n");
    printer->print("last\n", 1);
    EXPECT_EQ(TempDir::read(log), "before\nanswer\nlast\n");
}

// With only the log copy on, print returns how many characters the buffer holds: 2000, then 2047.
// The "c" no longer fits, so the full buffer is written out first and the result restarts at 1.
TEST_F(CtPrintTest, BufferHolds2047CharactersThenWritesOutAndRestarts) {
    std::string log = dir.file("copy.log");
    printer->setLogFileName(log);
    printer->setPrintFlags(CtPrint::kLogCopy);
    std::string a(2000, 'a'), b(47, 'b');
    EXPECT_EQ(printer->print(a.c_str(), 0), 2000);
    EXPECT_EQ(printer->print(b.c_str(), 0), 2047);
    EXPECT_EQ(TempDir::read(log), "");
    EXPECT_EQ(printer->print("c", 0), 1);
    EXPECT_EQ(TempDir::read(log), a + b);
    printer->print("", 1);
    EXPECT_EQ(TempDir::read(log), a + b + "c");
}

// 5000 characters exceed the buffer, yet nothing is cut, and the "head " buffered earlier still
// comes first in the file.
TEST_F(CtPrintTest, OverlongTextIsWrittenWhole) {
    std::string log = dir.file("copy.log");
    printer->setLogFileName(log);
    printer->setPrintFlags(CtPrint::kLogCopy);
    std::string big(5000, 'z');
    printer->print("head ", 0);
    printer->print(big.c_str(), 0);
    printer->print("", 1);
    EXPECT_EQ(TempDir::read(log), "head " + big);
}

// The flag is still clear after the buffered print and is set by the call that writes the buffer
// out. The linked file keeps its content.
TEST_F(CtPrintTest, UnopenableOrLinkedLogFileSetsTheOpenFailedFlag) {
    std::string target = dir.file("target");
    TempDir::write(target, "keep");
    std::string link = dir.file("link.log");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    for (const std::string& name : {std::string(), dir.file("missing/dir.log"), link}) {
        SCOPED_TRACE(name);
        setLogOpenFailed(false);
        printer->setLogFileName(name);
        printer->setPrintFlags(CtPrint::kLogCopy);
        printer->print("text", 0);
        EXPECT_FALSE(isLogOpenFailed());
        printer->print("", 1);
        EXPECT_TRUE(isLogOpenFailed());
    }
    EXPECT_EQ(TempDir::read(target), "keep");
}

}  // namespace
