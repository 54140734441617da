// Option-ROM images of IT adapters: checks and fix-ups of one image, the split of a region into
// its x86, EFI and FCODE images, and the flash of one kind that keeps the other kinds.
#pragma once

#include <cstdint>
#include <vector>

#include "quarrix_it/QuarrixIt.h"

namespace qxit {

enum : uint8_t { kCodeX86 = 0, kCodeFcode = 1, kCodeEfi = 3, kCodeRegion = 6, kCodeLeftAlone = 0xFF };

uint32_t BiosDeviceFamily(uint16_t deviceId);
bool IsBiosDeviceCompatible(uint16_t imageId, uint16_t ctrlId, uint8_t codeType);
uint32_t verifyBiosFcodeImage(uint16_t ctrlDeviceId, const uint8_t* image, uint32_t length, uint8_t codeType,
                              bool skipType);
// Sets the device id and the last-image bit, and the checksum byte; always 1.
int fixupBiosFcodeImage(uint16_t ctrlDeviceId, uint8_t* image, uint32_t length, bool isLast);
// The length when a what-string was found, else 0.
uint32_t printWhatString(const char* label, const uint8_t* image, uint32_t length);

struct CoreImages {
    std::vector<uint8_t> x86, efi, fcode, extra;
};
// Splits a region at its images' PCIR lengths; an image of another code type starts the remainder.
int GetCoreImage(const uint8_t* region, uint32_t length, CoreImages* out);
// Cuts image after its first option-ROM image; the rest goes to remainder. 1.
int SplitFirstRomImage(std::vector<uint8_t>* image, std::vector<uint8_t>* remainder);

// The adapter's current images of one code type from its option-ROM region.
uint32_t doBiosFcodeUpload(uint32_t ctrlId, uint8_t codeType, std::vector<uint8_t>* out);
// Writes one BIOS packet (flash type 1, 2, 3 or 6) into the option-ROM region.
uint32_t doBiosFcodeDownload(const QxLibCmdParam* packet, uint16_t ctrlDeviceId, bool isSigned);

}  // namespace qxit
