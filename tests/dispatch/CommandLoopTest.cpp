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
#include "dispatch/VWCliRootCp.h"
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

}  // namespace

TEST(CommandLoop, AllControllersRunInOrderAndTheLastFailureIsTheResult) {
    const char* bin = std::getenv("RAV_BIN");
    ASSERT_NE(bin, nullptr);
    char dir[] = "/tmp/rav_loop_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string state = std::string(dir) + "/simhost.json";
    FILE* f = std::fopen(state.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::string controllers;
    const int kControllers = 22;
    for (int i = 0; i < kControllers; ++i) controllers += (i ? ",{\"id\":" : "{\"id\":") + std::to_string(i) + "}";
    std::fprintf(f, "{\"controllers\":[%s]}", controllers.c_str());
    std::fclose(f);
    setenv("QUARRIX_SIM_STATE", state.c_str(), 1);
    // No IT adapter beside the RAID controllers.
    std::string driver = std::string(dir) + "/driver.json";
    FILE* d = std::fopen(driver.c_str(), "w");
    ASSERT_NE(d, nullptr);
    std::fputs("{\"adapters\": []}", d);
    std::fclose(d);
    setenv("QXDRV_SIM_STATE", driver.c_str(), 1);
    ASSERT_EQ(symlink((std::string(bin) + "/libquarrix.so").c_str(), (std::string(dir) + "/libquarrix.so").c_str()), 0);
    ASSERT_EQ(chdir(dir), 0);

    installProcessorBindings();
    initOutput();
    CtPrint::getInstance()->setPrintFlags(CtPrint::kConsole);
    setGlobalOutputFormat(kOutputJson);
    CpSubFactory::getInstance()->registerCreator(kProbeId, bindFunction<CpCreator>(&ProbeCp::createCp));

    CmdObject* cmd = new CmdObject();
    cmd->setTokenId(TOKEN_SHOW);
    cmd->setSubTokenId(kProbeId);
    cmd->setNewSyntax(1);
    cmd->setCtrlIndex(252);
    ArrayList<ParsedObject*>* list = new ArrayList<ParsedObject*>(1);
    list->add(cmd);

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
