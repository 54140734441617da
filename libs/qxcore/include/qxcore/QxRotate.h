// Size rotation of a library log file: path.1 (newest) to path.(count - 1).
#pragma once

#include <cstdint>

namespace qxcore {

// Told of a generation that could not be removed or renamed (the path and errno).
typedef void (*RotateTrouble)(const char* what, const char* path, int error);

// 0 done, 1 bad arguments (null path, count 0 or 100 and more), 2 the final rename failed.
int RotateLog(const char* path, uint32_t count, RotateTrouble trouble);

}  // namespace qxcore
