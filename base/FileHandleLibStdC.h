// A file-service handle holding a standard I/O stream.
#pragma once

#include <cstdio>

#include "base/FileHandle.h"

class FileHandleLibStdC : public FileHandle {
public:
    explicit FileHandleLibStdC(FILE* s = nullptr) : stream(s) {}
    FILE* stream;
    // The errno of the first write or flush on the stream that failed; 0 when none did.
    int writeError = 0;
};
