// The output sink: blocks, paging, the output file and the envelope counters.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "output/OutputFlags.h"
#include "output/OutputSink.h"
#include "tests/output/TempDir.h"

using namespace json;

namespace {

// Tests the sink that renders answer objects in the current output format and sends the text to
// standard output or to an output file. The format, page length, line count, output file and
// number of expected controller answers persist between calls, so SetUp puts each of them into a
// known state before a test runs. Standard input is replaced by a file of line breaks, which lets
// the page prompts continue without a user.
class OutputSinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        initOutput();
        setGlobalOutputFormat(kOutputText);
        setOutputPageLength(0);
        setOutputLineCount(0);
        clearOutputFileFlag();
        closeOutputFile();
        setControllerEntries(0);
        setDriveFull(false);
        TempDir::write(dir.file("keys"), std::string(16, '\n'));
        ASSERT_NE(freopen(dir.file("keys").c_str(), "r", stdin), nullptr);
    }
    // Runs even when an assertion has ended the test early, so later tests neither write to this
    // test's file nor stop at page prompts.
    void TearDown() override {
        clearOutputFileFlag();
        closeOutputFile();
        setOutputPageLength(0);
    }
    std::string captured(const Object& answer) {
        testing::internal::CaptureStdout();
        outputObject(answer);
        fflush(stdout);
        return testing::internal::GetCapturedStdout();
    }
    TempDir dir;
};

TEST_F(OutputSinkTest, LongTextAnswerArrivesWholeOnStdoutAndInTheOutputFile) {
    std::string big;
    // Gives 10 numbers of one digit, 90 of two and 600 of three, each with a comma: 20 + 270 +
    // 2400 = 2690 characters in a single value.
    for (int i = 0; i < 700; ++i) big += std::to_string(i) + ",";
    Object answer;
    answer["Long"] = String(big);
    answer["After"] = Integer(1);
    std::string want = "Long = " + big + "\nAfter = 1\n";
    EXPECT_EQ(captured(answer), want);

    std::string file = dir.file("out.txt");
    TempDir::write(file, "earlier\n");
    // From here on the answers go to the file and no longer to standard output. The second answer
    // is sent after a close, so the sink must open the file again by itself and append, which
    // leaves "earlier" and both answers in it.
    setOutputFile(file);
    EXPECT_EQ(captured(answer), "");
    closeOutputFile();
    outputObject(answer);
    closeOutputFile();
    EXPECT_EQ(TempDir::read(file), "earlier\n" + want + want);
    EXPECT_FALSE(isDriveFull());
}

// A symbolic link is refused as output file: its target keeps its content, and the answer does not
// fall back to standard output.
TEST_F(OutputSinkTest, OutputFileThatIsALinkIsNotWritten) {
    std::string target = dir.file("target");
    TempDir::write(target, "keep");
    std::string link = dir.file("out.txt");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    setOutputFile(link);
    Object answer;
    answer["A"] = Integer(1);
    EXPECT_EQ(captured(answer), "");
    EXPECT_EQ(TempDir::read(target), "keep");
}

// The count runs on across answers. Seven line breaks with pages of three prompt after the third
// and the sixth and leave 1; M1 and M2 bring that to 3, so the next prompt follows M2.
TEST_F(OutputSinkTest, PagingWaitsAfterEveryPageAndCarriesTheCount) {
    setOutputPageLength(3);
    Object answer;
    for (int i = 1; i <= 6; ++i) answer["L" + std::to_string(i)] = Integer(i);
    const std::string prompt = "Press Enter to continue\n";
    // Six members and the answer's own lines: seven line breaks in all.
    answer[kLegacyMessage] = String("");
    EXPECT_EQ(captured(answer), "L1 = 1\nL2 = 2\nL3 = 3\n" + prompt + "L4 = 4\nL5 = 5\nL6 = 6\n" + prompt + "\n");
    EXPECT_EQ(getOutputLineCount(), 1u);
    Object next;
    next["M1"] = Integer(1);
    next["M2"] = Integer(2);
    EXPECT_EQ(captured(next), "M1 = 1\nM2 = 2\n" + prompt);
}

TEST_F(OutputSinkTest, EnvelopeCountersFrameTheAnswers) {
    setGlobalOutputFormat(kOutputJson);
    Object answer;
    answer["A"] = Integer(1);
    const std::string body = "{\n\t\"A\" : 1\n}";
    const std::string open = "{\n\"Controllers\":[\n";
    const std::string close = "\n]\n}\n";
    // Two answers share one Controllers list: the first opens it and ends with a comma, the second
    // closes it.
    setControllerEntries(2);
    EXPECT_EQ(captured(answer), open + body + ",\n");
    EXPECT_EQ(captured(answer), body + close);
    // More answers than expected: each is closed again.
    EXPECT_EQ(captured(answer), body + close);
    // With a count of 0 an answer is an envelope of its own, opened and closed in one go.
    setControllerEntries(0);
    EXPECT_EQ(captured(answer), open + body + close);
    EXPECT_EQ(captured(answer), open + body + close);
    // Counted again inside an open envelope, the count is what is still to come: one
    // refused controller answered first, then the command loop's two answers.
    setControllerEntries(2);
    EXPECT_EQ(captured(answer), open + body + ",\n");
    // Set again after one answer, 2 means two more: three bodies end up in one list, and the last
    // one closes it.
    setControllerEntries(2);
    EXPECT_EQ(captured(answer), body + ",\n");
    EXPECT_EQ(captured(answer), body + close);
    // A count given before any answer, or after the envelope closed, starts a new one.
    setControllerEntries(1);
    EXPECT_EQ(captured(answer), open + body + close);
}

// Format 3 gets the same slot as format 0, and an answer sent under it prints nothing. The format
// is not put back here, since SetUp selects text again for the next test.
TEST_F(OutputSinkTest, WriterSlotsFollowTheFormat) {
    EXPECT_NE(writerForFormat(kOutputJson), nullptr);
    EXPECT_NE(writerForFormat(kOutputText), nullptr);
    EXPECT_NE(writerForFormat(kOutputJson), writerForFormat(kOutputText));
    EXPECT_EQ(writerForFormat(3), writerForFormat(0));
    Object answer;
    answer["A"] = Integer(1);
    setGlobalOutputFormat(3);
    EXPECT_EQ(captured(answer), "");
}

// printf returns the full length, 6000 characters and two brackets. The writer is called directly,
// without outputObject, so the test calls flushOutput itself before it reads the captured text.
TEST_F(OutputSinkTest, WriterPrintfLongerThanItsWorkAreaIsNotCut) {
    std::string big(6000, 'q');
    testing::internal::CaptureStdout();
    int n = writerForFormat(kOutputText)->printf("<%s>", big.c_str());
    flushOutput();
    fflush(stdout);
    EXPECT_EQ(n, 6002);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "<" + big + ">");
}

// What one caller puts into the shared response object is still there for the next, so the test
// clears it again. The last two checks hold only if earlier users in the same process have emptied
// those containers.
TEST_F(OutputSinkTest, SharedContainersAreSingletons) {
    sharedResponseObject()["X"] = Integer(1);
    EXPECT_EQ(&sharedResponseObject(), &sharedResponseObject());
    EXPECT_EQ(sharedResponseObject().size(), 1u);
    sharedResponseObject().clear();
    EXPECT_TRUE(sharedDetailedStatusRows().empty());
    EXPECT_TRUE(sharedErrorText().empty());
}

}  // namespace
