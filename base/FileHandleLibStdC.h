// A file-service handle holding a standard I/O stream.
#pragma once

#include <cstdio>
#include <memory>

#include "base/FileHandle.h"

class FileHandleLibStdC : public FileHandle {
public:
    explicit FileHandleLibStdC(FILE* s = nullptr) : stream(s) {}
    FILE* stream;
    // The errno of the first write or flush on the stream that failed; 0 when none did.
    int writeError = 0;
    // The file's size when openAppendRegular opened it; -1 for other handles.
    long long openedSize = -1;
    // The device and inode of the file openAppendRegular opened.
    unsigned long long openedDevice = 0, openedInode = 0;
    // The stream's buffer when the service gave it one; freed only after the stream is closed.
    std::unique_ptr<char[]> buffer;
};
