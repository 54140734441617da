// Looking at a log before it is written or rotated, and the rotation's lock.
#include "base/LogFile.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <set>
#include <string>

#include "base/FileIO.h"
#include "base/LoadableFile.h"
#include "base/UserFile.h"

namespace logfile {

namespace {

// A file removed since it was looked at (another run's rotation dropped it): looked for again.
const int kRemoved = -100;

int judge(const struct stat& st, bool ownedOnly) {
    // The program never changes its user; the libraries' logs ask at every line.
    static const uid_t user = geteuid();
    if (!S_ISREG(st.st_mode)) return userfile::kNotRegular;
    if (st.st_nlink == 0) return kRemoved;
    if (ownedOnly && st.st_uid != user) return userfile::kNotOwned;
    if (ownedOnly && st.st_nlink != 1) return userfile::kLinked;
    return 0;
}

// A look that reaches the file without opening it; a link is reached as a link.
int lookDescriptor(const char* path) { return ::open(path, O_PATH | O_NOFOLLOW | O_CLOEXEC); }

}  // namespace

int look(const char* path, bool ownedOnly, struct stat* seen) {
    if (path == nullptr || path[0] == '\0') return ENOENT;
    struct stat st;
    if (lstat(path, &st) != 0) return errno;
    if (seen != nullptr) *seen = st;
    return judge(st, ownedOnly);
}

namespace {

// One look at path and the open through it (see open).
int openOnce(const char* path, int flags, bool ownedOnly, bool create, unsigned createMode, int& reason,
             struct stat& st, bool* created) {
    int seenBy = lookDescriptor(path);
    // A file made by another run between the look and the creation is looked at once more.
    for (int attempt = 0; seenBy < 0 && errno == ENOENT && create && attempt < 2; ++attempt) {
        int fd = ::open(path, flags | O_CREAT | O_EXCL | O_NOFOLLOW, static_cast<mode_t>(createMode));
        if (fd >= 0) {
            if (fstat(fd, &st) != 0) {
                reason = errno;
                ::close(fd);
                ::unlink(path);
                return -1;
            }
            if (created != nullptr) *created = true;
            reason = 0;
            return fd;
        }
        if (errno != EEXIST) break;
        seenBy = lookDescriptor(path);
    }
    if (seenBy < 0) {
        reason = errno;
        return -1;
    }
    reason = fstat(seenBy, &st) != 0 ? errno : judge(st, ownedOnly);
    int fd = -1;
    if (reason == 0) {
        fd = ::open(descriptorPath(seenBy).c_str(), flags);
        if (fd < 0) reason = errno;
    }
    ::close(seenBy);
    if (fd < 0) return -1;
    // Judged again as opened: a link made meanwhile counts.
    reason = fstat(fd, &st) != 0 ? errno : judge(st, ownedOnly);
    if (reason != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

int open(const char* path, int flags, bool ownedOnly, bool create, unsigned createMode, int* why, struct stat* seen,
         bool* created) {
    int ignored = 0;
    int& reason = why != nullptr ? *why : ignored;
    struct stat ignoredStatus;
    struct stat& st = seen != nullptr ? *seen : ignoredStatus;
    if (created != nullptr) *created = false;
    reason = ENOENT;
    if (path == nullptr || path[0] == '\0') return -1;
    flags = (flags & ~(O_CREAT | O_EXCL | O_NONBLOCK)) | O_CLOEXEC;
    int fd = -1;
    for (int attempt = 0; attempt < 3; ++attempt) {
        fd = openOnce(path, flags, ownedOnly, create, createMode, reason, st, created);
        if (fd >= 0 || reason != kRemoved) break;
    }
    if (reason == kRemoved) reason = ENOENT;
    return fd;
}

bool isRefusal(int why) {
    return why == userfile::kNotRegular || why == userfile::kNotOwned || why == userfile::kLinked;
}

void noteLeft(const char* path, int why) {
    static pthread_mutex_t guard = PTHREAD_MUTEX_INITIALIZER;
    // Never destroyed: a library thread may still log while the process ends.
    static std::set<std::string>* const noted = new std::set<std::string>;
    if (path == nullptr) return;
    pthread_mutex_lock(&guard);
    bool first = noted->insert(path).second;
    pthread_mutex_unlock(&guard);
    if (first) std::fprintf(stderr, "%s; it is left as it is\n", userfile::refusalText(path, why).c_str());
}

FileHandle* openLog(const char* path, unsigned createMode, int* why) {
    int ignored = 0;
    int& reason = why != nullptr ? *why : ignored;
    FileHandle* f = FileIO::getInstance()->openAppendRegular(path, "a", &reason, nullptr, createMode, true);
    if (f == nullptr && isRefusal(reason)) noteLeft(path, reason);
    return f;
}

namespace {

pthread_mutex_t givenUpGuard = PTHREAD_MUTEX_INITIALIZER;

// Lock names this run stopped trying for; never destroyed, as a library thread may still log while
// the process ends.
std::set<std::string>& givenUp() {
    static std::set<std::string>* const names = new std::set<std::string>;
    return *names;
}

bool gaveUp(const std::string& lockName) {
    pthread_mutex_lock(&givenUpGuard);
    bool found = givenUp().count(lockName) != 0;
    pthread_mutex_unlock(&givenUpGuard);
    return found;
}

// Stops trying for lockName in this run; the first time, says why the log is not rotated.
void giveUp(const std::string& lockName, const char* logPath, const std::string& why) {
    pthread_mutex_lock(&givenUpGuard);
    bool first = givenUp().insert(lockName).second;
    pthread_mutex_unlock(&givenUpGuard);
    if (first) std::fprintf(stderr, "%s: not rotated: %s\n", logPath, why.c_str());
}

long microsecondsSince(const struct timespec& start) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start.tv_sec) * 1000000L + (now.tv_nsec - start.tv_nsec) / 1000;
}

// Non-blocking tries for waitMs, with pauses growing from 1 ms to 50 ms and never past the bound;
// false with errno EWOULDBLOCK when the lock stayed held.
bool lockWithin(int fd, int waitMs) {
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    const long boundUs = static_cast<long>(waitMs) * 1000;
    long pauseUs = 1000;
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return false;
        const long leftUs = boundUs - microsecondsSince(start);
        if (leftUs <= 0) {
            errno = EWOULDBLOCK;
            return false;
        }
        const long us = pauseUs < leftUs ? pauseUs : leftUs;
        struct timespec pause = {us / 1000000, (us % 1000000) * 1000};
        nanosleep(&pause, nullptr);
        if (pauseUs < 50000) pauseUs *= 2;
    }
}

}  // namespace

bool RotationLock::take(const char* logPath, int waitMs) {
    release();
    if (logPath == nullptr) return false;
    const std::string name = std::string(logPath) + ".lock";
    if (gaveUp(name)) return false;
    int why = 0;
    struct stat st;
    int locked = open(name.c_str(), O_RDONLY, true, true, 0600, &why, &st);
    if (locked >= 0 && (st.st_mode & (S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH)) != 0) {
        ::close(locked);
        locked = -1;
        why = userfile::kOpenToOthers;
    }
    if (locked < 0) {
        if (isRefusal(why) || why == userfile::kOpenToOthers) giveUp(name, logPath, userfile::refusalText(name, why));
        return false;
    }
    if (!lockWithin(locked, waitMs)) {
        if (errno == EWOULDBLOCK) giveUp(name, logPath, "another run holds " + name);
        ::close(locked);
        return false;
    }
    fd = locked;
    return true;
}

void RotationLock::release() {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

int RotationLock::handOver() {
    int held = fd;
    fd = -1;
    return held;
}

}  // namespace logfile
