// Foreign configurations of an IR3 adapter: inactive volumes that came with drives from another
// controller, scanned into a kept list and read, imported or cleared by their index in it.
#pragma once

#include <cstdint>

#include "firmware/QxLibCmd.h"

namespace qxir3 {

const uint32_t kForeignListSize = 196;
const uint32_t kMaxForeignVolumes = 8;

uint32_t ScanForeignConfigFunc(uint32_t ctrlId, uint8_t* reply);
// 0x800A for an unknown controller, 0x8019 for an index past the kept list.
uint32_t CheckForeignIndex(uint32_t ctrlId, uint32_t index, const char* caller);
// The configuration record of the kept volume at index: 1 array, 1 LD and its configuration's spares.
uint32_t ReadForeignConfigFunc(uint32_t ctrlId, uint32_t index, uint16_t driveIndex, uint8_t* buffer, uint32_t size);
uint32_t ImportForeignConfig(uint32_t ctrlId, uint32_t index);
uint32_t ClearForeignConfigFunc(uint32_t ctrlId, uint32_t index);

// Handlers of the library commands (the index at packet byte 8).
uint32_t ScanForeignConfig(QxLibCmdParam* packet);
uint32_t ReadForeignConfig(QxLibCmdParam* packet);
uint32_t ImportForeignConfigCmd(QxLibCmdParam* packet);
uint32_t ClearForeignConfig(QxLibCmdParam* packet);

}  // namespace qxir3
