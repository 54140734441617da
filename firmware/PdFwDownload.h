// Drive and enclosure microcode download: the prepare record, the parallel status reply and the
// SCSI and ATA command codes of the transfer.
#pragma once

#include <cstddef>
#include <cstdint>

// The prepare command's data: what follows it and, for a parallel update, the drives it names.
struct VX_PD_FW_DOWNLOAD_PARAMS {
    uint8_t downloadCmdCount;  // download commands that follow the prepare
    uint8_t reserved;
    uint8_t pad[2];
    uint32_t imageSize;             // bytes; mode 5 rounds it up to 512
    uint8_t pdFwDownloadMap[1024];  // bit (id % 8) of byte (id / 8): the drives of a parallel update
};
static_assert(sizeof(VX_PD_FW_DOWNLOAD_PARAMS) == 1032, "prepare record is 1032 bytes");
static_assert(offsetof(VX_PD_FW_DOWNLOAD_PARAMS, imageSize) == 4, "image size at 4");
static_assert(offsetof(VX_PD_FW_DOWNLOAD_PARAMS, pdFwDownloadMap) == 8, "map at 8");

// Device ids a parallel update's map can name.
const uint32_t kPdFwDownloadMapIds = 8 * 1024;

// The status reply of a parallel update; only device ids 0 to 255 are reported.
struct VX_PD_FW_DOWNLOAD_STATUS {
    uint8_t inProgressMap[32];    // bit (id % 8) of byte (id / 8): the device takes part
    uint8_t downloadStatus[256];  // per device id: 0 success, else a firmware status
    uint8_t reserved[16640];
};
static_assert(sizeof(VX_PD_FW_DOWNLOAD_STATUS) == 16928, "status reply is 16928 bytes");
static_assert(offsetof(VX_PD_FW_DOWNLOAD_STATUS, downloadStatus) == 32, "statuses at 32");

// SCSI WRITE BUFFER (10) and its microcode modes.
const uint8_t kScsiWriteBuffer = 0x3B;
const uint8_t kWbModeDownloadSave = 0x05;
const uint8_t kWbModeOffsetsSave = 0x07;
const uint8_t kWbModeOffsetsDefer = 0x0E;
const uint8_t kWbModeActivate = 0x0F;

// ATA PASS-THROUGH (12) carrying DOWNLOAD MICROCODE, and its subcommands.
const uint8_t kAtaPassThrough12 = 0xA1;
const uint8_t kAtaDownloadMicrocode = 0x92;
const uint8_t kAtaMicrocodeOffsets = 0x03;
const uint8_t kAtaMicrocodeSave = 0x07;
