// The IT library's debug log while a test looks at it: every line at level 2 into a file of its
// own, read back without the time stamp and thread in front.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "libs/quarrix_it/ItLog.h"

class LogCapture {
public:
    LogCapture() : saved(qxit::gQXDebugIT) {
        char pattern[] = "/tmp/itlog-XXXXXX";
        const int fd = mkstemp(pattern);
        if (fd >= 0) close(fd);
        path = pattern;
        qxit::gQXDebugIT.level = 2;
        qxit::gQXDebugIT.level2Mask = 0;
        qxit::gQXDebugIT.disableLog = 0;
        std::strncpy(qxit::gQXDebugIT.logPath, path.c_str(), sizeof(qxit::gQXDebugIT.logPath) - 1);
    }
    ~LogCapture() {
        qxit::gQXDebugIT.level = saved.level;
        qxit::gQXDebugIT.level2Mask = saved.level2Mask;
        qxit::gQXDebugIT.disableLog = saved.disableLog;
        std::memcpy(qxit::gQXDebugIT.logPath, saved.logPath, sizeof(saved.logPath));
        unlink(path.c_str());
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The messages written so far, in order; only those that begin with prefix when one is given.
    std::vector<std::string> lines(const std::string& prefix = "") const {
        std::vector<std::string> out;
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line)) {
            // "<stamp>: <thread>: <message>"
            const size_t stamp = line.find(": ");
            const size_t thread = stamp == std::string::npos ? stamp : line.find(": ", stamp + 2);
            if (thread == std::string::npos) continue;
            std::string message = line.substr(thread + 2);
            if (message.compare(0, prefix.size(), prefix) == 0) out.push_back(message);
        }
        return out;
    }

private:
    qxit::QX_DEBUG_S saved;
    std::string path;
};
