// Controller firmware flashing of the IR3 library: image checks, the chunked download, the
// downgrade sequence around the manufacturing pages, the toolbox clean and the image upload.
#pragma once

#include <cstdint>

#include "firmware/QxLibCmd.h"

namespace qxir3 {

const uint32_t kDownloadChunk = 16384;
const uint8_t kDownloadFirmware = 1;
const uint8_t kDownloadOptionRom = 2;
const uint8_t kExtNvdata = 3;
const uint8_t kExtDeviceList = 7;
const uint32_t kCleanPersistent = 0x04000000;
const uint32_t kCleanFlash = 0x20000000;

enum : uint32_t {
    QX_ERR_IMAGE_CHECKSUM = 0x8109,
    QX_ERR_IMAGE_PRODUCT_ID = 0x810A,
    QX_ERR_IMAGE_NVDATA = 0x810B,
    QX_ERR_DOWNGRADE_NOT_POSSIBLE = 0x8113,
    QX_ERR_DIAG_BUFFER_OP = 0x8120,
    QX_ERR_DIAG_BUFFER_SIZE = 0x8121,
    QX_ERR_IMAGE_NOT_PRESENT = 0x8128,
    QX_ERR_TOOLBOX_CLEAN = 0x8146,
};

// Library commands 1.3 (flash types 0 to 3), 1.44 and 1.26.
uint32_t FlashCtrlFirmware(QxLibCmdParam* packet);
uint32_t UploadCtrlImage(QxLibCmdParam* packet);
uint32_t ResetController(QxLibCmdParam* packet);
// Diagnostic-buffer commands 1.27 to 1.31: checked, then refused by the platform.
uint32_t SendReceiveDiagBufferQueryFunc(QxLibCmdParam* packet);
uint32_t DiagBufferRegister(QxLibCmdParam* packet);
uint32_t DiagBufferRead(QxLibCmdParam* packet);
uint32_t DiagBufferOp(QxLibCmdParam* packet);

uint32_t doFwDownload(uint32_t ctrlId, uint8_t imageType, const uint8_t* data, int64_t size, uint32_t offset);
uint32_t DownloadFirmware(uint32_t ctrlId, const uint8_t* image, uint32_t size);
uint32_t UseToolBoxToClean(uint32_t ctrlId, uint32_t flags);
// Finds an extended image of extType in a firmware image of length bytes: *extHeader its offset,
// *extSize its ImageSize (bounded by the image).
uint32_t GetFirmwareExtendedImage(uint32_t ctrlId, const uint8_t* image, uint32_t length, uint32_t* extHeader,
                                  uint32_t* extSize, uint8_t extType);
const char* GetIOCStatusText(uint32_t status);
// One request with the data it carries to the controller, and its 256-byte sense buffer.
uint32_t SendFlashRequest(uint32_t ctrlId, uint8_t* frame, uint32_t frameSize, uint8_t* reply, uint32_t replySize,
                          const uint8_t* out, uint32_t outSize);

}  // namespace qxir3
