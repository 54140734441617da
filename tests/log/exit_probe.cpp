// Buffers a debug-log line and a console-copy text, then ends normally or by running
// out of memory; the exit test checks that both texts reached their files.
// Usage: exit_probe <normal|oom>   (run in a scratch directory)
#include <cstdio>
#include <cstring>

#include "base/Memory.h"
#include "log/DebugLog.h"
#include "log/DebugLogger.h"
#include "output/CtPrint.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    DebugLogger::getInstance(0);
    debugLog(1, "probe line");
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
    return 0;
}
