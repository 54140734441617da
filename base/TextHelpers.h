// Small text helpers shared by command processors.
#pragma once

#include <cstdint>

// Hexadecimal digits after leading spaces and an optional 0x; higher bits fall off.
uint64_t parseHex64(const char* text);
// Cuts the line at a "#" before its line break; the position of the "#" or null.
char* stripComment(char* line);
// "N/A" for 0xFFFF, else the decimal value; a process-wide buffer.
const char* formatOptionalNumber(uint16_t value);
