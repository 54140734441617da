// A platform for the IT library's tests: it records what the library asks and answers through
// handlers the test sets.
#pragma once

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "itplatform/ItPlatform.h"

// Plays the operating system for the library without opening a device, starting a process or
// waiting. Ioctls and management invocations go to two replaceable handlers, whose 0 or errno
// result is turned into the usual 0, or -1 with errno set. Program starts are recorded, and the
// descriptor handed out tells a later read which start it belongs to and so which text to return.
// Other calls give fixed answers or answer from the public fields, which a test may change between
// calls.
class FakePlatform : public ItPlatform {
public:
    // Start number k, counted from 0, gets descriptor kFirstFd + k: the third start gets 7, and
    // readFd turns 7 back into runs[2].
    static const int kFirstFd = 5;
    // A control-device request: the record as the library built it; 0 or an errno.
    std::function<int(uint32_t request, uint8_t* record)> onIoctl = [](uint32_t, uint8_t*) { return 0; };
    // A management invocation.
    std::function<int(uint32_t handle, uint64_t callback, uint8_t* record)> onInvoke = [](uint32_t, uint64_t,
                                                                                          uint8_t*) { return 0; };
    // The waits asked for, in order and in milliseconds. Nothing really sleeps, so a handler can
    // take a non-empty list as the sign that the library has reached its wait.
    std::vector<uint32_t> slept;
    std::vector<std::string> files;
    std::vector<std::string> existing = {itpaths::kEsxMarker};
    // The words of the last program started, and what it prints (or, by its path, outputs says);
    // runs holds every start.
    std::vector<std::string> started;
    std::string output;
    std::map<std::string, std::string> outputs;
    std::vector<std::vector<std::string>> runs;
    int cosAnswer = 0, cosStatus = 0, pOpenStatus = 0;
    bool management = false;

    bool deviceExists(const char*) override { return true; }
    int openDevice(const char*) override { return 7; }
    int ioctlDevice(int, uint32_t request, void* record) override { return fail(onIoctl(request, bytes(record))); }
    void closeDevice(int) override {}
    int pollDevice(int, int, short* revents) override {
        *revents = 0;
        return 0;
    }
    bool hasManagement() override { return management; }
    int nameInitialize(char* name, const char* text) override { return copy(name, text); }
    int nameFormat(char* name, const char* text, uint32_t n) override { return copy(name, text + std::to_string(n)); }
    int mgmtInit(void*, uint32_t*) override { return -1; }
    int mgmtBegin(uint32_t) override { return 0; }
    int mgmtInvoke(uint32_t handle, uint64_t callback, void* record) override {
        return fail(onInvoke(handle, callback, bytes(record)));
    }
    int mgmtDestroy(uint32_t) override { return 0; }
    int inCos(int* value) override {
        *value = cosAnswer;
        return cosStatus;
    }
    int pOpen(const std::vector<std::string>& words, bool, int* fd, int* child) override {
        // A refused start returns before anything is recorded, so runs and the descriptor numbers
        // count successful starts only.
        if (pOpenStatus != 0) return pOpenStatus;
        started = words;
        runs.push_back(words);
        *fd = kFirstFd + static_cast<int>(runs.size()) - 1;
        *child = 6;
        return 0;
    }
    int pClose(int, int) override { return 0; }
    // Keeps no read position: each call copies from the start of the text, at most size bytes, and
    // returns the number copied.
    int readFd(int fd, void* buffer, uint32_t size) override {
        const std::string* text = &output;
        const size_t run = static_cast<size_t>(fd - kFirstFd);
        // The tests run from left to right: a descriptor below kFirstFd has wrapped to a huge
        // index, and a start without words has no path to look up. Calling count first keeps the
        // lookup below from adding an empty entry to outputs.
        if (fd >= kFirstFd && run < runs.size() && !runs[run].empty() && outputs.count(runs[run][0]) != 0)
            text = &outputs[runs[run][0]];
        uint32_t n = text->size() < size ? static_cast<uint32_t>(text->size()) : size;
        std::memcpy(buffer, text->data(), n);
        return static_cast<int>(n);
    }
    int rescanAdapter(const char*) override { return -1; }
    int mapBusSlotFunc(uint32_t, uint32_t, uint32_t, char*, uint32_t) override { return -1; }
    int activeDeviceUids(const char*, std::vector<std::string>*, uint32_t) override { return -1; }
    int vpd83(const char*, uint8_t*, uint32_t) override { return -1; }
    std::string statusText(int) override { return ""; }
    bool exists(const char* path) override {
        for (const std::string& e : existing)
            if (e == path) return true;
        return false;
    }
    bool listDir(const char*, std::vector<std::string>* names) override {
        *names = files;
        return true;
    }
    int readFile(const char*, char*, uint32_t) override { return -1; }
    int readLink(const char*, char*, uint32_t) override { return -1; }
    int uname(std::string* s, std::string* r) override {
        *s = "VMkernel";
        *r = "6.0.0";
        return 0;
    }
    uint32_t pid() override { return 1; }
    uint64_t nowMs() override { return 0; }
    void sleepMs(uint32_t ms) override { slept.push_back(ms); }

private:
    static uint8_t* bytes(void* p) { return static_cast<uint8_t*>(p); }
    static int fail(int err) {
        if (err == 0) return 0;
        errno = err;
        return -1;
    }
    static int copy(char* name, const std::string& text) {
        // The caller's name field must hold 32 bytes. strncpy writes no terminator when the text
        // has 31 characters or more, so the last byte is set by hand; longer names are cut.
        std::strncpy(name, text.c_str(), 31);
        name[31] = '\0';
        return 0;
    }
};
