// The 512-byte drive information record of a cached device, completed from its pages and from
// SCSI commands sent to the device.
#pragma once

#include <cstdint>

#include "quarrix_it/QuarrixIt.h"

namespace qxit {

const uint32_t kPdInfoSize = 512;
// The largest number of logical units taken from a REPORT LUNS answer.
const uint32_t kMaxLuns = 255;

uint32_t GetPDInfoFunc(uint32_t ctrlId, uint16_t deviceId, uint8_t* record512);
// Command 2.0.
uint32_t GetPDInfo(QxLibCmdParam* packet);
// Command 2.20.
uint32_t GetPDAllowedOperation(QxLibCmdParam* packet);

uint32_t FireSCSIInquiry(uint32_t ctrlId, uint16_t targetId, uint32_t length, uint8_t* buffer, uint8_t pageCode);
uint32_t FireReadCapacity(uint32_t ctrlId, uint16_t targetId, uint64_t* size, uint16_t* blockLength, uint8_t* exponent,
                          uint8_t lun);
// Logical unit numbers into luns (room for kMaxLuns); *count is bounded by it.
uint32_t GetLunInfo(uint32_t ctrlId, uint16_t targetId, uint32_t* count, uint8_t* luns);

}  // namespace qxit
