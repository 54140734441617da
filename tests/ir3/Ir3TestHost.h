// A simulated driver host for the IR3 library's tests: its state file in a folder of its own, the
// library initialised over it, and the page records the fixtures build.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "itplatform/ItPlatform.h"
#include "platform/iocsim/Driver.h"
#include "platform/simcore/StateFile.h"
#include "quarrix_ir3/QuarrixIr3.h"

namespace ir3test {

using json = nlohmann::json;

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

// Writes the host into a new folder (answered), points the simulated driver at it, installs the
// platform and initialises the library.
inline std::string startLibrary(const json& host, ItPlatform* platform) {
    char pattern[] = "/tmp/ir3host-XXXXXX";
    std::string dir = mkdtemp(pattern);
    std::ofstream(dir + "/driver.json") << host.dump();
    setenv("QXDRV_SIM_STATE", (dir + "/driver.json").c_str(), 1);
    installItPlatform(platform);
    uint8_t list[260];
    QxLibCmdParam p = makeLibPacket(0, 0, 0, list, sizeof(list));
    EXPECT_EQ(0, ProcessLibCommandIR3(&p));
    return dir;
}

inline void stopLibrary(const std::string& dir) {
    uint8_t none = 0;
    QxLibCmdParam p = makeLibPacket(0, 9, 0, &none, 0);
    ProcessLibCommandIR3(&p);
    iocsim::Driver::instance().flush();
    installItPlatform(nullptr);
    std::filesystem::remove_all(dir);
}

}  // namespace ir3test
