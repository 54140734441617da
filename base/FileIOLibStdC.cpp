// Standard I/O implementation of the file service.
#include "base/FileIOLibStdC.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <new>

#include "base/LoadableFile.h"
#include "base/LogFile.h"
#include "base/UserFile.h"

namespace {

// Carries the file service on C library streams and holds the one service pointer that the whole
// program reaches through getInstance. A handle is cast to this service's own type at each use,
// and a null or foreign one yields a neutral result such as 0 or null. Failed writes, prints and
// flushes leave their first reason in the handle, where writeError reads it. The two regular-file
// opens check what the path reaches before wrapping a descriptor in a stream, and close ends both
// stream and handle.
FILE* streamOf(FileHandle* handle) {
    FileHandleLibStdC* h = dynamic_cast<FileHandleLibStdC*>(handle);
    return h == nullptr ? nullptr : h->stream;
}

// Keeps the reason of the handle's first failed write.
void noteWriteError(FileHandle* handle, int error) {
    FileHandleLibStdC* h = dynamic_cast<FileHandleLibStdC*>(handle);
    // EIO stands in when errno stayed 0, because a stored 0 means that no write has failed.
    if (h != nullptr && h->writeError == 0) h->writeError = error != 0 ? error : EIO;
}

// Never destroyed: a library thread may still log while the process ends.
FileIO* standardService() {
    // Placement new into static bytes registers no destructor, so nothing tears the service down
    // at exit.
    alignas(FileIOLibStdC) static unsigned char storage[sizeof(FileIOLibStdC)];
    static FileIO* const standard = new (storage) FileIOLibStdC;
    return standard;
}

// Returns a reference so that setInstance can assign through it; the first call fills in the
// standard service.
FileIO*& installed() {
    static FileIO* service = standardService();
    return service;
}

}  // namespace

FileIO* FileIO::getInstance() { return installed(); }

FileIO* FileIO::setInstance(FileIO* service) {
    FileIO* replaced = installed();
    // Null brings the standard service back. The replaced service is not deleted, so the caller
    // can install it again later.
    installed() = service != nullptr ? service : standardService();
    return replaced;
}

FileHandle* FileIOLibStdC::open(const char* path, const char* mode) {
    if (path == nullptr || mode == nullptr) return nullptr;
    FILE* f = fopen(path, mode);
    if (f == nullptr) return nullptr;
    return new FileHandleLibStdC(f);
}

int FileIOLibStdC::close(FileHandle* handle) {
    FileHandleLibStdC* h = dynamic_cast<FileHandleLibStdC*>(handle);
    if (h == nullptr) return 0;
    // The stream closes before the handle is deleted, since fclose may still flush through the
    // buffer the handle holds. The handle is gone even when fclose fails.
    int rc = h->stream != nullptr ? fclose(h->stream) : 0;
    delete h;
    return rc;
}

size_t FileIOLibStdC::read(void* buffer, size_t size, size_t count, FileHandle* handle) {
    FILE* f = streamOf(handle);
    return f == nullptr ? 0 : fread(buffer, size, count, f);
}

size_t FileIOLibStdC::write(const void* data, size_t size, size_t count, FileHandle* handle) {
    FILE* f = streamOf(handle);
    if (f == nullptr) return 0;
    // Cleared first so that a short write cannot record an error left over from an earlier call.
    errno = 0;
    size_t written = fwrite(data, size, count, f);
    if (written != count) noteWriteError(handle, errno);
    return written;
}

int FileIOLibStdC::seek(FileHandle* handle, long offset, int origin) {
    FILE* f = streamOf(handle);
    if (f == nullptr) return 0;
    // Origin 1 counts from the current position, 2 or -1 from the end, and other values from the
    // start: offset -10 with origin -1 lands ten bytes before the end.
    int whence = SEEK_SET;
    if (origin == 1)
        whence = SEEK_CUR;
    else if (origin == 2 || origin == -1)
        whence = SEEK_END;
    return fseek(f, offset, whence);
}

long FileIOLibStdC::tell(FileHandle* handle) {
    FILE* f = streamOf(handle);
    return f == nullptr ? 0 : ftell(f);
}

int FileIOLibStdC::printf(FileHandle* handle, const char* format, ...) {
    FILE* f = streamOf(handle);
    if (f == nullptr || format == nullptr) return 0;
    va_list ap;
    va_start(ap, format);
    errno = 0;
    int rc = vfprintf(f, format, ap);
    va_end(ap);
    if (rc < 0) noteWriteError(handle, errno);
    return rc;
}

char* FileIOLibStdC::gets(char* buffer, int size, FileHandle* handle) {
    FILE* f = streamOf(handle);
    // fgets stores at most size - 1 characters and a terminator, so a size below 1 is turned away
    // here.
    if (f == nullptr || buffer == nullptr || size <= 0) return nullptr;
    return fgets(buffer, size, f);
}

int FileIOLibStdC::error(FileHandle* handle) {
    FILE* f = streamOf(handle);
    return f == nullptr ? 0 : ferror(f);
}

int FileIOLibStdC::scanf(FileHandle* handle, const char* format, ...) {
    FILE* f = streamOf(handle);
    if (f == nullptr || format == nullptr) return 0;
    va_list ap;
    va_start(ap, format);
    int rc = vfscanf(f, format, ap);
    va_end(ap);
    return rc;
}

int FileIOLibStdC::eof(FileHandle* handle) {
    FILE* f = streamOf(handle);
    return f == nullptr ? 0 : feof(f);
}

int FileIOLibStdC::remove(const char* path) { return ::remove(path); }

int FileIOLibStdC::rename(const char* oldPath, const char* newPath) { return ::rename(oldPath, newPath); }

