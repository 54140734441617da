// Texts of the legacy command-tool log.
#pragma once

#include <cstdint>

class CtAppLogDebugStrings {
public:
    virtual ~CtAppLogDebugStrings() {}
    static const char* get(uint16_t id);
};
