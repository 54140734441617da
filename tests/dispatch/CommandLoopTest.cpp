// The command loop over a simulated host; one run per process (the loop releases the
// controllers and exits the access library at its end).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/CmdToolManager.h"
#include "app/ProcessorBindings.h"
#include "command/CmdObject.h"
#include "command/TokenIds.h"
#include "dispatch/CpController.h"
#include "dispatch/CpControllerMgmt.h"
#include "dispatch/CpSubFactory.h"
#include "dispatch/LoopRun.h"
#include "dispatch/VWCliRootCp.h"
#include "document/json/Json.h"
#include "output/CtPrint.h"
#include "output/OutputSink.h"

namespace {

const uint16_t kProbeId = 254;
struct Seen {
    uint8_t index;
    int type;
};
std::vector<Seen> seen;

// Fails on controllers 1 and 20 with their own codes, succeeds elsewhere.
struct ProbeCp : VWCliRootCp {
    int process(CpController* w, CmdObject*) override {
        seen.push_back({getCurrentCtrlId(), w->getType()});
        if (getCurrentCtrlId() == 1) return 4;
        if (getCurrentCtrlId() == 20) return 7;
        return 0;
    }
    static CommandProcessor* createCp(uint16_t type) { return type == 7 ? new ProbeCp() : nullptr; }
};

// Answers with a failure row and returns busy, as a processor whose read met a busy firmware.
struct BusyCp : VWCliRootCp {
    int process(CpController*, CmdObject*) override {
        json::Object row;
        row["ErrMsg"] = json::String("read failed");
        row["ErrCd"] = json::Integer(250);
        detailedStatusRows->append(row);
        handleOuput(1, "");
        return 250;
    }
    static CommandProcessor* createCp(uint16_t type) { return type == 7 ? new BusyCp() : nullptr; }
};

const char* const kBusyText = "At least one controller is busy, try after sometime";

// One run of the busy processor on controller 0: the loop's result, and what it printed.
int runBusy(bool newSyntax, std::string* out) {
    std::string dir;
    looprun::startHost("{\"controllers\":[{\"id\":0}]}", &dir);
    looprun::bind(kProbeId, &BusyCp::createCp);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int result = CpControllerMgmt::getInstance()->processCommands(looprun::firstControllerCommand(kProbeId, newSyntax));
    *out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return result;
}

}  // namespace

// New syntax: busy stays the result, and the answer already made carries the busy text.
TEST(BusyResult, NewSyntaxKeeps250InTheOneAnswer) {
    std::string out;
    EXPECT_EQ(runBusy(true, &out), 250);
    EXPECT_NE(out.find("\"Description\" : \"" + std::string(kBusyText) + "\""), std::string::npos) << out;
    EXPECT_NE(out.find("\"ErrCd\" : 250"), std::string::npos) << out;
    EXPECT_EQ(out.find("Command Status", out.find("Command Status") + 1), std::string::npos) << out;
}

// Old syntax: the busy line after the answer, and -1.
TEST(BusyResult, OldSyntaxEndsWithMinusOne) {
    std::string out;
    EXPECT_EQ(runBusy(false, &out), -1);
    EXPECT_NE(out.find(std::string(kBusyText) + " "), std::string::npos) << out;
    EXPECT_EQ(out.find("\"Description\" : \"" + std::string(kBusyText)), std::string::npos) << out;
}

TEST(CommandLoop, AllControllersRunInOrderAndTheLastFailureIsTheResult) {
    std::string controllers;
    const int kControllers = 22;
    for (int i = 0; i < kControllers; ++i) controllers += (i ? ",{\"id\":" : "{\"id\":") + std::to_string(i) + "}";
    std::string dir;
    looprun::startHost("{\"controllers\":[" + controllers + "]}", &dir);
    looprun::bind(kProbeId, &ProbeCp::createCp);
    ArrayList<ParsedObject*>* list = looprun::allControllersCommand(kProbeId);

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int result = CpControllerMgmt::getInstance()->processCommands(list);
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(result, 7);
    ASSERT_EQ(seen.size(), static_cast<size_t>(kControllers));
    for (int i = 0; i < kControllers; ++i) {
        EXPECT_EQ(seen[i].index, i);
        EXPECT_EQ(seen[i].type, 7);
    }
    // More than 20 wrappers: the version processor's verbs do not overflow.
    EXPECT_EQ(err, "");
    EXPECT_EQ(out.rfind("{\n\"Controllers\":[\n", 0), 0u) << out;
    size_t entries = 0;
    for (size_t at = out.find("\"Command Status\""); at != std::string::npos;
         at = out.find("\"Command Status\"", at + 1))
        ++entries;
    EXPECT_EQ(entries, static_cast<size_t>(kControllers));
    EXPECT_NE(out.find("\n]\n}\n"), std::string::npos);

    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}
