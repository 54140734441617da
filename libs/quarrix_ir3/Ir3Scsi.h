// SCSI commands to the devices behind an IR3 adapter: the SCSI IO request to a target, or the RAID
// SCSI pass-through to a drive hidden in a volume.
#pragma once

#include <cstdint>

namespace qxir3 {

const uint32_t kScsiFrameSize = 96;
const uint32_t kMaxCdbLength = 16;

// Sends a CDB that reads `length` bytes into data (zeroed first); hidden sends it through the RAID
// pass-through. 0, a transport status, or 0x4000 + the IOC status.
uint32_t ScsiRead(uint32_t ctrlId, uint16_t devHandle, bool hidden, const uint8_t* cdb, uint8_t cdbLength,
                  uint8_t* data, uint32_t length);
// INQUIRY: page 0 asks for the standard data, 0x84 for the list of vital product data pages.
uint32_t FireSCSIInquiry(uint32_t ctrlId, uint16_t devHandle, bool hidden, uint8_t page, uint8_t length, uint8_t* data);
// READ CAPACITY (10), and (16) when the 32-bit last block is all ones: the last block address.
uint32_t FireReadCapacity(uint32_t ctrlId, uint16_t devHandle, bool hidden, uint64_t* lastLba, uint32_t* blockLength);

}  // namespace qxir3
