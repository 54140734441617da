// The IR3 library's platform in tests with the host's storage view of the adapters.
#pragma once

#include <string>
#include <vector>

#include "ir3/Ir3SimDriver.h"
#include "itadapters/OsViewPlatform.h"

class Ir3OsPlatform : public OsViewPlatform<Ir3SimDriver> {
public:
    int inCosFlag = 0;

    int inCos(int* value) override {
        *value = inCosFlag;
        return 0;
    }
    bool listDir(const char* path, std::vector<std::string>* names) override {
        if (std::string(path).compare(0, 5, "/dev/") == 0) return os->listDir(path, names);
        return Ir3SimDriver::listDir(path, names);
    }
};
