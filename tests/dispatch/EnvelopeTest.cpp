/*
 * Checks the answer printed around every command: its members and their order, where the
 * description comes from, and when detailed status and response data appear. Most tests fill the
 * members of a processor, call handleOuput with a result code and search the captured text. The
 * command's state is static in VWCliRootCp and one answer is printed per context, so
 * startCommandContext has to run before each further answer. The flat error block, the CtError
 * status object, the firmware status texts and the command loop's own status are checked beside
 * it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/CmdToolManager.h"
#include "dispatch/CpController.h"
#include "dispatch/CpControllerMgmt.h"
#include "dispatch/CtError.h"
#include "dispatch/VWCliRootCp.h"
#include "dispatch/VersionInfo.h"
#include "output/CtPrint.h"
#include "output/OutputFlags.h"
#include "output/OutputSink.h"

namespace {

// A processor with the base's members within reach.
struct Probe : VWCliRootCp {
    using VWCliRootCp::detailedStatusRows;
    using VWCliRootCp::errorText;
    using VWCliRootCp::operationName;
    using VWCliRootCp::responseArray;
    using VWCliRootCp::responseObject;
};

// The probe is new for each test, but the static command context and the output flags are not, so
// SetUp puts them into a known state.
class Envelope : public ::testing::Test {
protected:
    void SetUp() override {
        initOutput();
        // No console copy file in these tests.
        CtPrint::getInstance()->setPrintFlags(CtPrint::kConsole);
        setDriveFull(false);
        setLogOpenFailed(false);
        setGlobalOutputFormat(kOutputText);
        // Clears the mark of an answer already given; without it the second test's answer would
        // print nothing.
        VWCliRootCp::startCommandContext();
        VWCliRootCp::currentCtrlIndex = 2;
    }
    // Returns just what this one answer printed. An empty string means that the answer was
    // suppressed.
    std::string answer(int code, const std::string& text = "") {
        testing::internal::CaptureStdout();
        probe.handleOuput(code, text);
        return testing::internal::GetCapturedStdout();
    }
    // Built from the same version function the answer uses, so a new version number does not break
    // the tests.
    static std::string head() {
        std::string v = getCliVersionText();
        return "CLI Version = " + v + "\n";
    }
    static json::Object row(const char* drive) {
        json::Object r;
        r["Drive"] = json::String(drive);
        r["Status"] = json::String("Failure");
        return r;
    }
    Probe probe;
};

}  // namespace

// Each position is checked against npos before the comparison, because npos is the largest value
// and a missing last member would otherwise pass as being in order.
TEST_F(Envelope, StatusMembersInOrderWithControllerUnlessNoControllerQuery) {
    std::string out = answer(0);
    ASSERT_EQ(out.rfind(head(), 0), 0u) << out;
    size_t os = out.find("Operating system = ");
    size_t ctrl = out.find("Controller = 2\n");
    size_t status = out.find("Status = Success\n");
    size_t desc = out.find("Description = None\n");
    ASSERT_NE(os, std::string::npos);
    ASSERT_NE(ctrl, std::string::npos);
    ASSERT_NE(status, std::string::npos);
    ASSERT_NE(desc, std::string::npos);
    EXPECT_TRUE(os < ctrl && ctrl < status && status < desc) << out;
    EXPECT_EQ(out.find("Detailed Status"), std::string::npos);

    // A second answer needs a new context. The flag is set after the reset so that it belongs to
    // the new command.
    VWCliRootCp::startCommandContext();
    VWCliRootCp::noControllerQuery = true;
    out = answer(5);
    EXPECT_EQ(out.find("Controller ="), std::string::npos) << out;
    EXPECT_NE(out.find("Status = Failure\n"), std::string::npos);
}

// Error text wins over the operation name, and the operation name gets " Succeeded." for code 0
// and " Failed." otherwise. With neither, the description is "None" even for code 3.
TEST_F(Envelope, DescriptionFromErrorTextThenOperationNameThenNone) {
    struct Case {
        const char* error;
        const char* operation;
        int code;
        const char* description;
    };
    const Case cases[] = {
        {"", "Start Rebuild", 0, "Start Rebuild Succeeded."},
        {"", "Start Rebuild", 3, "Start Rebuild Failed."},
        {"drive missing", "Start Rebuild", 3, "drive missing"},
        {"", "", 3, "None"},
    };
    for (const Case& c : cases) {
        VWCliRootCp::startCommandContext();
        *probe.operationName = c.operation;
        std::string out = answer(c.code, c.error);
        EXPECT_NE(out.find(std::string("Description = ") + c.description + "\n"), std::string::npos) << out;
    }
}

// The rows are appended in every case, so it is the code and the flag that decide: code 0 hides
// them, code 3 prints them without being asked, and code 0 with the flag prints them too.
TEST_F(Envelope, DetailedStatusOnlyOnFailureOrWhenAsked) {
    struct Case {
        int code;
        bool show;
        bool printed;
    };
    for (const Case& c : {Case{0, false, false}, Case{3, false, true}, Case{0, true, true}}) {
        VWCliRootCp::startCommandContext();
        probe.detailedStatusRows->append(row("252:4"));
        VWCliRootCp::showDetailedStatus = c.show;
        std::string out = answer(c.code);
        EXPECT_EQ(out.find("252:4") != std::string::npos, c.printed) << c.code << " " << c.show << "\n" << out;
    }
}

// Both containers are filled to show which one is used. The second call has a different code, 7,
// yet prints nothing, since the context has already been answered.
TEST_F(Envelope, ResponseDataPrefersTheObjectAndOnlyTheFirstAnswerPrints) {
    (*probe.responseObject)["Product Name"] = json::String("Object wins");
    probe.responseArray->append(json::String("Array loses"));
    std::string out = answer(0);
    EXPECT_NE(out.find("Object wins"), std::string::npos) << out;
    EXPECT_EQ(out.find("Array loses"), std::string::npos) << out;
    EXPECT_TRUE(VWCliRootCp::answerPrinted);
    EXPECT_EQ(answer(7), "");
}

// A full drive turns a successful command, code 0, into a failure with its own description.
TEST_F(Envelope, FailedOutputFileWriteIsReportedOnceNotCarriedToTheNextAnswer) {
    setDriveFull(true);
    std::string out = answer(0);
    EXPECT_NE(out.find("Description = Destination does not have enough space\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Status = Failure\n"), std::string::npos);
    // The answer itself clears the flag, so the next command starts without the old failure.
    EXPECT_FALSE(isDriveFull());

    VWCliRootCp::startCommandContext();
    out = answer(0);
    EXPECT_NE(out.find("Status = Success\n"), std::string::npos) << out;
}

// The return value is -1 whatever code is passed in; the 4 appears only as Status Code in the
// text. Null text is allowed and is replaced by a sentence that names the controller.
TEST_F(Envelope, PrintErrorIsAFlatStatusBlockWithABoundedDescription) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(probe.printError(4, 2, nullptr), -1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Status Code = 4\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Status = Failure\n"), std::string::npos);
    EXPECT_NE(out.find("Description = On Controller 2, Operation failed!\n"), std::string::npos);
    EXPECT_EQ(out.find("Command Status"), std::string::npos);

    // 150 characters are cut to 99. The label before and the line end after the expected text fix
    // the length exactly.
    std::string longText(150, 'x');
    testing::internal::CaptureStdout();
    probe.printError(4, 2, longText.c_str());
    out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Description = " + std::string(99, 'x') + "\n"), std::string::npos) << out;
}

// Given text wins, codes 1 and 2 have texts of their own, and a code without one, such as 9, gives
// "None". The returned 0 does not reflect the status code.
TEST(CtErrorStatus, DescriptionFallsBackToTheCodeText) {
    struct Case {
        int code;
        const char* text;
        const char* description;
    };
    const Case cases[] = {{1, "", "Unable to obtain the list of Drives."},
                          {2, "", "Unable to obtain the list of Virtual Drives."},
                          {9, "", "None"},
                          {1, "own text", "own text"}};
    for (const Case& c : cases) {
        json::Object out;
        EXPECT_EQ(CtError::getInstance()->fillCommandStatus(c.code, c.text, json::Object(), out), 0);
        EXPECT_EQ(static_cast<const json::String&>(out["Description"]).getValue(), c.description);
        // An empty information object adds no member at all, so readers must look for it before
        // using it.
        EXPECT_EQ(out.find("Object Information"), out.end());
    }
    json::Object info;
    info["VD"] = json::Integer(3);
    json::Object out;
    CtError::getInstance()->fillCommandStatus(0, "", info, out);
    EXPECT_EQ(static_cast<const json::String&>(out["Status"]).getValue(), "Success");
    EXPECT_NE(out.find("Object Information"), out.end());
}

// 0 and 255 both count as outside the table, as does 300, which does not fit into a byte.
TEST(FirmwareStatusText, DashOutsideTheRangeAndTableTextInside) {
    VWCliRootCp cp;
    struct Case {
        unsigned code;
        const char* text;
    };
    for (const Case& c : {Case{0, "-"}, Case{255, "-"}, Case{300, "-"}, Case{1, "command is not supported"}}) {
        char buffer[128] = "";
        cp.getFWErrorMsg(c.code, buffer, sizeof(buffer));
        EXPECT_STREQ(buffer, c.text) << c.code;
    }
    // Eight bytes take seven characters and the terminating zero, so "command is not supported"
    // ends after "command".
    char small[8] = "";
    cp.getFWErrorMsg(1, small, sizeof(small));
    EXPECT_STREQ(small, "command");
}

// The loop reports -1 as ErrCd 1001, keeps 4 as it is, and leaves ErrCd out on success. Index 252,
// which stands for all controllers in a command, gives no Controller line, while index 0 does.
TEST_F(Envelope, CommandLoopStatusCarriesTheErrorCodeOnFailure) {
    struct Case {
        int code;
        uint8_t index;
        const char* text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {-1,
         3,
         "Un-supported command",
         {"Controller = 3", "Status = Failure", "ErrCd = 1001", "Description = Un-supported command"}},
        {4, 252, "", {"Status = Failure", "ErrCd = 4", "Description = None"}},
        {0, 0, "", {"Controller = 0", "Status = Success", "Description = None"}},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        CpControllerMgmt::getInstance()->printStatus(c.code, c.text, c.index);
        std::string out = testing::internal::GetCapturedStdout();
        std::string expected;
        for (const std::string& l : c.lines) expected += l + "\n";
        // Comparing the start of the output, not searching in it, also proves that no other line
        // comes before or between the expected ones.
        EXPECT_EQ(out.substr(0, expected.size()), expected) << out;
    }
}
