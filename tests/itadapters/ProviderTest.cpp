// The IT-family data provider in process, over the simulated driver host with no adapter.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "access/DpParams.h"
#include "access/QuarrixItDp.h"
#include "access/QuarrixItDpParams.h"
#include "itplatform/ItPlatform.h"

namespace {

// Runs the provider against a driver state of its own, a fresh directory whose driver.json lists
// no adapters, which the environment variables point to before a test body starts. The tests check
// which provider a library tag yields and how a packet's controller id is treated, then compare
// the platform's name formatter with snprintf.
class ItProvider : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp puts the name it chose in place of the X's.
        char templ[] = "/tmp/ravcli-itdp-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(templ));
        dir = templ;
        std::ofstream(dir + "/driver.json") << R"({"adapters": []})";
        setenv("QUARRIX_SIM_STATE", (dir + "/raid.json").c_str(), 1);
        setenv("QXDRV_SIM_STATE", (dir + "/driver.json").c_str(), 1);
    }
    void TearDown() override {
        // rmdir takes only an empty directory, so the files go first; a name that was never
        // created just makes unlink fail, which is ignored.
        for (const char* f : {"/driver.json", "/driver.json.lock", "/driver.json.tmp"}) unlink((dir + f).c_str());
        rmdir(dir.c_str());
    }
    std::string dir;
};

TEST_F(ItProvider, OneProviderPerLibraryTagAndNoneWithVxOnly) {
    QuarrixItDp::setVxOnly(true);
    EXPECT_EQ(nullptr, QuarrixItDp::getInstance(15));
    // The switch is static and outlives the call, so it is turned off before the lookups that must
    // succeed.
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
    // process() has overwritten the id, so it is set again; otherwise the direct call would start
    // from 0x05000003.
    packet.ctrlId = 0x05000009;
    it->processLibCommand(&packet);
    EXPECT_EQ(0x05000009u, packet.ctrlId);

    const char* failure = nullptr;
    EXPECT_EQ(0, QuarrixItDp::exitLibraries(&failure));
    EXPECT_EQ(nullptr, failure);
}

// The interface names a discovery formats by the thousand, as the general formatter writes them:
// cut at the name's 32 bytes (then refused), the sign and the ends of the number's range.
TEST_F(ItProvider, InterfaceNamesAreFormattedAsPrintfWould) {
    const std::string longText(40, 'q');
    struct Case {
        const char* text;
        // Handed over as uint32_t, so -1 arrives as 0xFFFFFFFF and must still come out as "v-1".
        int number;
    } cases[] = {{"qxmgmt", 0},
                 {"qxmgmt", 1023},
                 {"", INT_MAX},
                 {"v", -1},
                 {"v", INT_MIN},
                 {"", 0},
                 {"abcdefghijklmnopqrstuvwxyz0123", 7},
                 {"abcdefghijklmnopqrstuvwxyz01234", 5},
                 {longText.c_str(), 12}};
    for (const Case& c : cases) {
        char want[32], got[32];
        // A non-zero fill, so that a missing terminator shows in the string comparison.
        std::memset(got, 0x55, sizeof(got));
        const int n = std::snprintf(want, sizeof(want), "%s%d", c.text, c.number);
        const int answer = itPlatform()->nameFormat(got, c.text, static_cast<uint32_t>(c.number));
        EXPECT_STREQ(want, got) << c.text << " " << c.number;
        // snprintf answers the uncut length. The 30 letters and digits with "7" make 31 characters
        // and fit with the terminator; the 31 with "5" make 32, are cut to 31 and must answer -1.
        EXPECT_EQ(n >= static_cast<int>(sizeof(want)) ? -1 : 0, answer) << c.text << " " << c.number;
    }
}

}  // namespace
