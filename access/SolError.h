// Process-wide last error of the framework.
#pragma once

#include <cstdint>

class SolError {
public:
    virtual ~SolError();
    static void setLastError(int32_t number);
    // Returns the number and resets it to 0.
    static int32_t takeLastError();
};

void reportSolError(int32_t number);
int32_t getLastErrorValue();
