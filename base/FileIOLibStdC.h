// The file service over the C library's standard I/O streams.
#pragma once

#include <cstdio>

#include "base/FileHandleLibStdC.h"
#include "base/FileIO.h"

// Maps the file service's calls onto C library FILE streams. Handles come from open,
// openAppendRegular or openReadRegular and go back through close, which also deletes them. Only
// handles opened for appending through openAppendRegular get their size and identity recorded by
// this class.
class FileIOLibStdC : public FileIO {
public:
    FileHandle* open(const char* path, const char* mode) override;
    int close(FileHandle* handle) override;
    size_t read(void* buffer, size_t size, size_t count, FileHandle* handle) override;
    size_t write(const void* data, size_t size, size_t count, FileHandle* handle) override;
    int seek(FileHandle* handle, long offset, int origin) override;
    long tell(FileHandle* handle) override;
    // The attribute's positions count the hidden this argument, so format is the third and the
    // values start at the fourth.
    __attribute__((format(printf, 3, 4))) int printf(FileHandle* handle, const char* format, ...) override;
    char* gets(char* buffer, int size, FileHandle* handle) override;
    int error(FileHandle* handle) override;
    __attribute__((format(scanf, 3, 4))) int scanf(FileHandle* handle, const char* format, ...) override;
    int eof(FileHandle* handle) override;
    int remove(const char* path) override;
    int rename(const char* oldPath, const char* newPath) override;
    int flush(FileHandle* handle) override;
    // Gives the first failure's reason, which later successful writes do not clear; 0 when there
    // was none.
    int writeError(FileHandle* handle) override;
    FileHandle* openAppendRegular(const char* path, const char* mode, int* why = nullptr, bool* created = nullptr,
                                  unsigned createMode = 0600, bool ownedOnly = false) override;
    long long openedSize(FileHandle* handle) override;
    bool openedFile(FileHandle* handle, unsigned long long* device, unsigned long long* inode) override;
    // Null on refusal, with the reason in why when given.
    FileHandle* openReadRegular(const char* path, long maxSize, int* why = nullptr, bool followLink = false) override;
    bool isTrusted(FileHandle* handle) override;

protected:
    // Called by openReadRegular between the look at a regular file and its open for reading; a
    // test's service changes the file system here.
    virtual void betweenLookAndOpen(const char* path) { (void)path; }
};
