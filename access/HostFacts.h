// Host facts beyond the controllers: the output of a fixed host command and the start of a host
// file. A simulated host that offers them through its access library answers them in place of the host.
#pragma once

#include <cstddef>
#include <string>

class HostFacts {
public:
    virtual ~HostFacts() {}
    // The standard output of command (a constant of the caller), at most max bytes; false when the
    // host cannot run it.
    virtual bool commandOutput(const char* command, size_t max, std::string* out) = 0;
    // At most max bytes of the file; false when it cannot be read.
    virtual bool fileText(const char* path, size_t max, std::string* out) = 0;

    static HostFacts* getInstance();
};
