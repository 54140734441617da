// Pass-through to devices behind an adapter: SCSI IO, SATA, SMP and NVMe encapsulated requests
// built from the caller's header blocks, with sense handling and busy retries.
#pragma once

#include <cstdint>

#include "quarrix_it/QuarrixIt.h"

namespace qxit {

// Header sizes of the four blocks (the data follows each).
const uint32_t kScsiHeader = 64;
const uint32_t kStpHeader = 40;
const uint32_t kSmpHeader = 24;
const uint32_t kNvmeHeader = 228;
const uint32_t kMaxCdb = 16;
// Reply bytes from the status FIS to the end of the 48-byte SATA reply.
const uint32_t kMaxStpResponse = 28;
const uint32_t kNvmeMaxCmdLength = 128;
const uint32_t kNvmeMaxErrRspLength = 32;

const uint32_t kErrInvalidDirection = 0x8104;
const uint32_t kErrDeviceGone = 0x820C;
const uint32_t kErrScsiBusy = 0x404C;
const uint32_t kErrSmpOverrun = 0x4091;
// The IOC status of a transfer that moved less than it asked.
const uint16_t kIocUnderrun = 0x45;

// Workers: the header's first field holds the target id; room is the bytes of the block the
// caller owns (header and data), against which the header's own lengths are checked.
uint32_t FireScsiCmd(uint32_t ctrlId, uint8_t* block, uint32_t room);
uint32_t FireSATACmd(uint32_t ctrlId, uint8_t* block, uint32_t room);
uint32_t FireSMPCmd(uint32_t ctrlId, uint8_t* block, uint32_t room, bool portSelection);
uint32_t FireNVMECmd(uint32_t ctrlId, uint8_t* block, uint32_t room);

// Commands 6.0, 6.2, 6.4, 6.1 and 6.5.
uint32_t SendSCSIPassthru(QxLibCmdParam* packet);
uint32_t SendSTPPassthru(QxLibCmdParam* packet);
uint32_t SendNVMEEncapPassthru(QxLibCmdParam* packet);
uint32_t SendSMPPassthru(QxLibCmdParam* packet, bool portSelection);
uint32_t SendSMPPassthruNoPort(QxLibCmdParam* packet);
uint32_t SendSMPPassthruPort(QxLibCmdParam* packet);

}  // namespace qxit
