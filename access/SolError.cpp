// Process-wide last error of the framework.
#include "access/SolError.h"

namespace {
int32_t lastError = 0;
}

SolError::~SolError() {}

void SolError::setLastError(int32_t number) { lastError = number; }

int32_t SolError::takeLastError() {
    int32_t number = lastError;
    lastError = 0;
    return number;
}

void reportSolError(int32_t number) { SolError::setLastError(number); }

int32_t getLastErrorValue() { return SolError::takeLastError(); }
