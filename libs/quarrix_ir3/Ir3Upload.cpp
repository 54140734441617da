// Chunked image upload (function 0x12) and the firmware and package versions of image 1.
#include "libs/quarrix_ir3/Ir3Upload.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "libs/quarrix_ir3/Ir3CtrlInfo.h"
#include "libs/quarrix_ir3/Ir3Debug.h"
#include "libs/quarrix_ir3/Ir3System.h"
#include "libs/quarrix_ir3/Ir3Transport.h"

namespace qxir3 {

namespace {

const uint8_t kFunctionFwUpload = 0x12;
const uint32_t kUploadReply = 24;
const uint32_t kUploadFrame = 48;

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

}  // namespace

uint32_t UploadImage(uint32_t ctrlId, uint8_t type, uint8_t* buffer, uint32_t size, uint32_t offset, uint32_t* actual) {
    if (GetCtrl(ctrlId) == nullptr) {
        QXDebugLog("UploadImage: pCtrl is Null, ctrlId %d\n", ctrlId);
        return QX_ERR_INVALID_CTRL;
    }
    QXDebugLog("\nUploading image...\n");
    uint32_t remaining = size;
    uint32_t position = 0;
    do {
        uint32_t chunk = remaining < kUploadChunk ? remaining : kUploadChunk;
        QXDebugLog("UploadImage: fwUpload.ImageSize 0x%x\n", chunk);
        uint8_t frame[kUploadFrame] = {0};
        frame[0] = type;
        frame[3] = kFunctionFwUpload;
        wr32(frame, 24, offset);
        wr32(frame, 28, chunk);
        uint8_t reply[kUploadReply] = {0};
        std::vector<uint8_t> sense(256, 0);
        QX_MPI_IOCTL_S io;
        std::memset(&io, 0, sizeof(io));
        io.ctrlId = ctrlId;
        io.pMessageFrame = frame;
        io.messageFrameSize = sizeof(frame);
        io.pReplyFrame = reply;
        io.replyFrameSize = sizeof(reply);
        io.pDataRead = chunk != 0 ? buffer + position : nullptr;
        io.dataReadSize = chunk;
        io.pSenseData = sense.data();
        io.senseDataSize = static_cast<uint32_t>(sense.size());
        uint32_t rval = SendMpiIoctl(&io);
        if (rval != QX_SUCCESS) {
            QXDebugLog("UploadImage: SendMpiIoctl failed retVal %x\n", rval);
            return rval;
        }
        uint32_t masked = rd16(reply, 14) & 0x7FFF;
        uint32_t stored = rd32(reply, 20);
        if (masked != 0) {
            QXDebugLog("Upload failed, maskedIOCStatus = %04x (%s)\n", masked, "");
            if (stored > size) {
                if (actual != nullptr) *actual = stored;
                return QX_ERR_INCORRECT_DATA_SIZE;
            }
            return QX_IOC_STATUS_BASE + masked;
        }
        if (actual != nullptr) *actual = stored;
        position += chunk;
        offset += chunk;
        remaining -= chunk;
    } while (remaining != 0);
    return QX_SUCCESS;
}

uint32_t GetFirmwareVersion(uint32_t ctrlId, char* text, uint32_t size) {
    return imageVersion(ctrlId, 512, 20, "GetFirmwareVersion", text, size);
}

uint32_t GetPackageVersion(uint32_t ctrlId, char* text, uint32_t size) {
    return imageVersion(ctrlId, 32, 28, "GetPackageVersion", text, size);
}

}  // namespace qxir3
