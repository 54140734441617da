// Texts of the legacy debug log.
#pragma once

#include <cstdint>

class CmdToolDebugStrings {
public:
    virtual ~CmdToolDebugStrings() {}
    static const char* get(uint16_t id);
};
