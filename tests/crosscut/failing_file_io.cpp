// Linked into the failing-file-service build of the program: the flush and the close of one
// appended file fail, as on a file system that filled up or a server that refused the close.
// RAV_FAILING_FILE names the file (as the command line gives it), RAV_FAILING_CALLS lists "flush",
// "close" or both. The bytes still reach the file; only the answers fail.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "base/FileHandleLibStdC.h"
#include "base/FileIOLibStdC.h"

namespace {

class FailingFileIO : public FileIOLibStdC {
public:
    FailingFileIO(const char* path, const char* calls)
        : target(path),
          flushFails(std::strstr(calls, "flush") != nullptr),
          closeFails(std::strstr(calls, "close") != nullptr) {}

    FileHandle* openAppendRegular(const char* path, const char* mode, int* why, bool* created, unsigned createMode,
                                  bool ownedOnly) override {
        FileHandle* handle = FileIOLibStdC::openAppendRegular(path, mode, why, created, createMode, ownedOnly);
        if (handle != nullptr && path != nullptr && target == path) {
            std::lock_guard<std::mutex> hold(lock);
            failing.insert(handle);
        }
        return handle;
    }

    int flush(FileHandle* handle) override {
        const int rc = FileIOLibStdC::flush(handle);
        if (rc != 0 || !flushFails || !isFailing(handle, false)) return rc;
        FileHandleLibStdC* h = dynamic_cast<FileHandleLibStdC*>(handle);
        if (h != nullptr && h->writeError == 0) h->writeError = ENOSPC;
        errno = ENOSPC;
        return EOF;
    }

    int close(FileHandle* handle) override {
        const bool fails = isFailing(handle, true) && closeFails;
        const int rc = FileIOLibStdC::close(handle);
        if (rc != 0 || !fails) return rc;
        errno = EIO;
        return EOF;
    }

private:
    bool isFailing(FileHandle* handle, bool forget) {
        std::lock_guard<std::mutex> hold(lock);
        return forget ? failing.erase(handle) != 0 : failing.count(handle) != 0;
    }

    const std::string target;
    const bool flushFails, closeFails;
    std::mutex lock;  // the adapter libraries write their logs from threads of their own
    std::set<FileHandle*> failing;
};

struct Install {
    Install() {
        const char* path = std::getenv("RAV_FAILING_FILE");
        const char* calls = std::getenv("RAV_FAILING_CALLS");
        // Never freed: the service answers until the very end of the run.
        if (path != nullptr && calls != nullptr) FileIO::setInstance(new FailingFileIO(path, calls));
    }
} install;

}  // namespace
