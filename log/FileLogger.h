// A legacy logger that appends lines to a fixed file, moving a full file to name.1.
#pragma once

#include <string>

#include "log/Logger.h"

class FileLogger : public Logger {
public:
    // Files larger than this are moved aside before the next line.
    static const long kRotateAbove = 524287;

    FileLogger(const std::string& fileName, uint8_t module, uint8_t minLevel);
    int write(const char* source, int line, uint8_t module, uint8_t level, const char* text) override;

    const std::string& getFileName() const { return fileName; }
    void setFileName(const std::string& name) { fileName = name; }
    bool getNewFile() const { return newFile; }
    void setNewFile(bool value) { newFile = value; }

private:
    void rotate();

    std::string fileName;
    bool newFile;
};
