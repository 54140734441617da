// Devices of the simulated topology answering pass-through: ATA commands of SATA drives (over
// SATA pass-through and over SCSI ATA PASS-THROUGH), NVMe admin commands, SMP functions of
// expanders, the SCSI commands beyond identification (MODE SENSE, VPD 0x89, WRITE BUFFER) and
// the fault sense a device can be given.
//
// Microcode: a device stages what WRITE BUFFER or DOWNLOAD MICROCODE sends, in order, and takes
// the image's revision on activation. An image is "SIMDRVFW", four revision characters and the
// image's total length (u32, little-endian) followed by its body; anything else is refused.
#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

#include "platform/iocsim/Ioc.h"

namespace iocsim {

using json = nlohmann::json;

// A SCSI IO request these devices answer; false leaves it to the identification answers.
bool deviceScsiIo(json& adapter, const Exchange& x, bool* changed, uint16_t* status);
// SATA pass-through (function 0x1C), SMP pass-through (0x1A), NVMe encapsulated (0x33).
uint16_t sataPassthru(json& adapter, const Exchange& x, bool* changed);
uint16_t smpPassthru(const json& adapter, const Exchange& x);
uint16_t nvmeEncapsulated(json& adapter, const Exchange& x);

}  // namespace iocsim
