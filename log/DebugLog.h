// The program-wide debug-log call.
#pragma once

#include <stddef.h>

extern "C" int debugLog(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Plain messages (no control characters), each ended by a line break, written as one debugLog call
// per message would write them: a line each, under the time stamp of this call.
extern "C" void debugLogLines(int level, const char* messages, size_t length);
