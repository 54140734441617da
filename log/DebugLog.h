// The program-wide debug-log call.
#pragma once

extern "C" int debugLog(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
