// A fixture over the stand-in access library, loaded as the program loads it: a temporary state
// and trace per test, raw packets, and the program's provider over the library.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "access/QuarrixDp.h"
#include "access/QxCtrlId.h"
#include "firmware/QxLibCmd.h"

// The library beside the test, as the program takes the one beside itself.
inline ProcessLibCommandFn loadEntry() {
    static ProcessLibCommandFn entry = nullptr;
    if (entry == nullptr) {
        char self[PATH_MAX];
        ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
        if (n <= 0) return nullptr;
        std::string path(self, static_cast<size_t>(n));
        path = path.substr(0, path.rfind('/')) + "/libquarrix.so";
        void* handle = dlopen(path.c_str(), RTLD_NOW);
        if (handle != nullptr) entry = reinterpret_cast<ProcessLibCommandFn>(dlsym(handle, "ProcessLibCommand"));
    }
    return entry;
}

class TestDp : public QuarrixDp {
public:
    explicit TestDp(ProcessLibCommandFn entry) : QuarrixDp(entry) {}
    int getLibraryKind() override { return 0; }
};

class LibraryFixture : public testing::Test {
protected:
    void SetUp() override {
        entry = loadEntry();
        ASSERT_NE(nullptr, entry);
        char templ[] = "/tmp/ravcli-lib-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(templ));
        dir = templ;
        statePath = dir + "/state.json";
        setenv("QUARRIX_SIM_STATE", statePath.c_str(), 1);
        setenv("QUARRIX_SIM_TRACE", (dir + "/trace.txt").c_str(), 1);
    }
    void TearDown() override {
        exitLibrary();
        std::string cmd = "rm -rf '" + dir + "'";
        if (system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
        unsetenv("QUARRIX_SIM_TRACE");
    }

    // Writes the state text and initialises the library over it through the program's provider.
    void startWith(const std::string& text) {
        std::ofstream(statePath) << text;
        dp.reset(new TestDp(entry));
    }

    static QxLibCmdParam packet(uint8_t type, uint8_t cmd, uint32_t ctrl, void* data = nullptr, uint32_t size = 0) {
        return makeLibPacket(type, cmd, ctrl, data, size);
    }

    int initLibrary() {
        QxLibCmdParam init = packet(0, 0, 0);
        return entry(&init);
    }
    // Ends the library's run: the state is written back and the lock released.
    void exitLibrary() {
        QxLibCmdParam exit = packet(0, 9, 0);
        entry(&exit);
    }

    int dcmd(uint32_t ctrl, uint32_t opcode, void* data, uint32_t length, uint8_t direction = 2) {
        QX_DCMD_INPUT_S in;
        std::memset(&in, 0, sizeof(in));
        in.dataLength = length;
        in.opcode = opcode;
        in.direction = direction;
        in.pData = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data));
        QxLibCmdParam p = packet(6, 3, ctrl, &in, sizeof(in));
        return entry(&p);
    }

    std::vector<std::string> trace() {
        std::vector<std::string> lines;
        std::ifstream in(dir + "/trace.txt");
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    ProcessLibCommandFn entry = nullptr;
    std::string dir;
    std::string statePath;
    std::unique_ptr<TestDp> dp;
};
