// The console catalogue, printMessage/fprintMessage and the resource catalogue's terminology.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "base/FileIO.h"
#include "document/Resource.h"
#include "output/CtMessage.h"
#include "output/CtPrint.h"
#include "tests/output/TempDir.h"

namespace {

// Checks the console message table, the two printing calls built on it, the status descriptions
// and the resource texts against literal strings. Console texts are looked up by id through
// CtMessage; printMessage formats one to standard output and the log copy, fprintMessage formats
// one into an open FileHandle. The printer and the resource catalogue are shared instances, so
// flags, page length and terminology set by one test are still there for the next. The printing
// fixture therefore sets its own state first, and both resource tests choose a terminology set
// before they read.
TEST(ConsoleCatalogue, TableIsWellFormed) {
    ASSERT_EQ(kConsoleCatalogueRows, 95u);
    EXPECT_EQ(kConsoleCatalogue[0].id, 0u);
    EXPECT_STREQ(kConsoleCatalogue[0].text, "Application Completed Successfully.\n");
    EXPECT_EQ(kConsoleCatalogue[kConsoleCatalogueRows - 1].id, kConsoleEndId);
    EXPECT_STREQ(kConsoleCatalogue[kConsoleCatalogueRows - 1].text, "Last Message String.");
    std::set<uint32_t> ids;
    // insert().second is false for an id that is already in the set, so a duplicate row fails with
    // its id shown in hex. An empty text is refused too, because it could not be told from the
    // answer for an unknown id.
    for (uint32_t i = 0; i < kConsoleCatalogueRows; ++i) {
        EXPECT_TRUE(ids.insert(kConsoleCatalogue[i].id).second) << std::hex << kConsoleCatalogue[i].id;
        EXPECT_GT(strlen(kConsoleCatalogue[i].text), 0u);
    }
    struct Known {
        uint32_t id;
        const char* text;
    } known[] = {
        {MSG_INVALID_INPUT_TOKEN, "\n\rInvalid input at or near token %s                                           \n"},
        {MSG_PARSE_FAILED, "Failed to parse command. Use -h option for usage.\n"},
        {MSG_EXIT_CODE, "\nExit Code: 0x%02x\n"},
        {0x30003, "User specified controller is not present.\n"},
        {0x34007, "Event Description: %.127s\n"},
        {0x37232, "Generating detailed summary of the adapter, it may take a while to complete.\n\n"},
    };
    for (const Known& k : known) EXPECT_EQ(CtMessage(k.id).getText(), k.text);
    // An id without a row gives an empty text and no error; the next test uses this to find
    // missing rows.
    EXPECT_EQ(CtMessage(0x20001).getText(), "");
}

// A name without a row would print nothing.
TEST(ConsoleCatalogue, EveryNamedIdHasARow) {
    const ConsoleMessageId named[] = {
        MSG_SUCCESS,
        MSG_STRING,
        MSG_NEWLINE,
        MSG_INVALID_INPUT_TOKEN,
        MSG_UNEXPECTED_PARAM_NUM,
        MSG_UNEXPECTED_PARAM_STR,
        MSG_INVALID_TOKEN_ID,
        MSG_CTRL_MGMT_CREATE_FAILED,
        MSG_CTRL_ID_LIST_FAILED,
        MSG_CTRL_NOT_PRESENT,
        MSG_CP_CONTROLLER_CREATE_FAILED,
        MSG_CP_CONTROLLER_GET_FAILED,
        MSG_PARSE_FAILED,
        MSG_EXIT_CODE,
    };
    for (ConsoleMessageId id : named) EXPECT_FALSE(CtMessage(id).getText().empty()) << std::hex << id;
}

class PrintMessageTest : public ::testing::Test {
protected:
    void SetUp() override {
        printer = CtPrint::getInstance();
        // Page length 0 turns paging off, so no prompt can land in the captured output or wait for
        // input.
        printer->setPageLength(0);
        printer->setLogFileName(dir.file("copy.log"));
        printer->setPrintFlags(CtPrint::kConsole | CtPrint::kLogCopy);
        // The 1 asks for the buffered log copy to be written out at once; the empty text adds
        // nothing of its own.
        printer->print("", 1);
    }
    // The printer outlives the fixture. With kLogCopy left on, later tests would go on copying
    // their text for this test's copy.log.
    void TearDown() override { printer->setPrintFlags(CtPrint::kConsole); }
    TempDir dir;
    CtPrint* printer;
};

// The first message stays in the buffer, so copy.log still reads as empty; printing MSG_EXIT_CODE
// writes the buffer out and the file then holds both texts in order. The 3 goes through 0x%02x and
// comes out as 0x03.
TEST_F(PrintMessageTest, ExitCodeLineIsPrintedAndWritesOutTheLogCopy) {
    testing::internal::CaptureStdout();
    printMessage(0x30009, "a.cfg");
    EXPECT_EQ(TempDir::read(dir.file("copy.log")), "");
    printMessage(MSG_EXIT_CODE, 3);
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: Failed to open file a.cfg.\n\nExit Code: 0x03\n");
    EXPECT_EQ(TempDir::read(dir.file("copy.log")), "ERROR: Failed to open file a.cfg.\n\nExit Code: 0x03\n");
}

// The formatted text is cut at 2047 characters: 3000 go in, 2047 come out.
TEST_F(PrintMessageTest, UnknownIdPrintsNothingAndLongTextIsCut) {
    testing::internal::CaptureStdout();
    printMessage(0x12345678, 1);
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    testing::internal::CaptureStdout();
    printMessage(MSG_STRING, std::string(3000, 'x').c_str());
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(2047, 'x'));
}

