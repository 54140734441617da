// Console printing with paging and the buffered log-file copy.
#include "output/OsCtPrint.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/Memory.h"
#include "base/UserFile.h"
#include "output/ConsoleCapture.h"
#include "output/OutputErrors.h"
#include "output/OutputFlags.h"
#include "output/OutputSink.h"

namespace {

void flushPrinterAtExit() {
    // getInstance returns the base type, which has no writeOutPending, hence the cast.
    OsCtPrint* p = dynamic_cast<OsCtPrint*>(CtPrint::getInstance());
    if (p != nullptr) p->writeOutPending();
}

}  // namespace

CtPrint* CtPrint::getInstance() {
    static OsCtPrint instance;
    return &instance;
}

OsCtPrint::OsCtPrint() : used(0), logFile(nullptr), fileService(FileIO::getInstance()) {
    memset(logBuffer, 0, sizeof logBuffer);
    registerExitFlush(flushPrinterAtExit);
}

OsCtPrint::~OsCtPrint() { writeOutPending(); }

// Called by the exit hook and by the destructor. The first call empties the buffer and drops the
// file handle, so a second one finds nothing to write.
void OsCtPrint::writeOutPending() {
    if (used > 0 && (printFlags & kLogCopy) != 0) {
        if (logFile == nullptr) logFile = userfile::openAppend(logFileName, "a", nullptr, true);
        if (logFile != nullptr) fileService->printf(logFile, "%s", logBuffer);
    }
    // Done even when the copy is switched off or the file did not open: pending text is then
    // dropped, not kept.
    memset(logBuffer, 0, sizeof logBuffer);
    used = 0;
    if (logFile != nullptr) {
        if (const int why = userfile::closeAppend(logFile, logFileName))
            noteOutputWriteFailure(logFileName.c_str(), why);
        logFile = nullptr;
    }
}

void OsCtPrint::printConsole(const char* text) {
    if (pageLength == 0) {
        printf("%s", text);
        return;
    }
    const char* piece = text;
    // Takes one line at a time, newline included, so the page can end inside a text. With
    // pageLength 2, "a\nb\nc" prints two lines, waits, and prints c with the count back at 0.
    while (*piece != '\0') {
        const char* nl = strchr(piece, '\n');
        size_t len = nl != nullptr ? static_cast<size_t>(nl - piece) + 1 : strlen(piece);
        if (nl != nullptr) ++lineCount;
        if (isDriveFull()) return;
        printf("%.*s", static_cast<int>(len), piece);
        if (lineCount == pageLength) {
            puts("Press <ENTER> to continue....");
            fflush(stdout);
            char c;
            if (scanf("%c", &c) < 0) {
                // End of input: keep going without waiting.
            }
            lineCount = 0;
        }
        piece += len;
    }
}

int OsCtPrint::writeLogCopy(const char* text, uint32_t length, int flush) {
    // Opened even when the text is only going to be buffered. The handle is then kept until a
    // write-out closes it, and logOpenError keeps the reason for the message below.
    if (logFile == nullptr) logFile = userfile::openAppend(logFileName, "a", &logOpenError, true);
    // With 2000 characters held, 47 more still fit and leave the last byte for the zero. 48 do
    // not: the 2000 are written out and the 48 start the emptied buffer.
    if (used + length <= kBufferLimit && flush == 0) {
        memcpy(logBuffer + used, text, length);
        used += length;
        logBuffer[used] = '\0';
        return static_cast<int>(used);
    }
    if (logFile != nullptr) {
        int rc = fileService->printf(logFile, "%s", logBuffer);
        if (rc < 0) {
            noteOutputWriteFailure(logFileName.c_str(), errno);
            setDriveFull(true);
            return rc;
        }
        // A text too long to be buffered is written at once.
        if ((flush != 0 || length > kBufferLimit) && length > 0) {
            rc = fileService->printf(logFile, "%s", text);
            if (rc < 0) {
                noteOutputWriteFailure(logFileName.c_str(), errno);
                setDriveFull(true);
            }
        }
        if (const int why = userfile::closeAppend(logFile, logFileName))
            noteOutputWriteFailure(logFileName.c_str(), why);
        logFile = nullptr;
    } else {
        // The answer says only that the copy failed; standard error names the file and why.
        setLogOpenFailed(true);
        noteOutputWriteFailure(logFileName.c_str(), logOpenError);
    }
    memset(logBuffer, 0, sizeof logBuffer);
    used = 0;
    // A longer text does not fit the buffer, and a flushed one is not held back, so in both cases
    // the buffer stays empty and the result is 0.
    if (flush == 0 && length <= kBufferLimit) {
        memcpy(logBuffer, text, length);
        used = length;
        logBuffer[used] = '\0';
    }
    return static_cast<int>(used);
}

int OsCtPrint::print(const char* text, int flush) {
    // Null counts as empty text, so a call with flush set still writes the log copy out.
    if (text == nullptr) text = "";
    uint32_t length = static_cast<uint32_t>(strlen(text));
    if ((printFlags & kConsole) != 0) {
        // The capture replaces only the console; the log copy below gets the text either way.
        if (consoleCaptureActive()) {
            captureConsoleText(text);
        } else {
            // A held answer was printed before this text.
            if (length != 0) printHeldAnswer();
            printConsole(text);
        }
    }
    if ((printFlags & kLogCopy) == 0) return 0;
    return writeLogCopy(text, length, flush);
}
