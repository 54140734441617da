// Legacy front ends' printing through the console printer and the command status.
#pragma once

#include <cstdint>

// Logs the text when the legacy log is on and prints it on the console.
void cmdToolLogAndPrint(const char* source, int line, uint8_t module, uint8_t level, const char* text);

// Records id as the command status's last error and prints its error text.
// id is an int: the last named parameter before "..." must not be one that is promoted.
void legacyPrintError(int id, ...);
void setLegacyLastError(int value);
