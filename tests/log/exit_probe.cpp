// Buffers debug-log lines and a console-copy text, then ends by one of the process's roads; the
// exit tests check that every line reached its file.
// Usage: exit_probe <normal|release|exit|oom> [lines]   (run in a scratch directory)
//   normal: returns from main; release: releases the log first; exit: exit(4) from a nested call;
//   oom: an allocation that fails. With [lines], that many numbered lines of varying length.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/Memory.h"
#include "log/DebugLog.h"
#include "log/DebugLogger.h"
#include "output/CtPrint.h"

namespace {

__attribute__((noinline)) void leave(int code) { exit(code); }

__attribute__((noinline)) void leaveFromDeepInside(int code) { leave(code); }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    DebugLogger::getInstance(0);
    if (argc > 2) {
        int lines = atoi(argv[2]);
        for (int i = 0; i < lines; ++i) debugLog(1, "probe line %05d %s", i, std::string(i % 89, 'p').c_str());
    } else {
        debugLog(1, "probe line");
    }
    CtPrint* printer = CtPrint::getInstance();
    printer->setLogFileName("copy.log");
    printer->setPrintFlags(CtPrint::kConsole | CtPrint::kLogCopy);
    printer->print("console text\n", 0);
    fflush(stdout);
    if (strcmp(argv[1], "oom") == 0) {
        // Larger than any 32-bit process can get.
        void* p = allocOrExit(0xFFFFFFF0u);
        freeMemory(p);
        return 3;
    }
    if (strcmp(argv[1], "exit") == 0) leaveFromDeepInside(4);
    if (strcmp(argv[1], "release") == 0) DebugLogger::release();
    return 0;
}
