// Size rotation of a library log file: path.1 (newest) to path.(count - 1).
#pragma once

#include <cstdint>

namespace qxcore {

// Told of a generation that could not be removed or renamed (the path and errno).
typedef void (*RotateTrouble)(const char* what, const char* path, int error);

// 0 done, 1 bad arguments (null path, count 0 or 100 and more), 2 the final rename failed.
int RotateLog(const char* path, uint32_t count, RotateTrouble trouble);

// Empties the log file for a fresh start: truncated through a descriptor opened without following
// a link or blocking, and only when it is a regular file; never removed by name. 0, or an errno
// value (ENOENT when there is no log yet).
int TruncateLog(const char* path);

}  // namespace qxcore
