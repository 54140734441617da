// Module and level names of legacy log lines.
#pragma once

#include <cstdint>

class SolmiraLog {
public:
    static SolmiraLog* getInstance();
    const char* moduleName(uint8_t module) const;
    const char* levelName(uint8_t level) const;

private:
    SolmiraLog() {}
};
