// Files a run appends to and rotates (the debug logs, a log copy): what may be written, the lock
// rotations take, and the one note on standard error for a log that is left alone.
//
// A name is looked at first without opening it (a descriptor that reaches the file but does not
// open it: a FIFO or a device under the name is never opened) and the file looked at is then
// opened through that descriptor, never through the name again.
#pragma once

#include <sys/stat.h>

class FileHandle;

namespace logfile {

// The look at path: 0 when it is a regular file (and, with ownedOnly, one owned by the effective
// user with a single link), else the reason (an errno value, or userfile::kNotRegular, kNotOwned,
// kLinked). *seen, when given, receives the file's status.
int look(const char* path, bool ownedOnly, struct stat* seen = nullptr);

// Opens path with flags (O_WRONLY or O_RDWR, O_APPEND, ...) through the look: -1 with the reason in
// *why, or the descriptor with *seen its status after the open. A missing file is created with
// O_EXCL and createMode (less the umask) when create is set; *created, when given, says so.
int open(const char* path, int flags, bool ownedOnly, bool create, unsigned createMode, int* why, struct stat* seen,
         bool* created = nullptr);

// True for a refusal that something under the name earned (not a missing file or folder).
bool isRefusal(int why);

// "<path> is <reason>; it is left as it is" on standard error, once per path and run.
void noteLeft(const char* path, int why);

// The log opened for appending ("a") under the rules above with ownedOnly, created with createMode
// when missing; null when it cannot be (said once on standard error when something under the name
// was refused). *why, when given, receives the reason.
FileHandle* openLog(const char* path, unsigned createMode = 0600, int* why = nullptr);

// An exclusive lock on "<log>.lock", a file beside the log opened under the rules of the log's
// writer (created 0600, never removed; one that group or others may open is refused, as anyone who
// can open it can hold it). A rotation holds it from its look at the log to its last rename.
class RotationLock {
public:
    // How long a rotation waits for another run's rotation.
    static const int kWaitMs = 5000;

    RotationLock() {}
    ~RotationLock() { release(); }
    RotationLock(const RotationLock&) = delete;
    RotationLock& operator=(const RotationLock&) = delete;

    // Tries for the lock for at most waitMs. False when it is not had: a lock still held by another
    // run or a lock file refused is said once on standard error ("<log>: not rotated: ...") and not
    // tried again in this run, so the log is appended to unrotated.
    bool take(const char* logPath, int waitMs = kWaitMs);
    void release();
    // The locked descriptor, which the caller closes to release the lock; -1 when none is held.
    int handOver();

private:
    int fd = -1;
};

}  // namespace logfile
