// The command layer's console output.
#include "dispatch/DispatchOutput.h"

#include <cstdarg>
#include <cstdio>

void printDispatchText(const char* text) {
    if (text != nullptr) std::fputs(text, stdout);
}

void printDispatchMessage(uint32_t, ...) {}

void printDispatchStatus(int, const char* text, uint8_t) { printDispatchText(text); }
