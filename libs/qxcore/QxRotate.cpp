// Size rotation of a library log file.
#include "qxcore/QxRotate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "base/FileIO.h"

namespace qxcore {

namespace {

bool fileExists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

}  // namespace

int RotateLog(const char* path, uint32_t count, RotateTrouble trouble) {
    if (path == nullptr || count < 1 || count > 99) return 1;
    FileIO* io = FileIO::getInstance();
    auto generation = [&](uint32_t g) {
        char name[1100];
        std::snprintf(name, sizeof(name), "%s.%u", path, g);
        return std::string(name);
    };
    if (count >= 2) {
        std::string last = generation(count - 1);
        if (fileExists(last) && io->remove(last.c_str()) != 0 && trouble != nullptr)
            trouble("removing", last.c_str(), errno);
        for (uint32_t k = count - 1; k >= 2; --k) {
            std::string from = generation(k - 1);
            if (fileExists(from) && io->rename(from.c_str(), generation(k).c_str()) != 0 && trouble != nullptr)
                trouble("renaming", from.c_str(), errno);
        }
    }
    // The log replaces generation 1 either way; removed first, the rename lands on a free name, which
    // on ext4 spares the write-out a rename over an existing file forces. Not remove(): a folder
    // under the name stays and fails the rename.
    std::string first = generation(1);
    ::unlink(first.c_str());
    return io->rename(path, first.c_str()) == 0 ? 0 : 2;
}

int TruncateLog(const char* path) {
    if (path == nullptr || path[0] == '\0') return ENOENT;
    int fd = ::open(path, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat st;
    int result = 0;
    if (fstat(fd, &st) != 0)
        result = errno;
    else if (!S_ISREG(st.st_mode))
        result = EINVAL;
    else if (ftruncate(fd, 0) != 0)
        result = errno;
    ::close(fd);
    return result;
}

}  // namespace qxcore
