// A test suite's simulated host for the IR3 library: the driver's state file in a folder of its
// own, the platform installed and the library initialised; then exit, flush and clean-up.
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

// A fixed page of the adapter's "pages", the same bytes in its three copies.
inline nlohmann::json page(uint8_t type, uint8_t number, const std::vector<uint8_t>& bytes) {
    std::string hex = simcore::toHex(bytes.data(), bytes.size());
    return {{"type", type},   {"number", number}, {"attributes", 0x20}, {"address", 0},
            {"current", hex}, {"nvram", hex},     {"default", hex}};
}

// The folder that holds the host's state file; the library is initialised over it.
inline std::string startHost(const char* name, const nlohmann::json& host, ItPlatform* platform) {
    std::string pattern = std::string("/tmp/") + name + "-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    std::string dir = mkdtemp(buffer.data());
    std::ofstream(dir + "/driver.json") << host.dump();
    setenv("QXDRV_SIM_STATE", (dir + "/driver.json").c_str(), 1);
    installItPlatform(platform);
    uint8_t list[260];
    QxLibCmdParam p = makeLibPacket(0, 0, 0, list, sizeof(list));
    EXPECT_EQ(0, ProcessLibCommandIR3(&p));
    return dir;
}

inline void stopHost(const std::string& dir) {
    uint8_t none = 0;
    QxLibCmdParam p = makeLibPacket(0, 9, 0, &none, 0);
    ProcessLibCommandIR3(&p);
    iocsim::Driver::instance().flush();
    std::filesystem::remove_all(dir);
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
