// The command layer's file service: every file is opened, read and written through it.
#pragma once

#include <cstdarg>
#include <cstddef>

#include "base/FileHandle.h"

class FileIO {
public:
    static FileIO* getInstance();
    // Puts another service in the standard one's place (a test's double; null puts the standard
    // one back); returns the service it replaces.
    static FileIO* setInstance(FileIO* service);

    virtual FileHandle* open(const char* path, const char* mode) = 0;
    virtual int close(FileHandle* handle) = 0;
    virtual size_t read(void* buffer, size_t size, size_t count, FileHandle* handle) = 0;
    virtual size_t write(const void* data, size_t size, size_t count, FileHandle* handle) = 0;
    // Origin 0/1/2 are start/current/end; -2 also means the start and -1 the end.
    virtual int seek(FileHandle* handle, long offset, int origin) = 0;
    virtual long tell(FileHandle* handle) = 0;
    __attribute__((format(printf, 3, 4))) virtual int printf(FileHandle* handle, const char* format, ...) = 0;
    virtual char* gets(char* buffer, int size, FileHandle* handle) = 0;
    virtual int error(FileHandle* handle) = 0;
    __attribute__((format(scanf, 3, 4))) virtual int scanf(FileHandle* handle, const char* format, ...) = 0;
    virtual int eof(FileHandle* handle) = 0;
    virtual int remove(const char* path) = 0;
    virtual int rename(const char* oldPath, const char* newPath) = 0;
    virtual int flush(FileHandle* handle) = 0;
    // The errno of the first write, print or flush on the handle that failed; 0 when none did.
    virtual int writeError(FileHandle* handle) = 0;
    virtual ~FileIO() {}

    // Opens for appending ("a" or "a+") only a regular file (or one created, createMode less the
    // umask): the name is looked at without opening it, a symbolic link at the last component is
    // refused, and the file looked at is opened through the look (base/LogFile.h). With ownedOnly
    // the file must also be the effective user's and have a single link. On failure *why, when
    // given, receives the reason (see base/UserFile.h); *created, when given, whether this open
    // created the file.
    virtual FileHandle* openAppendRegular(const char* path, const char* mode, int* why = nullptr,
                                          bool* created = nullptr, unsigned createMode = 0600,
                                          bool ownedOnly = false) = 0;
    // The size of the file openAppendRegular opened, as it was at the open; -1 for other handles.
    virtual long long openedSize(FileHandle* handle) = 0;
    // The device and inode of the file openAppendRegular opened; false for other handles.
    virtual bool openedFile(FileHandle* handle, unsigned long long* device, unsigned long long* inode) = 0;
    // Opens for reading without blocking: the name is looked at first and anything but a regular
    // file of at most maxSize bytes is refused unopened (a device is never opened, a FIFO never
    // waited on); what is opened is the file looked at, even if the name changed since. A symbolic
    // link at the last component is refused, or with followLink judged by the type of the file it
    // names.
    virtual FileHandle* openReadRegular(const char* path, long maxSize, int* why = nullptr,
                                        bool followLink = false) = 0;
    // The open file is owned by root or the effective user and writable by no one else.
    virtual bool isTrusted(FileHandle* handle) = 0;
};
