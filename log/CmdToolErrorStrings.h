// Error texts of the legacy front end.
#pragma once

#include <cstdint>

class CmdToolErrorStrings {
public:
    virtual ~CmdToolErrorStrings() {}
    static const char* get(uint16_t id);
};
