// Size rotation of a library log file.
#include "qxcore/QxRotate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/FileIO.h"
#include "base/LogFile.h"

namespace qxcore {

namespace {

bool fileExists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

}  // namespace

int RotateLog(const char* path, uint32_t count, RotateTrouble trouble, long long above) {
    if (path == nullptr || count < 1 || count > 99) return 1;
    // Looked at under the lock, so a log another run rotated meanwhile stays as it is; only a
    // regular file of this user with a single link is rotated.
    logfile::RotationLock lock;
    if (!lock.take(path)) return 2;
    struct stat st;
    const int why = logfile::look(path, true, &st);
    if (logfile::isRefusal(why)) logfile::noteLeft(path, why);
    if (why != 0) return 2;
    if (st.st_size <= above) return 0;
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
    // The log replaces generation 1, which goes aside first and is removed only once the log has
    // taken its name (an append-only log cannot be renamed: generation 1 is put back). Both renames
    // land on free names, which on ext4 spares the write-out a rename over an existing file forces.
    std::string first = generation(1);
    std::string aside = std::string(path) + ".removing";
    bool moved = false;
    if (lstat(first.c_str(), &st) == 0) {
        if (S_ISREG(st.st_mode)) {
            ::unlink(aside.c_str());
            moved = ::rename(first.c_str(), aside.c_str()) == 0;
        }
        // Not remove(): a folder under the name stays and fails the rename.
        if (!moved) ::unlink(first.c_str());
    }
    if (io->rename(path, first.c_str()) != 0) {
        if (moved) ::rename(aside.c_str(), first.c_str());
        return 2;
    }
    if (moved) ::unlink(aside.c_str());
    return 0;
}

int TruncateLog(const char* path) {
    // Looked at first and opened through the look: a FIFO or device under the name is never opened.
    int why = 0;
    struct stat st;
    int fd = logfile::open(path, O_WRONLY, true, false, 0, &why, &st);
    if (fd < 0) {
        if (!logfile::isRefusal(why)) return why;
        logfile::noteLeft(path, why);
        return EINVAL;
    }
    int result = ftruncate(fd, 0) != 0 ? errno : 0;
    ::close(fd);
    return result;
}

FileHandle* KeptLog::begin(const char* path, long long above, uint32_t count, RotateTrouble trouble) {
    if (path == nullptr || path[0] == '\0') {
        close();
        return nullptr;
    }
    struct stat st;
    int why = logfile::look(path, true, &st);
    if (why == 0 && st.st_size > above) {
        // Renamed while open: the look below then finds another file under the name.
        RotateLog(path, count, trouble, above);
        why = logfile::look(path, true, &st);
    }
    const bool sameName = std::strncmp(name, path, sizeof(name)) == 0;
    if (file != nullptr && why == 0 && sameName && static_cast<unsigned long long>(st.st_dev) == device &&
        static_cast<unsigned long long>(st.st_ino) == inode)
        return file;
    close();
    if (logfile::isRefusal(why)) {
        logfile::noteLeft(path, why);
        return nullptr;
    }
    FileIO* io = FileIO::getInstance();
    file = logfile::openLog(path);
    if (file != nullptr && !io->openedFile(file, &device, &inode)) close();
    if (file != nullptr) std::snprintf(name, sizeof(name), "%s", path);
    return file;
}

void KeptLog::end() {
    if (file != nullptr) FileIO::getInstance()->flush(file);
}

void KeptLog::close() {
    if (file != nullptr) FileIO::getInstance()->close(file);
    file = nullptr;
    name[0] = '\0';
}

}  // namespace qxcore
