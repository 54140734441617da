// A drive's locate indication, switched through its enclosure's processor (slot identify bit).
#pragma once

#include <cstdint>

#include "quarrix_it/QuarrixIt.h"

namespace qxit {

const uint32_t kSlotIdentify = 0x20000;
const uint32_t kErrNotInEnclosure = 0x8107;
const uint32_t kErrDeviceNotFound = 0x820C;

// The 32-byte enclosure processor request; on success the reply's slot status is copied back.
uint32_t FireSEPRequest(uint32_t ctrlId, uint8_t* request32);
uint32_t LocatePD(uint32_t ctrlId, uint16_t deviceId, uint8_t stopLocate);
// Commands 2.8 and 2.9.
uint32_t StartLocatePD(QxLibCmdParam* packet);
uint32_t StopLocatePD(QxLibCmdParam* packet);

}  // namespace qxit
