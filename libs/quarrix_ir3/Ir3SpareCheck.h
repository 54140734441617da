// Hot-spare eligibility of an unconfigured drive behind an IR3 adapter.
#pragma once

#include <cstdint>

namespace qxir3 {

// True when the drive whose 512-byte record is being built (device id, coerced size, media type
// and block size already in it) may become a hot spare: a mirrored volume of the controller takes
// it, the controller's spare and drive limits leave room, and the drive holds no boot partition.
// deviceInfo is the device-info word of the drive's SAS device page 0.
bool IsSpareAllowed(uint32_t ctrlId, const uint8_t* record, uint32_t deviceInfo);

}  // namespace qxir3
