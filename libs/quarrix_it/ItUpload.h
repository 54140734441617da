// Image upload from the adapter's flash, and the versions read from its headers.
#pragma once

#include <cstdint>

#include "qxcore/QxUpload.h"

namespace qxit {

enum : uint8_t { kImageFirmware = 1, kImageOptionRom = 2, kImageFlash = 10 };

// Reads size bytes of an image from offset on, in chunks; size 0 asks only the stored size.
// *actual receives the image's full size.
uint32_t UploadImage(uint32_t ctrlId, uint8_t type, uint8_t* buffer, uint32_t size, uint32_t offset, uint32_t* actual);
// The firmware version as "%.2d.%.2d.%.2d.%.2d" into text (at least 32 bytes).
uint32_t GetFirmwareVersion(uint32_t ctrlId, char* text);
// The package version of the flash header into text (at least 12 bytes).
uint32_t GetPackageVersion(uint32_t ctrlId, char* text, uint32_t size);
// The x86, EFI and FCODE versions found in the option-ROM region (0 for a kind not found).
uint32_t GetBiosVersions(uint32_t ctrlId, uint32_t versions[3]);
// A version word as "%.2d.%.2d.%.2d.%.2d", most significant byte first.
inline void FormatVersion(uint32_t word, char* text, uint32_t size) { qxcore::VersionText(word, text, size); }

}  // namespace qxit
