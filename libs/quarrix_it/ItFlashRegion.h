// Flash-region erase of an IT adapter and the toolbox clean request behind it.
#pragma once

#include <cstdint>

#include "quarrix_it/QuarrixIt.h"

namespace qxit {

const uint32_t kCleanPersistentPages = 0x20000000;
const uint32_t kCleanPersistentRegion = 0x04000000;

// Command 1.45: region code at byte 16.
uint32_t ClearCtrlFlash(QxLibCmdParam* packet);
// One clean request (toolbox tool 0) with the flag word; a library status.
uint32_t UseToolBoxToClean(uint32_t ctrlId, uint32_t flags);

}  // namespace qxit
