// The IR3 library's debug log while a test looks at it: every message into a file of its own, read
// back without the time stamp in front.
#pragma once

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "libs/quarrix_ir3/Ir3Debug.h"

class Ir3LogCapture {
public:
    Ir3LogCapture() : level(qxir3::gQXDebugIR.level) {
        std::memcpy(saved, qxir3::gQXDebugIR.logPath, sizeof(saved));
        char pattern[] = "/tmp/ir3log-XXXXXX";
        const int fd = mkstemp(pattern);
        if (fd >= 0) close(fd);
        path = pattern;
        qxir3::gQXDebugIR.level = 1;
        std::strncpy(qxir3::gQXDebugIR.logPath, path.c_str(), sizeof(qxir3::gQXDebugIR.logPath) - 1);
    }
    ~Ir3LogCapture() {
        qxir3::gQXDebugIR.level = level;
        std::memcpy(qxir3::gQXDebugIR.logPath, saved, sizeof(saved));
        unlink(path.c_str());
    }
    Ir3LogCapture(const Ir3LogCapture&) = delete;
    Ir3LogCapture& operator=(const Ir3LogCapture&) = delete;

    // The messages written so far, in order, without their trailing line ends; only those that
    // begin with prefix when one is given.
    std::vector<std::string> lines(const std::string& prefix = "") const {
        // An entry is its time stamp (ending in the year and a line end), then " :" and the message.
        std::vector<std::string> out;
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line))
            if (line.compare(0, 2, " :") == 0 && line.compare(2, prefix.size(), prefix) == 0)
                out.push_back(line.substr(2));
        return out;
    }

private:
    uint8_t level;
    char saved[qxir3::kLogPathSize];
    std::string path;
};
