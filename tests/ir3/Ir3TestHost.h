// A simulated driver host for the IR3 library's test suites: its state file in a folder of its
// own, the platform installed and the library initialised over it; then exit, flush and clean-up.
// Also the page records the fixtures build and one library command by packet.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "firmware/QxLibCmd.h"
#include "itplatform/ItPlatform.h"
#include "platform/iocsim/Driver.h"
#include "platform/simcore/StateFile.h"
#include "quarrix_ir3/QuarrixIr3.h"

namespace ir3test {

using json = nlohmann::json;

// The classic driver host the suites build on, one IT adapter without drives or enclosures: a file
// of its own, so that the built-in driver host may change.
inline json classicDriverHost() {
    std::ifstream in(RAV_SOURCE_DIR "/tests/e2e/classic_driver.json");
    return json::parse(in);
}

// A current page with the same NVRAM and default copies.
inline json page(uint8_t type, uint8_t number, const std::vector<uint8_t>& bytes) {
    std::string hex = simcore::toHex(bytes.data(), bytes.size());
    return {{"type", type},   {"number", number}, {"attributes", 0x20}, {"address", 0},
            {"current", hex}, {"nvram", hex},     {"default", hex}};
}

// IOC page 6 of an integrated-RAID adapter: RAID 0, 1 and 1E drive counts, up to 8 drives in
// volumes, the given numbers of volumes and hot spares.
inline std::vector<uint8_t> iocPage6(uint8_t maxVolumes, uint8_t maxSpares = 2) {
    std::vector<uint8_t> p(60, 0);
    p[1] = 15, p[2] = 6, p[3] = 1, p[4] = 0x0E;
    p[8] = 10, p[9] = 2, p[10] = 10, p[12] = 2, p[13] = 2, p[14] = 3;
    p[20] = maxSpares, p[21] = 8, p[22] = maxVolumes;
    return p;
}

// The devices of one shelf, enclosure 1: its processor (handle 0x0A, slot 12) unless left out,
// then SAS drives of 2000000 blocks, handle 0x0B + i and SAS address 0x5000C50000000001 + i in
// slot i.
inline json shelf(uint32_t drives, bool processor = true) {
    json devices = json::array();
    if (processor)
        devices.push_back(
            {{"handle", 0x0A}, {"kind", "sep"}, {"sasAddress", 0x500A0000000000FEull}, {"enclosure", 1}, {"slot", 12}});
    for (uint32_t i = 0; i < drives; ++i)
        devices.push_back({{"handle", 0x0B + i},
                           {"kind", "sas"},
                           {"sasAddress", 0x5000C50000000001ull + i},
                           {"enclosure", 1},
                           {"slot", i},
                           {"blocks", 2000000}});
    return devices;
}

// Writes the host into a new folder /tmp/<prefix>-XXXXXX, points the simulated driver at its
// "driver.json" and installs the platform; the library is not initialised. Answers the folder.
inline std::string writeHost(const char* prefix, const json& host, ItPlatform* platform) {
    std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const char* made = mkdtemp(buffer.data());
    EXPECT_NE(nullptr, made) << pattern;
    const std::string dir = made != nullptr ? made : "";
    std::ofstream(dir + "/driver.json") << host.dump();
    setenv("QXDRV_SIM_STATE", (dir + "/driver.json").c_str(), 1);
    installItPlatform(platform);
    return dir;
}

// writeHost, then the library initialised. *status takes the initialisation status when given
// (the caller checks it); without it the status is expected to be 0. *controllers, when given,
// takes the controller list the initialisation answered.
inline std::string startLibrary(const char* prefix, const json& host, ItPlatform* platform, int* status = nullptr,
                                std::vector<uint8_t>* controllers = nullptr) {
    const std::string dir = writeHost(prefix, host, platform);
    std::vector<uint8_t> list(260, 0);
    QxLibCmdParam p = makeLibPacket(0, 0, 0, list.data(), static_cast<uint32_t>(list.size()));
    const int rval = ProcessLibCommandIR3(&p);
    if (status != nullptr)
        *status = rval;
    else
        EXPECT_EQ(0, rval);
    if (controllers != nullptr) *controllers = list;
    return dir;
}

// Exits the library, writes the driver's state back, uninstalls the platform and removes the folder.
inline void stopLibrary(const std::string& dir) {
    uint8_t none = 0;
    QxLibCmdParam p = makeLibPacket(0, 9, 0, &none, 0);
    ProcessLibCommandIR3(&p);
    iocsim::Driver::instance().flush();
    installItPlatform(nullptr);
    if (!dir.empty()) std::filesystem::remove_all(dir);
}

// One library command; packet bytes 8-9 carry the device id, byte 10 the target id.
inline uint32_t send(uint8_t type, uint8_t cmd, uint32_t ctrlId, void* data, uint32_t size, uint8_t target = 0,
                     uint16_t deviceId = 0) {
    QxLibCmdParam p = makeLibPacket(type, cmd, ctrlId, data, size);
    p.cmdParam_1b[0] = static_cast<uint8_t>(deviceId);
    p.cmdParam_1b[1] = static_cast<uint8_t>(deviceId >> 8);
    p.cmdParam_1b[2] = target;
    return static_cast<uint32_t>(ProcessLibCommandIR3(&p));
}

}  // namespace ir3test
