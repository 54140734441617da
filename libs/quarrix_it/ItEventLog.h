// The firmware event log commands: event records from a sequence number on (7.1) and clearing
// the log (7.2).
#pragma once

#include <cstdint>

#include "quarrix_it/QuarrixIt.h"

namespace qxit {

// The answer of 7.1: a record count, a reserved word, then the records.
const uint32_t kEventDetailsHeader = 8;
const uint32_t kEventDetailsMinimum = kEventDetailsHeader + 256;

uint32_t GetEventDetailsFunc(uint32_t ctrlId, uint32_t firstSeq, uint32_t dataSize, uint32_t classLocale, uint8_t* out);
uint32_t ClearLogPage0(uint32_t ctrlId);

// Commands 7.1 and 7.2.
uint32_t GetEventDetails(QxLibCmdParam* packet);
uint32_t ClearEventLog(QxLibCmdParam* packet);

}  // namespace qxit
