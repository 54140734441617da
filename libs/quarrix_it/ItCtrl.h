// Controller commands: information, PCI information, driver version and the hard reset.
#pragma once

#include <cstdint>

#include "quarrix_it/QuarrixIt.h"

namespace qxit {

const uint32_t kCtrlInfoSize = 2448;
const uint32_t kPciInfoSize = 112;
const uint32_t kDriverVersionSize = 112;

uint32_t GetCtrlInfo(QxLibCmdParam* packet);
uint32_t GetCtrlInfoFunc(uint32_t ctrlId, uint8_t* record);
uint32_t GetPCIInfo(QxLibCmdParam* packet);
uint32_t GetDriverVersionFunc(uint32_t ctrlId, uint8_t* record);
uint32_t ResetController(QxLibCmdParam* packet);

}  // namespace qxit
