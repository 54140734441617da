// The IR3 library's platform in tests: the simulated driver's control device and host files.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "itadapters/FakePlatform.h"
#include "platform/iocsim/Driver.h"

// Every override passes straight to the one driver instance of the process, so this class adds no
// state and several objects would see the same host. Calls it doesn't override keep the behaviour
// of FakePlatform.
class Ir3SimDriver : public FakePlatform {
public:
    bool deviceExists(const char* path) override { return iocsim::Driver::instance().exists(path); }
    int openDevice(const char* path) override { return iocsim::Driver::instance().openDevice(path); }
    int ioctlDevice(int fd, uint32_t request, void* record) override {
        return iocsim::Driver::instance().ioctl(fd, request, record);
    }
    void closeDevice(int fd) override { iocsim::Driver::instance().closeDevice(fd); }
    bool exists(const char* path) override { return iocsim::Driver::instance().exists(path); }
    bool listDir(const char* path, std::vector<std::string>* names) override {
        char buffer[1024];
        int n = iocsim::Driver::instance().listDir(path, buffer, sizeof(buffer));
        if (n < 0) return false;
        names->clear();
        // The driver packs the names one after another, each ended by a zero byte, and returns
        // their number; each step skips a name and its terminator. On a negative result the
        // caller's list is left untouched.
        for (const char* at = buffer; n-- > 0; at += std::strlen(at) + 1) names->push_back(at);
        return true;
    }
    int readFile(const char* path, char* buffer, uint32_t size) override {
        return iocsim::Driver::instance().readFile(path, buffer, size);
    }
};
