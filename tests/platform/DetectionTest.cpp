// Detection over the stand-in library: discovery, creation, and a family that finds nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "access/Controller.h"
#include "access/ControllerMgmt.h"
#include "access/ControllerMgmtRegistry.h"
#include "access/QuarrixMfiDp.h"
#include "access/QxCtrlId.h"

namespace {

std::vector<std::string> readLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// One test: the sub-manager registry is process-wide, and the second half empties it.
TEST(Detection, DiscoversCreatesAndDropsAFamilyThatFindsNothing) {
    char templ[] = "/tmp/ravcli-detect-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(templ));
    std::string dir = templ;
    std::string state = dir + "/state.json", tracePath = dir + "/trace.txt";
    std::ofstream(state) << R"({"controllers": [{"id": 10}, {"id": 20}]})";
    setenv("QUARRIX_SIM_STATE", state.c_str(), 1);
    setenv("QUARRIX_SIM_TRACE", tracePath.c_str(), 1);
    // No IT adapter beside the RAID controllers.
    std::ofstream(dir + "/driver.json") << R"({"adapters": []})";
    setenv("QXDRV_SIM_STATE", (dir + "/driver.json").c_str(), 1);

    ControllerMgmt* mgmt = ControllerMgmt::getInstance();
    registerControllerMgmts();
    // The RAID family's sub-manager, then the IT family's.
    ASSERT_EQ(2, getControllerMgmtCount());
    ArrayList<ControllerId*>* ids = mgmt->discoverControllers();
    ASSERT_NE(nullptr, ids);
    // The IT family found no adapter: dropped at once.
    EXPECT_EQ(1, getControllerMgmtCount());
    ASSERT_EQ(2, ids->getCount());
    EXPECT_EQ(10u, static_cast<QxCtrlId*>(ids->get(0))->getLibCtrlId());
    EXPECT_EQ(20u, static_cast<QxCtrlId*>(ids->get(1))->getLibCtrlId());
    EXPECT_EQ(255, ids->get(0)->getIndex());

    ArrayList<Controller*>* controllers = mgmt->createControllers(ids);
    ASSERT_NE(nullptr, controllers);
    ASSERT_EQ(2, controllers->getCount());
    for (uint16_t i = 0; i < 2; ++i) {
        EXPECT_EQ(7, controllers->get(i)->getTypeCode());
        EXPECT_EQ(1, controllers->get(i)->getProviderCount());
        EXPECT_EQ(ids->get(i), controllers->get(i)->getControllerId());
        controllers->get(i)->release();
    }
    delete controllers;
    QxCtrlId unknown(77);
    EXPECT_EQ(nullptr, mgmt->createController(&unknown));
    for (uint16_t i = 0; i < ids->getCount(); ++i) delete ids->get(i);
    delete ids;

    // The library, started again over an empty host, lists nothing: the family is dropped
    // and not asked again.
    QuarrixMfiDp* provider = QuarrixMfiDp::getInstance();
    EXPECT_EQ(0, provider->exitLibrary());
    std::ofstream(dir + "/empty.json") << R"({"controllers": []})";
    setenv("QUARRIX_SIM_STATE", (dir + "/empty.json").c_str(), 1);
    QxLibCmdParam init;
    std::memset(&init, 0, sizeof(init));
    uint8_t buffer[QX_INIT_DATA_SIZE] = {};
    init.reserved[0] = 1;
    init.dataSize = sizeof(buffer);
    init.pData = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(buffer));
    EXPECT_EQ(0, provider->processLibCommand(&init));
    unlink(tracePath.c_str());
    EXPECT_EQ(nullptr, mgmt->discoverControllers());
    EXPECT_EQ(0, getControllerMgmtCount());
    EXPECT_EQ(nullptr, mgmt->discoverControllers());
    std::vector<std::string> lines = readLines(tracePath);
    ASSERT_EQ(1u, lines.size());  // one controller list only
    EXPECT_EQ("0.3 ctrl=0 status=0x0", lines[0]);
    EXPECT_EQ(0, provider->exitLibrary());
    std::string cmd = "rm -rf '" + dir + "'";
    EXPECT_EQ(0, system(cmd.c_str()));
}

}  // namespace
