// Size rotation of a library log file: path.1 (newest) to path.(count - 1); the log kept open
// between entries.
#pragma once

#include <cstdint>

class FileHandle;

namespace qxcore {

// Told of a generation that could not be removed or renamed (the path and errno).
typedef void (*RotateTrouble)(const char* what, const char* path, int error);

// Rotates under the lock beside the log (base/LogFile.h), when the log, looked at under it, is a
// regular file of this user with a single link larger than `above` bytes. 0 done (or not needed),
// 1 bad arguments (null path, count 0 or 100 and more), 2 the log was not rotated (absent, refused,
// no lock, or the final rename failed; generation 1 then stays).
int RotateLog(const char* path, uint32_t count, RotateTrouble trouble, long long above = -1);

// Empties the log file for a fresh start: truncated through the look at it, only when it is a
// regular file of this user with a single link; never removed by name. 0, or an errno value (ENOENT
// when there is no log yet, EINVAL for a file refused).
int TruncateLog(const char* path);

// A library log kept open from one entry to the next. Before each entry the name is looked at once:
// the open file serves while the name still names it (the same device and inode) and it is still a
// regular file of this user with a single link; a name that names another file is opened afresh,
// and one that is refused is left alone (said once on standard error). No destructor: a library
// thread may still log while the process ends; the library's clean-up closes it.
struct KeptLog {
    // The log ready for an entry, rotated first (count generations, RotateLog) when it has grown
    // past `above` bytes; null when it cannot be written. The entry ends with end().
    FileHandle* begin(const char* path, long long above, uint32_t count, RotateTrouble trouble);
    // The entry's text goes to the file.
    void end();
    void close();

    FileHandle* file;
    unsigned long long device, inode;
    char name[1024];
};

}  // namespace qxcore
