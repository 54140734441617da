// Flash image upload of the IR3 library and the version texts read from the firmware image.
#pragma once

#include <cstdint>

namespace qxir3 {

const uint32_t kUploadChunk = 16384;
const uint8_t kImageFirmware = 1;
const uint8_t kImageFlash = 10;

// Uploads size bytes of an image from offset into buffer in chunks; size 0 asks only for the
// image's size (in *actual).
uint32_t UploadImage(uint32_t ctrlId, uint8_t type, uint8_t* buffer, uint32_t size, uint32_t offset, uint32_t* actual);
// "%.2d.%.2d.%.2d.%.2d" of the firmware image's version (bytes 20-23) or package version (28-31).
uint32_t GetFirmwareVersion(uint32_t ctrlId, char* text, uint32_t size);
uint32_t GetPackageVersion(uint32_t ctrlId, char* text, uint32_t size);

}  // namespace qxir3