// The result is 0 for written, cut and unknown messages and for a null handle alike, so it does
// not tell whether text was written. The limit here is 1023 characters, lower than printMessage's
// 2047: of 2000 y the file receives 1023.
TEST(FprintMessage, WritesFormattedTextAndReportsNothingForUnknownIds) {
    TempDir dir;
    FileIO* io = FileIO::getInstance();
    FileHandle* f = io->open(dir.file("events.txt").c_str(), "w");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(fprintMessage(f, 0x34003, 0x1234), 0);
    EXPECT_EQ(fprintMessage(f, 0x34009), 0);
    EXPECT_EQ(fprintMessage(f, 0x99999), 0);
    EXPECT_EQ(fprintMessage(f, MSG_STRING, std::string(2000, 'y').c_str()), 0);
    io->close(f);
    EXPECT_EQ(TempDir::read(dir.file("events.txt")), "\n\nseqNum: 0x00001234\nNone\n" + std::string(1023, 'y'));
    EXPECT_EQ(fprintMessage(nullptr, MSG_STRING, "x"), 0);
}

TEST(StatusDescription, KnownCodesAndNone) {
    EXPECT_EQ(getCtErrorDescription(1), "Unable to obtain the list of Drives.");
    EXPECT_EQ(getCtErrorDescription(2), "Unable to obtain the list of Virtual Drives.");
    EXPECT_EQ(getCtErrorDescription(0), "None");
    EXPECT_EQ(getCtErrorDescription(-1), "None");
}

// Walks the rows under both sets, since a placeholder could be replaced in one and missed in the
// other. A leftover "[STR_" marks an unreplaced placeholder. The id kRows, one past the last row,
// gives an empty string.
TEST(ResourceCatalogue, BothTerminologiesReplaceEveryPlaceholder) {
    Resource* r = Resource::getInstance();
    for (int set : {0, Resource::kAlternativeSet}) {
        r->setTerminology(set);
        for (uint32_t id = 0; id < Resource::kRows; ++id) {
            std::string text = r->getMessage(id);
            EXPECT_FALSE(text.empty()) << id;
            EXPECT_EQ(text.find("[STR_"), std::string::npos) << id << ": " << text;
            EXPECT_LE(text.size(), 100u) << id;
        }
    }
    EXPECT_STREQ(r->getMessage(Resource::kRows), "");
}

// The same id reads differently by set: 90 says LD under 3 and VD under 2, and 15 says Array under
// 3 and Drive Group under 0. Id 91 comes out the same under 3 and 0.
TEST(ResourceCatalogue, MessagesUnderEachSet) {
    struct Case {
        int set;
        uint32_t id;
        const char* text;
    } cases[] = {
        {3, 90, "Invalid LD number"},
        {2, 90, "Invalid VD number"},
        {3, 91, "Invalid EPD number"},
        {0, 91, "Invalid EPD number"},
        {3, 26, "Cannot set a Drive in Shielded state as Spare."},
        {1, 26, "Cannot set a PD in Shielded state as Hot Spare."},
        {3, 2, "No LD's have been configured."},
        {3, 15, "ArrayList not found for Array %d."},
        {0, 15, "ArrayList not found for Drive Group %d."},
        {3, 54, "DiscardCache not supported on Tiervane Logical Drive"},
        {0, 122, "Controller does not support write cache for JBODs"},
        {3, 1, "Adapter %d not found."},
    };
    Resource* r = Resource::getInstance();
    for (const Case& c : cases) {
        r->setTerminology(c.set);
        EXPECT_STREQ(r->getMessage(c.id), c.text) << c.set << "/" << c.id;
    }
    r->setTerminology(3);
    EXPECT_STREQ(r->getTerm(Resource::TERM_PI), "Data Integrity");
    EXPECT_STREQ(r->getTerm(Resource::TERM_RECON), "Transformation");
    r->setTerminology(0);
    EXPECT_STREQ(r->getTerm(Resource::TERM_PI), "Data Protection");
    EXPECT_STREQ(r->getTerm(Resource::TERM_BBU), "BBU");
    // Asking for TERM_COUNT gives an empty string, as kRows does for getMessage.
    EXPECT_STREQ(r->getTerm(Resource::TERM_COUNT), "");
}

}  // namespace
