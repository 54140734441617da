// The end of a run: the models made while the commands ran are released before the controllers
// go. One run per process, as the loop releases everything at its end.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dispatch/CpController.h"
#include "dispatch/CpControllerMgmt.h"
#include "dispatch/LoopRun.h"
#include "dispatch/VWCliRootCp.h"
#include "mfi/RmDataStub.h"
#include "model/RaidManager.h"
#include "model/RaidModelCreators.h"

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

}  // namespace

TEST(RunEnd, TheModelsOfTheRunAreReleased) {
    std::string dir;
    looprun::startHost("{\"controllers\":[{\"id\":0},{\"id\":1}]}", &dir);
    // Ahead of the firmware source, so that every model of the run is made over a counted one.
    addRmDataCreator(&makeSource);
    looprun::bind(kProbeId, &ModelProbeCp::createCp);
    ArrayList<ParsedObject*>* list = looprun::allControllersCommand(kProbeId);
    // No controller check: its refresh would read the counted sources, which hold no configuration.
    static_cast<CmdObject*>(list->get(0))->setObjectKind(CmdObject::kKindNoControllerQuery);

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
