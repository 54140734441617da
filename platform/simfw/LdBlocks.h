// The small sector image behind a logical drive's READ(10): blank, an MBR, or a protective MBR
// with a GPT (with or without an EFI system partition, or only a reserved partition).
#pragma once

#include <cstdint>

#include "platform/simhost/SimHost.h"

namespace simfw {

// Fills one 512-byte block at lba from the LD's "image" member ("blank" when absent).
void ldSector(const simhost::json& ld, uint64_t ldBlocks, uint32_t lba, uint8_t* out);

// Serves a READ(10) CDB into data (length bytes); a SCSI status (0 good, 2 check condition)
// with the fixed-format sense key in *senseKey.
uint8_t ldRead10(const simhost::json& ld, uint64_t ldBlocks, const uint8_t* cdb, uint8_t* data, uint32_t length,
                 uint8_t* senseKey);

}  // namespace simfw
