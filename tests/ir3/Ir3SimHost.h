// A simulated host for an IR3 library test suite: the driver's state file in a scratch folder and
// the library initialised over it; the teardown exits the library and removes the folder.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ir3/Ir3SimDriver.h"
#include "platform/iocsim/Driver.h"
#include "quarrix_ir3/QuarrixIr3.h"

namespace ir3sim {

// The folder holding the state file "driver.json"; *status is the library's initialisation status.
inline std::string StartLibrary(const std::string& prefix, const nlohmann::json& host, Ir3SimDriver* platform,
                                int* status) {
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const std::string dir = mkdtemp(name.data());
    std::ofstream(dir + "/driver.json") << host.dump();
    setenv("QXDRV_SIM_STATE", (dir + "/driver.json").c_str(), 1);
    installItPlatform(platform);
    uint8_t list[260];
    QxLibCmdParam p = makeLibPacket(0, 0, 0, list, sizeof(list));
    *status = ProcessLibCommandIR3(&p);
    return dir;
}

inline void StopLibrary(const std::string& dir) {
    uint8_t none = 0;
    QxLibCmdParam p = makeLibPacket(0, 9, 0, &none, 0);
    ProcessLibCommandIR3(&p);
    iocsim::Driver::instance().flush();
    std::filesystem::remove_all(dir);
}

}  // namespace ir3sim
