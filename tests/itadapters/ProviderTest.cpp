// The IT-family data provider in process, over the simulated driver host with no adapter.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "access/DpParams.h"
#include "access/QuarrixItDp.h"
#include "access/QuarrixItDpParams.h"

namespace {

class ItProvider : public ::testing::Test {
protected:
    void SetUp() override {
        char templ[] = "/tmp/ravcli-itdp-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(templ));
        dir = templ;
        std::ofstream(dir + "/driver.json") << R"({"adapters": []})";
        setenv("QUARRIX_SIM_STATE", (dir + "/raid.json").c_str(), 1);
        setenv("QXDRV_SIM_STATE", (dir + "/driver.json").c_str(), 1);
    }
    void TearDown() override {
        for (const char* f : {"/driver.json", "/driver.json.lock", "/driver.json.tmp"}) unlink((dir + f).c_str());
        rmdir(dir.c_str());
    }
    std::string dir;
};

TEST_F(ItProvider, OneProviderPerLibraryTagAndNoneWithVxOnly) {
    QuarrixItDp::setVxOnly(true);
    EXPECT_EQ(nullptr, QuarrixItDp::getInstance(15));
    QuarrixItDp::setVxOnly(false);
    EXPECT_EQ(nullptr, QuarrixItDp::getInstance(7));
    QuarrixItDp* ir3 = QuarrixItDp::getInstance(16);
    ASSERT_NE(nullptr, ir3);
    EXPECT_NE(ir3, QuarrixItDp::getInstance(15));
    EXPECT_EQ(QuarrixItDp::kUsable, ir3->getState());
    QuarrixItDp* it = QuarrixItDp::getInstance(15);
    ASSERT_NE(nullptr, it);
    EXPECT_EQ(it, QuarrixItDp::getInstance(15));
    EXPECT_EQ(QuarrixItDp::kUsable, it->getState());
    EXPECT_TRUE(it->canHandle(DpParams::kLibPacket));
    EXPECT_FALSE(it->canHandle(DpParams::kDcmd));

    // A packet of type 11 carries the default controller id through process(), not directly.
    it->setDefaultCtrlId(0x05000003);
    QxLibCmdParam packet = makeLibPacket(11, 1, 0x05000009, nullptr, 0);
    QuarrixItDpParams params(&packet);
    it->process(params);
    EXPECT_EQ(0x05000003u, packet.ctrlId);
    packet.ctrlId = 0x05000009;
    it->processLibCommand(&packet);
    EXPECT_EQ(0x05000009u, packet.ctrlId);

    const char* failure = nullptr;
    EXPECT_EQ(0, QuarrixItDp::exitLibraries(&failure));
    EXPECT_EQ(nullptr, failure);
}

}  // namespace
