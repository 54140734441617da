// The end of a run: the models made while the commands ran are released before the controllers
// go. One run per process, as the loop releases everything at its end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/ProcessorBindings.h"
#include "command/CmdObject.h"
#include "command/TokenIds.h"
#include "dispatch/CpController.h"
#include "dispatch/CpControllerMgmt.h"
#include "dispatch/CpSubFactory.h"
#include "dispatch/VWCliRootCp.h"
#include "mfi/RmDataStub.h"
#include "model/RaidManager.h"
#include "model/RaidModelCreators.h"
#include "output/CtPrint.h"
#include "output/OutputSink.h"

namespace {

const uint16_t kProbeId = 254;
int sourcesMade = 0;
int sourcesReleased = 0;
int modelsSeen = 0;

// A data source that only counts its own release.
struct CountedSource : RmDataStub {
    ~CountedSource() override { ++sourcesReleased; }
};

RmData* makeSource(Controller*) {
    ++sourcesMade;
    return new CountedSource();
}

struct ModelProbeCp : VWCliRootCp {
    int process(CpController* w, CmdObject*) override {
        if (RaidManager::getInstance(w->getController()) != nullptr) ++modelsSeen;
        return 0;
    }
    static CommandProcessor* createCp(uint16_t type) { return type == 7 ? new ModelProbeCp() : nullptr; }
};

void writeFile(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    std::fclose(f);
}

}  // namespace

TEST(RunEnd, TheModelsOfTheRunAreReleased) {
    const char* bin = std::getenv("RAV_BIN");
    ASSERT_NE(bin, nullptr);
    char dir[] = "/tmp/rav_runend_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    writeFile(std::string(dir) + "/simhost.json", "{\"controllers\":[{\"id\":0},{\"id\":1}]}");
    writeFile(std::string(dir) + "/driver.json", "{\"adapters\": []}");
    setenv("QUARRIX_SIM_STATE", (std::string(dir) + "/simhost.json").c_str(), 1);
    setenv("QXDRV_SIM_STATE", (std::string(dir) + "/driver.json").c_str(), 1);
    ASSERT_EQ(symlink((std::string(bin) + "/libquarrix.so").c_str(), (std::string(dir) + "/libquarrix.so").c_str()), 0);
    ASSERT_EQ(chdir(dir), 0);

    // Ahead of the firmware source, so that every model of the run is made over a counted one.
    addRmDataCreator(&makeSource);
    installProcessorBindings();
    initOutput();
    CtPrint::getInstance()->setPrintFlags(CtPrint::kConsole);
    setGlobalOutputFormat(kOutputJson);
    CpSubFactory::getInstance()->registerCreator(kProbeId, bindFunction<CpCreator>(&ModelProbeCp::createCp));

    CmdObject* cmd = new CmdObject();
    cmd->setTokenId(TOKEN_SHOW);
    cmd->setSubTokenId(kProbeId);
    cmd->setNewSyntax(1);
    cmd->setCtrlIndex(252);
    ArrayList<ParsedObject*>* list = new ArrayList<ParsedObject*>(1);
    list->add(cmd);

    testing::internal::CaptureStdout();
    int result = CpControllerMgmt::getInstance()->processCommands(list);
    testing::internal::GetCapturedStdout();

    EXPECT_EQ(result, 0);
    EXPECT_EQ(modelsSeen, 2);
    EXPECT_EQ(sourcesMade, 2);
    EXPECT_EQ(sourcesReleased, 2);

    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}
