// The console printer over standard output and the file service.
#pragma once

#include "base/FileIO.h"
#include "output/CtPrint.h"

class OsCtPrint : public CtPrint {
public:
    OsCtPrint();
    ~OsCtPrint() override;
    int print(const char* text, int flush) override;

    // Writes the buffered log copy out and closes the file; used at process end.
    void writeOutPending();

    // The log copy holds at most this many characters before it is written out.
    static const uint32_t kBufferLimit = 2047;

private:
    void printConsole(const char* text);
    int writeLogCopy(const char* text, uint32_t length, int flush);

    char logBuffer[2048];
    uint32_t used;
    FileHandle* logFile;
    int logOpenError = 0;  // why the log file last failed to open
    FileIO* fileService;
};
