// Firmware flashing of an IT adapter (command 1.3) and image upload (command 1.44).
#pragma once

#include <cstdint>

#include "quarrix_it/QuarrixIt.h"

namespace qxit {

enum : uint8_t { kDownloadFirmware = 1, kDownloadOptionRom = 2, kDownloadCpld = 0x15 };
const uint32_t kDownloadChunk = 16384;
const uint32_t kLogInfoPowerCycle = 0x30010412;
// Largest image read back whole (firmware for the version and NVDATA look-ups).
const uint32_t kMaxUploadImage = 16u << 20;

uint32_t DecideFlashCommand(QxLibCmdParam* packet);
uint32_t FlashCtrlFirmware(QxLibCmdParam* packet);
// The downgrade road: manufacturing pages saved, persistent region erased, image written,
// adapter reset, pages restored.
uint32_t DownloadFirmware(uint32_t ctrlId, const uint8_t* image, uint32_t length);
uint32_t doFwDownload(uint32_t ctrlId, uint8_t imageType, const uint8_t* image, uint32_t length, uint32_t start);
uint32_t UploadCtrlImage(QxLibCmdParam* packet);

}  // namespace qxit
