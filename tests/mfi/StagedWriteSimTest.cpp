// A staged property change through the real controller access and the simulated host: one
// properties write in the trace, the state holding exactly the changed bits; and a BIOS write
// the firmware takes, its checksum included.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "access/Controller.h"
#include "access/ControllerId.h"
#include "access/ControllerMgmt.h"
#include "access/QuarrixMfiDp.h"
#include "mfi/AdapterDataMfi.h"

namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string hexOf(const std::vector<uint8_t>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string h;
    for (uint8_t b : bytes) {
        h += digits[b >> 4];
        h += digits[b & 15];
    }
    return h;
}

TEST(StagedWrite, OneWriteCarriesTheThreeSettersAndKeepsEveryOtherByte) {
    char templ[] = "/tmp/ravcli-staged-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(templ));
    std::string dir = templ;
    std::string state = dir + "/state.json", trace = dir + "/trace.txt";
    std::vector<uint8_t> props(64);
    for (size_t i = 0; i < props.size(); ++i) props[i] = static_cast<uint8_t>(i * 7 + 3);
    std::ofstream(state) << R"({"controllers": [{"id": 10, "profile": {"properties": ")" << hexOf(props) << R"("}}]})";
    setenv("QUARRIX_SIM_STATE", state.c_str(), 1);
    setenv("QUARRIX_SIM_TRACE", trace.c_str(), 1);
    // No IT adapter beside the RAID controller.
    std::ofstream(dir + "/driver.json") << R"({"adapters": []})";
    setenv("QXDRV_SIM_STATE", (dir + "/driver.json").c_str(), 1);

    ControllerMgmt* mgmt = ControllerMgmt::getInstance();
    registerControllerMgmts();
    ArrayList<ControllerId*>* ids = mgmt->discoverControllers();
    ASSERT_NE(nullptr, ids);
    ArrayList<Controller*>* controllers = mgmt->createControllers(ids);
    ASSERT_NE(nullptr, controllers);
    ASSERT_EQ(1, controllers->getCount());
    {
        AdapterDataMfi data(controllers->get(0), nullptr);
        ASSERT_EQ(0, data.beginCtlrPropUpdate());
        uint8_t rate = 55, sgpio = 0;
        uint32_t jbod = 2;
        ASSERT_EQ(0, data.setRebuildRate(&rate));
        ASSERT_EQ(0, data.setForceSGPIO(&sgpio));
        ASSERT_EQ(0, data.setJBODState(&jbod));
        ASSERT_EQ(0, data.endCtlrPropUpdate());
        // The firmware refuses BIOS data whose bytes do not sum to 0: the checksum goes along.
        ASSERT_EQ(0, data.beginBIOSDataUpdate());
        ASSERT_EQ(0, data.setbiosStatus(0));  // BIOS off: byte 2 becomes 1
        ASSERT_EQ(0, data.endBIOSDataUpdate());
    }
    for (uint16_t i = 0; i < controllers->getCount(); ++i) controllers->get(i)->release();
    delete controllers;
    for (uint16_t i = 0; i < ids->getCount(); ++i) delete ids->get(i);
    delete ids;
    EXPECT_EQ(0, QuarrixMfiDp::getInstance()->exitLibrary());

    std::string traced = readAll(trace);
    size_t sets = 0;
    for (size_t at = traced.find("opcode=0x01020200"); at != std::string::npos;
         at = traced.find("opcode=0x01020200", at + 1))
        ++sets;
    EXPECT_EQ(1u, sets) << traced;

    std::vector<uint8_t> expected = props;
    expected[0] = static_cast<uint8_t>(props[0] + 1);  // the firmware moves the sequence number on
    expected[8] = 55;
    expected[33] &= static_cast<uint8_t>(~0x20);
    expected[34] &= static_cast<uint8_t>(~0x20);
    std::smatch m;
    std::string saved = readAll(state);
    ASSERT_TRUE(std::regex_search(saved, m, std::regex("\"properties\": *\"([0-9a-fA-F]+)\""))) << saved;
    std::string stored = m[1].str();
    for (char& c : stored) c = static_cast<char>(tolower(c));
    EXPECT_EQ(hexOf(expected), stored);
    ASSERT_TRUE(std::regex_search(saved, m, std::regex("\"bios\": *\"([0-9a-fA-F]+)\""))) << saved;
    EXPECT_EQ("01", m[1].str().substr(4, 2));  // biosStatus, byte 2
    std::string cmd = "rm -rf '" + dir + "'";
    EXPECT_EQ(0, system(cmd.c_str()));
}

}  // namespace
