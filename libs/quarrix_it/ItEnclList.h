// The enclosure lists of a controller (command 1.5): the fixed basic list and the variable-length
// extended list.
#pragma once

#include <cstdint>

#include "quarrix_it/QuarrixIt.h"

namespace qxit {

const uint32_t kEnclListSize = 4616;
const uint32_t kEnclListHeader = 8;
const uint32_t kEnclInfoSize = 144;
const uint32_t kMaxEnclosures = 32;
const uint32_t kMaxEnclSlots = 64;
const uint32_t kEnclListExtEmpty = 40;
const uint32_t kEnclInfoExtHead = 30;

// The basic list into a kEnclListSize-byte record.
uint32_t GetEnclListFunc(uint32_t ctrlId, uint8_t* list);
// The extended list, copied into the packet's data within its dataSize.
uint32_t GetEnclListFuncExt(uint32_t ctrlId, QxLibCmdParam* packet);
// Command 1.5: the extended list when the first parameter byte is 1, else the basic list.
uint32_t GetEnclList(QxLibCmdParam* packet);

}  // namespace qxit
