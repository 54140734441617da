// Option-ROM images of the IR3 library: the checks of an x86 BIOS, FCode or EFI BIOS file, the
// flash of one kind that carries the other kinds in flash over, the read-back of one kind from
// the option-ROM region and the option-ROM version words.
#pragma once

#include <cstdint>
#include <vector>

#include "firmware/QxLibCmd.h"

namespace qxir3 {

enum : uint32_t {
    QX_ERR_BIOS_SIGNATURE = 0x810C,
    QX_ERR_BIOS_CHECKSUM = 0x810D,
    QX_ERR_BIOS_IMAGE = 0x810E,
    QX_ERR_INVALID_ERASE_OPTION = 0x8148,
};

// PCIR code types.
enum : uint8_t { kRomX86 = 0, kRomFcode = 1, kRomEfi = 3, kRomCompanion = 0xFF };

// An option-ROM flash with nothing to download.
const uint32_t kRomNothingToDownload = 1;

// One image kind cut out of an option-ROM file, with the offset it had there.
struct RomPart {
    std::vector<uint8_t> bytes;
    uint32_t offset = 0;
};
struct RomParts {
    RomPart x86, efi, fcode, extra;
};

uint32_t GetDeviceFamily(uint16_t deviceId);
bool IsPciDeviceIdCompatible(uint16_t imageDeviceId, uint16_t ctrlDeviceId, uint8_t kind);
// 0, QX_ERR_BIOS_SIGNATURE, QX_ERR_BIOS_CHECKSUM or QX_ERR_BIOS_IMAGE; kind is the code type expected.
uint32_t verifyBiosFcodeImage(uint16_t ctrlDeviceId, const uint8_t* image, uint32_t length, uint8_t kind);
// Splits a file at its images' PCIR lengths; a later image of another code type starts the extra
// part, an image whose header or length lies outside the file ends the walk.
void GetCoreImage(const uint8_t* file, uint32_t length, RomParts* parts);
// The images of one kind (x86 and EFI with their companions) from the option-ROM region; *out
// stays empty when the region holds none.
uint32_t doBiosFcodeUpload(uint32_t ctrlId, std::vector<uint8_t>* out, uint8_t kind);
// Moves what lies behind the first image's PCIR length into *tail.
void SplitRomImageTail(std::vector<uint8_t>* image, std::vector<uint8_t>* tail);
// Controller device id, last-image bit and a zero byte sum.
void FixupRomImage(uint16_t ctrlDeviceId, uint8_t* image, uint32_t length, bool last);
void LogRomImageVersion(const char* label, const uint8_t* image, uint32_t length);
// Flash types 1 (x86 BIOS), 2 (FCode) and 3 (EFI BIOS) of library command 1.3; iocPage0 is the
// controller's 28-byte IOC page 0.
uint32_t doBiosFcodeDownload(QxLibCmdParam* packet, const uint8_t* iocPage0);

// versions: x86 at [0], FCode at [1], EFI at [2].
uint32_t GetAllBiosVersions(uint32_t ctrlId, uint32_t versions[3]);
uint32_t GetCtrlBiosVersions(uint32_t ctrlId, uint32_t* x86, uint32_t* efi, uint32_t* fcode);
// The version word of the first image of code type kind in a chain of images; 0 when none.
uint32_t GetRomImageVersion(uint8_t kind, const uint8_t* image, uint32_t length);

// Kept for the library's own use; no command reaches them.
uint32_t ClearCtrlFlash(uint32_t ctrlId, uint8_t eraseOption);
uint32_t doBiosDownload(uint32_t ctrlId, uint8_t imageType, const uint8_t* data, uint32_t size);

}  // namespace qxir3
