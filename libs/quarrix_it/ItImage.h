// Firmware images and packages of IT adapters: recognising, splitting and checking them against
// a controller, and the small text and compare helpers the flashing shares.
#pragma once

#include <cstdint>

#include "quarrix_it/QuarrixIt.h"

namespace qxit {

const uint32_t kSignedImageWord = 0xEB000042;
const uint32_t kPackageWord0 = 0x5ABC1234;
const uint32_t kPackageWord1 = 0x5ADE5678;
const uint32_t kCompCbb = 0x20424243;  // "CBB "
const uint32_t kCompApp = 0x20505041;  // "APP "
const uint32_t kCompHeaderSize = 256;
const uint8_t kExtImageNvdata = 3;
const uint8_t kExtImageDevices = 7;
// Packets a package may decode into.
const uint32_t kMaxPackageImages = 16;

// Splits a package into one flash packet per image (out holds kMaxPackageImages); *count the number.
uint32_t ImageDecode(const QxLibCmdParam* packet, QxLibCmdParam* out, uint32_t* count);

uint32_t Crc32Update(const uint8_t* data, uint32_t length, uint32_t crc);
uint32_t Crc32Compute(const uint8_t* data, uint32_t length);
// The component CRC at offset 56 against the one computed over the component's length.
bool IsImageCrcGood(const uint8_t* header, uint32_t available);

// Checks a controller firmware image against the controller; *isSigned 1 for a signed
// component image, 0 for a message-interface image.
uint32_t ValidateFirmwareImage(const uint8_t* image, uint32_t length, uint32_t ctrlId, uint8_t* isSigned);
// Finds an extended image of the wanted type (NVDATA: one matching the controller); *header the
// file offset of its 64-byte header, *size (optional) its size, bounded by the image.
uint32_t GetFirmwareExtendedImage(uint32_t ctrlId, const uint8_t* image, uint32_t length, uint32_t* header,
                                  uint32_t* size, uint8_t wanted, uint8_t isSigned);
bool DoesFwImageMatchController(const uint8_t* image, uint32_t length, uint32_t ctrlId, uint8_t isSigned);
bool DeviceIdCompare(uint16_t imageId, uint16_t ctrlId, uint8_t isSigned);

const char* GetIocStatusName(uint32_t code);
int CompareTag8(const uint8_t* data, const char* tag);
uint8_t HexDigitValue(char c);
// Decimal value of a NUL-terminated text; true only when every character was a decimal digit.
bool ConvertDec(const char* text, uint32_t* out);
int ComparePageData(const uint8_t* first, const uint8_t* second, uint32_t length);

}  // namespace qxit