int FileIOLibStdC::flush(FileHandle* handle) {
    FILE* f = streamOf(handle);
    if (f == nullptr) return 0;
    errno = 0;
    int rc = fflush(f);
    if (rc != 0) noteWriteError(handle, errno);
    return rc;
}

int FileIOLibStdC::writeError(FileHandle* handle) {
    FileHandleLibStdC* h = dynamic_cast<FileHandleLibStdC*>(handle);
    return h == nullptr ? 0 : h->writeError;
}

FileHandle* FileIOLibStdC::openAppendRegular(const char* path, const char* mode, int* why, bool* created,
                                             unsigned createMode, bool ownedOnly) {
    int ignored = 0;
    int& reason = why != nullptr ? *why : ignored;
    // Preset for the early return on a missing path or mode; logfile::open replaces it with its
    // own reason.
    reason = ENOENT;
    if (created != nullptr) *created = false;
    if (path == nullptr || mode == nullptr || path[0] == '\0') return nullptr;
    bool readToo = strchr(mode, '+') != nullptr;
    bool made = false;
    struct stat st;
    int fd =
        logfile::open(path, (readToo ? O_RDWR : O_WRONLY) | O_APPEND, ownedOnly, true, createMode, &reason, &st, &made);
    if (fd < 0) return nullptr;
    // The stream mode has to agree with the descriptor's access: "a+" goes with O_RDWR, "a" with
    // O_WRONLY. Apart from '+', the characters of mode have no effect.
    FILE* f = fdopen(fd, readToo ? "a+" : "a");
    if (f == nullptr) {
        // Saved before close and unlink, which may change errno.
        reason = errno;
        ::close(fd);
        // Only a file this call created is removed; one that was there before stays.
        if (made) ::unlink(path);
        return nullptr;
    }
    FileHandleLibStdC* handle = new FileHandleLibStdC(f);
    // A buffer given before the first write spares the stream its own fstat to size one; it gets
    // the size the stream would choose.
    size_t bufferSize = st.st_blksize > 0 && st.st_blksize < BUFSIZ ? static_cast<size_t>(st.st_blksize) : BUFSIZ;
    // The handle keeps the buffer because the stream uses it until fclose. With a BUFSIZ of 8192,
    // a block size of 4096 gives 4096 bytes, while 0 or 65536 gives 8192.
    handle->buffer.reset(new char[bufferSize]);
    setvbuf(f, handle->buffer.get(), _IOFBF, bufferSize);
    // Taken from the status at the open, so the size does not count what this handle appends
    // later.
    handle->openedSize = st.st_size;
    handle->openedDevice = st.st_dev;
    handle->openedInode = st.st_ino;
    reason = 0;
    if (created != nullptr) *created = made;
    return handle;
}

long long FileIOLibStdC::openedSize(FileHandle* handle) {
    FileHandleLibStdC* h = dynamic_cast<FileHandleLibStdC*>(handle);
    return h == nullptr ? -1 : h->openedSize;
}

bool FileIOLibStdC::openedFile(FileHandle* handle, unsigned long long* device, unsigned long long* inode) {
    FileHandleLibStdC* h = dynamic_cast<FileHandleLibStdC*>(handle);
    // A negative size marks a handle with no recorded identity; the outputs are then left
    // untouched.
    if (h == nullptr || h->openedSize < 0) return false;
    *device = h->openedDevice;
    *inode = h->openedInode;
    return true;
}

FileHandle* FileIOLibStdC::openReadRegular(const char* path, long maxSize, int* why, bool followLink) {
    int ignored = 0;
    int& reason = why != nullptr ? *why : ignored;
    reason = ENOENT;
    if (path == nullptr || path[0] == '\0') return nullptr;
    // The look is an O_PATH descriptor: it reaches the file without opening it (opening a device can
    // act on it, a watchdog arms or a tape rewinds, and a FIFO would wait for a writer), and only the
    // regular file it reached is then opened for reading, through the descriptor, never the name.
    int look = ::open(path, O_PATH | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
    if (look < 0) {
        reason = errno;
        return nullptr;
    }
    struct stat seen;
    // With O_NOFOLLOW the descriptor reaches a symbolic link itself, so a link is refused here as
    // not regular. The size limit is inclusive: for a maxSize of 1000, 1000 bytes pass and 1001 do
    // not.
    if (fstat(look, &seen) != 0)
        reason = errno;
    else if (!S_ISREG(seen.st_mode))
        reason = userfile::kNotRegular;
    else if (seen.st_size > maxSize)
        reason = userfile::kTooLarge;
    else
        reason = 0;
    int fd = -1;
    if (reason == 0) {
        betweenLookAndOpen(path);
        // The path names the look descriptor, which therefore has to stay open until this call
        // returns.
        fd = ::open(descriptorPath(look).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) reason = errno;
    }
    ::close(look);
    if (reason != 0) return nullptr;
    // The file may have grown since the look.
    struct stat st;
    if (fstat(fd, &st) != 0)
        reason = errno;
    else if (st.st_size > maxSize)
        reason = userfile::kTooLarge;
    FILE* f = reason == 0 ? fdopen(fd, "r") : nullptr;
    if (f == nullptr) {
        // A reason set by the second size check is kept; errno counts only when fdopen itself
        // failed.
        if (reason == 0) reason = errno;
        ::close(fd);
        return nullptr;
    }
    return new FileHandleLibStdC(f);
}

bool FileIOLibStdC::isTrusted(FileHandle* handle) {
    FILE* f = streamOf(handle);
    struct stat st;
    // Asks the open descriptor, so a later rename of the path does not alter the answer. Mode 0644
    // passes the test below and 0664 fails it.
    if (f == nullptr || fstat(fileno(f), &st) != 0) return false;
    return (st.st_uid == 0 || st.st_uid == geteuid()) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}
