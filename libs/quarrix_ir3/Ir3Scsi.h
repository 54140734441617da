// SCSI and SATA commands to the devices behind an IR3 adapter: the SCSI IO request to a target,
// the RAID SCSI pass-through to a drive hidden in a volume, the SATA pass-through; and the
// pass-through library commands over them.
#pragma once

#include <cstdint>

#include "firmware/QxLibCmd.h"

namespace qxir3 {

const uint32_t kScsiFrameSize = 96;
const uint32_t kMaxCdbLength = 16;
const uint32_t kScsiBlockHead = 64;
const uint32_t kStpBlockHead = 40;
const uint32_t kMaxStatusLength = 28;
const uint32_t QX_ERR_INVALID_DIRECTION = 0x8104;

// Sends the SCSI request block (head of 64 bytes, then the data) to the device handle, with
// sense decoding and the bounded retries; hidden sends it through the RAID pass-through. room is
// the bytes the block may use, data included.
uint32_t FireScsiCmd(uint32_t ctrlId, uint16_t devHandle, bool hidden, uint8_t* block, uint32_t room);
// Sends a CDB that reads `length` bytes into data (zeroed first), with the timeout in seconds; a
// read that fails or comes back short of its answer is asked once more, but for the device's own
// SCSI status.
const uint16_t kScsiReadTimeout = 10;
uint32_t ScsiRead(uint32_t ctrlId, uint16_t devHandle, bool hidden, const uint8_t* cdb, uint8_t cdbLength,
                  uint8_t* data, uint32_t length, uint16_t timeout = kScsiReadTimeout);
// INQUIRY: page 0 asks for the standard data, 0x84 for the list of vital product data pages.
uint32_t FireSCSIInquiry(uint32_t ctrlId, uint16_t devHandle, bool hidden, uint8_t page, uint8_t length, uint8_t* data);
// READ CAPACITY (10), and (16) when the 32-bit last block is all ones: the last block address.
uint32_t FireReadCapacity(uint32_t ctrlId, uint16_t devHandle, bool hidden, uint64_t* lastLba, uint32_t* blockLength);

// Handlers of QX_SCSI_PASSTHRU and QX_STP_PASSTHRU.
uint32_t SendSCSIPassthru(QxLibCmdParam* packet);
uint32_t SendSTPPassthru(QxLibCmdParam* packet);

}  // namespace qxir3
