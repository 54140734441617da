// Library housekeeping commands: health, parameters and version.
#pragma once

#include <cstdint>

#include "quarrix_it/QuarrixIt.h"

namespace qxit {

const uint32_t kCtrlHealthSize = 2070;
const uint32_t kSystemHealthSize = 132484;
const uint32_t kLibVersionSize = 15;
const uint32_t kLibVersionExSize = 28;

uint32_t GetLibVersion(QxLibCmdParam* packet);
uint32_t GetLibVersionEx(QxLibCmdParam* packet);
uint32_t GetLibParams(QxLibCmdParam* packet);
uint32_t SetLibParams(QxLibCmdParam* packet);
uint32_t GetSystemHealth(QxLibCmdParam* packet);
uint32_t GetCtrlHealth(QxLibCmdParam* packet);
uint32_t GetCtrlHealthwithId(uint32_t ctrlId, uint8_t* record);
void PrintVersions();

}  // namespace qxit
