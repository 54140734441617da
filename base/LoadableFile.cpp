// The checks on a library before it is loaded.
#include "base/LoadableFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Opens a library file and judges it by its descriptor, so the checks and the later load concern
// the same file. checkOpened reports the first rule broken, and an empty text means accepted. A
// refused descriptor is closed, so the caller owns one only on success.
bool trustedOwner(uid_t owner) { return owner == 0 || owner == geteuid(); }

// "/usr/lib/a.so" gives "/usr/lib", "/a.so" gives "/", and a bare "a.so" gives ".".
std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string checkOpened(int fd, const std::string& folder) {
    struct stat st;
    if (fstat(fd, &st) != 0) return std::strerror(errno);
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    if (!trustedOwner(st.st_uid)) return "owned by another user";
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return "writable by group or others";
    struct stat dir;
    if (stat(folder.c_str(), &dir) != 0) return std::strerror(errno);
    if (!trustedOwner(dir.st_uid)) return "its folder is owned by another user";
    if ((dir.st_mode & (S_IWGRP | S_IWOTH)) != 0) return "its folder is writable by group or others";
    return std::string();
}

}  // namespace

int openLoadable(const std::string& path, std::string* why) {
    // O_NONBLOCK keeps a FIFO from blocking the open before the regular-file check can refuse it.
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        *why = errno == ELOOP ? "a symbolic link" : std::strerror(errno);
        return -1;
    }
    *why = checkOpened(fd, folderOf(path));
    if (why->empty()) return fd;
    ::close(fd);
    return -1;
}

std::string descriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }
