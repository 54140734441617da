// Microcode downloads to simulated drives and enclosures: what a device does with WRITE BUFFER
// and ATA DOWNLOAD MICROCODE, under the download session the controller's firmware keeps.
#pragma once

#include <cstdint>

#include "platform/simfw/DriveIo.h"

namespace simfw {

// WRITE BUFFER modes 0x05, 0x07, 0x0E and 0x0F to a SCSI drive or an enclosure.
uint32_t writeBuffer(simhost::SimHost& host, json& ctrl, json& device, DeviceIo& io);
// ATA PASS-THROUGH (12) carrying DOWNLOAD MICROCODE (subcommands 3 and 7) to a SATA drive.
uint32_t ataDownloadMicrocode(simhost::SimHost& host, json& ctrl, json& drive, DeviceIo& io);

}  // namespace simfw
