// Storage of the output failure flags.
#include "output/OutputFlags.h"

#include <cstdint>

namespace {
// Shared by the whole process. While it is 1, paged console printing stops at its next line.
uint8_t driveFull = 0;
uint8_t logOpenFailed = 0;
}  // namespace

bool isDriveFull() { return driveFull != 0; }
void setDriveFull(bool value) { driveFull = value ? 1 : 0; }
bool isLogOpenFailed() { return logOpenFailed != 0; }
void setLogOpenFailed(bool value) { logOpenFailed = value ? 1 : 0; }
