// Chunked image upload (function 0x12) and the firmware and package versions of image 1.
#include "libs/quarrix_ir3/Ir3Upload.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "libs/quarrix_ir3/Ir3CtrlInfo.h"
#include "libs/quarrix_ir3/Ir3Debug.h"
#include "libs/quarrix_ir3/Ir3System.h"
#include "libs/quarrix_ir3/Ir3Transport.h"
#include "qxcore/QxUpload.h"

namespace qxir3 {

namespace {

// The version word of image 1 whose bytes sit at `at` (least significant first).
uint32_t imageVersion(uint32_t ctrlId, uint32_t headBytes, uint32_t at, const char* who, char* text, uint32_t size) {
    std::vector<uint8_t> head(headBytes, 0);
    uint32_t read = 0;
    uint32_t rval = UploadImage(ctrlId, kImageFirmware, head.data(), headBytes, 0, &read);
    if (rval != QX_SUCCESS) {
        QXDebugLog("%s: UploadImage failed, rval = 0x%x, bytesRead = %d", who, rval, read);
        return rval;
    }
    VersionText(rd32(head.data(), at), text, size);
    QXDebugLog("%s: FW Package Ver %s", who, text);
    return QX_SUCCESS;
}

static_assert(QX_SUCCESS == qxcore::kUploadSuccess && QX_IOC_STATUS_BASE == qxcore::kUploadIocStatusBase &&
                  QX_ERR_INCORRECT_DATA_SIZE == qxcore::kUploadTooSmall,
              "the upload answers the library's own statuses");

const qxcore::UploadLog kUploadLog = {
    [](uint32_t chunk) { QXDebugLog("UploadImage: fwUpload.ImageSize 0x%x\n", chunk); },
    [](uint32_t rval) { QXDebugLog("UploadImage: SendMpiIoctl failed retVal %x\n", rval); },
    [](uint32_t masked, uint32_t) { QXDebugLog("Upload failed, maskedIOCStatus = %04x (%s)\n", masked, ""); },
};

}  // namespace

uint32_t UploadImage(uint32_t ctrlId, uint8_t type, uint8_t* buffer, uint32_t size, uint32_t offset, uint32_t* actual) {
    if (GetCtrl(ctrlId) == nullptr) {
        QXDebugLog("UploadImage: pCtrl is Null, ctrlId %d\n", ctrlId);
        return QX_ERR_INVALID_CTRL;
    }
    QXDebugLog("\nUploading image...\n");
    return qxcore::UploadChunks(SendMpiIoctl, kUploadLog, ctrlId, type, buffer, size, offset, kUploadChunk, actual);
}

uint32_t GetFirmwareVersion(uint32_t ctrlId, char* text, uint32_t size) {
    return imageVersion(ctrlId, 512, 20, "GetFirmwareVersion", text, size);
}

uint32_t GetPackageVersion(uint32_t ctrlId, char* text, uint32_t size) {
    return imageVersion(ctrlId, 32, 28, "GetPackageVersion", text, size);
}

}  // namespace qxir3
