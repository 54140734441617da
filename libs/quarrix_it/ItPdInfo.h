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
// MODE SENSE page 0x19 subpage 1 of a SAS device (interface 2), INQUIRY VPD page 0x89 of any
// other, into buffer (length bytes, cleared first; they stay zero when the command fails).
uint32_t FireSCSIModesense(uint32_t ctrlId, uint16_t targetId, uint32_t length, uint8_t* buffer, uint8_t interface);
// The device speed code (1-4: 1.5 to 12 Gb/s; 0 unknown) of a SAS or SATA device whose drive
// information record r holds its interface, paths and SAS addresses.
uint8_t GetDeviceSpeed(uint32_t ctrlId, uint16_t targetId, uint16_t deviceId, const uint8_t* r);
// Logical unit numbers into luns (room for kMaxLuns); *count is bounded by it.
uint32_t GetLunInfo(uint32_t ctrlId, uint16_t targetId, uint32_t* count, uint8_t* luns);

}  // namespace qxit
