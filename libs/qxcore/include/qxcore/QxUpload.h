// The chunked image upload both libraries run, and the version text of an image's version word.
#pragma once

#include <cstdint>

#include "qxcore/QxTransport.h"

namespace qxcore {

// Statuses the upload answers besides the sender's own; each library's codes are the same.
const uint32_t kUploadSuccess = 0x0000;
const uint32_t kUploadIocStatusBase = 0x4000;
const uint32_t kUploadTooSmall = 0x800C;

// The library's log lines of an upload.
struct UploadLog {
    void (*chunk)(uint32_t size);
    void (*sendFailed)(uint32_t rval);
    void (*refused)(uint32_t maskedStatus, uint32_t actualSize);
};

// Reads size bytes of image `type` from offset on into buffer, chunk bytes per request (function
// 0x12); size 0 asks only the stored size. *actual (when given) gets the image's size from the
// last reply. A refused request answers kUploadTooSmall when the image is larger than size,
// else kUploadIocStatusBase + its masked IOC status.
uint32_t UploadChunks(MpiSender send, const UploadLog& log, uint32_t ctrlId, uint8_t type, uint8_t* buffer,
                      uint32_t size, uint32_t offset, uint32_t chunk, uint32_t* actual);

// "%.2d.%.2d.%.2d.%.2d" of a version word, most significant byte first.
void VersionText(uint32_t word, char* text, uint32_t size);

}  // namespace qxcore
