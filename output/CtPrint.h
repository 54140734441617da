// The console printer: console messages, optional paging, and a copy kept in a log file.
#pragma once

#include <cstdint>
#include <string>

class CtPrint {
public:
    enum { kConsole = 1, kLogCopy = 2 };

    static CtPrint* getInstance();

    // Prints text; flush != 0 writes the log copy out now. Callers ignore the result.
    virtual int print(const char* text, int flush) = 0;
    virtual uint8_t getPrintFlags() const { return printFlags; }
    virtual void setPrintFlags(uint8_t flags) { printFlags = flags; }
    virtual uint8_t getPageLength() const { return pageLength; }
    virtual void setPageLength(uint8_t length) { pageLength = length; }
    virtual std::string getLogFileName() const { return logFileName; }
    virtual void setLogFileName(const std::string& name) { logFileName = name; }
    virtual uint16_t getLineCount() const { return lineCount; }
    virtual void setLineCount(uint16_t count) { lineCount = count; }
    virtual ~CtPrint() {}

protected:
    CtPrint() : printFlags(kConsole | kLogCopy), pageLength(0), lineCount(0) {}

    uint8_t printFlags;
    uint8_t pageLength;
    uint16_t lineCount;
    std::string logFileName;
};
