// Loads many variants of one state file through the simulated hosts' own loaders, in one process.
// Usage: state_probe <host|driver> <state file> <scratch folder>
// Each line of standard input is a case, "<JSON pointer>\t<JSON value>": the state with that value
// put at the pointer is written to a file of the folder and loaded as a run loads it (the RAID
// host's SimHost; the driver's own state, through a request of the driver), then let go. Each
// case answers one line of JSON: {"said": what the load said on standard error, "kept": whether
// the file still holds what was written}.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/iocsim/Driver.h"
#include "platform/simhost/SimHost.h"

namespace {

using json = nlohmann::json;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// What the call wrote to standard error.
template <typename Call>
std::string said(const std::string& folder, Call call) {
    const std::string capture = folder + "/said.txt";
    std::fflush(stderr);
    const int saved = dup(2);
    const int fd = ::open(capture.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (saved < 0 || fd < 0) std::abort();
    dup2(fd, 2);
    ::close(fd);
    call();
    std::fflush(stderr);
    dup2(saved, 2);
    ::close(saved);
    return readFile(capture);
}

void load(bool host, const std::string& path) {
    if (host) {
        simhost::SimHost sim;
        if (sim.open(path)) sim.isBroken();
        sim.close();
        return;
    }
    setenv("QXDRV_SIM_STATE", path.c_str(), 1);
    iocsim::Driver& driver = iocsim::Driver::instance();
    driver.exists("/etc/vmware");
    driver.flush();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: state_probe <host|driver> <state file> <scratch folder>\n");
        return 2;
    }
    const bool host = std::string(argv[1]) == "host";
    json state = json::parse(readFile(argv[2]));
    const std::string folder = argv[3];
    std::string line;
    for (unsigned n = 0; std::getline(std::cin, line); ++n) {
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) return 2;
        // The value in its place for this case's text, then the state as it was.
        json& place = state[json::json_pointer(line.substr(0, tab))];
        json held = std::move(place);
        place = json::parse(line.substr(tab + 1));
        const std::string text = state.dump(1);
        place = std::move(held);
        // A file of its own for each case: none is taken for the one loaded before.
        const std::string path = folder + "/state" + std::to_string(n) + ".json";
        std::ofstream(path, std::ios::binary) << text;
        const std::string err = said(folder, [&] { load(host, path); });
        std::cout << json{{"said", err}, {"kept", readFile(path) == text}}.dump() << std::endl;
        unlink(path.c_str());
        unlink((path + ".lock").c_str());
    }
    return 0;
}
