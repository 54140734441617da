// The controller's preparation for a drive firmware download (DCMD 0x01130200): device-missing
// delays that survive the drive's restart, and device firmware update mode for a volume member.
#pragma once

#include <cstdint>

#include "firmware/QxLibCmd.h"

namespace qxir3 {

const uint8_t kActionDeviceFwUpdateMode = 0x15;

// Writes SAS IO unit page 1 (as read, length bytes) with zero device-missing delays made 60 and 25.
uint32_t SetIOUnitPage1(uint32_t ctrlId, uint8_t* page1, uint32_t length);
// The DCMD: mailbox word 0 the device id; data byte 1 the activation timeout (10 when 0).
uint32_t PrepareForPDFirmwareDownload(uint32_t ctrlId, const QX_DCMD_INPUT_S* input);

}  // namespace qxir3
