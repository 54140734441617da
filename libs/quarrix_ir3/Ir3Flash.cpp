// Firmware download (function 0x09) in chunks, the image checks before a flash, the downgrade
// sequence, the toolbox clean (function 0x17) and the image upload command.
#include "libs/quarrix_ir3/Ir3Flash.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "libs/quarrix_ir3/Ir3Debug.h"
#include "libs/quarrix_ir3/Ir3ManPages.h"
#include "libs/quarrix_ir3/Ir3OptionRom.h"
#include "libs/quarrix_ir3/Ir3Pages.h"
#include "libs/quarrix_ir3/Ir3Status.h"
#include "libs/quarrix_ir3/Ir3System.h"
#include "libs/quarrix_ir3/Ir3Transport.h"
#include "libs/quarrix_ir3/Ir3Upload.h"
#include "qxcore/QxIocStatus.h"

namespace qxir3 {

namespace {

const uint8_t kFunctionFwDownload = 0x09;
const uint8_t kFunctionToolbox = 0x17;
const uint32_t kDownloadReply = 20;
const uint32_t kRequestSize = 48;
const uint32_t kSenseSize = 256;
const uint32_t kIocPage0Size = 28;
const uint32_t kHeaderRead = 512;
// The header fields read here end with the version name at 104.
const uint32_t kMinImage = 128;
const uint32_t kVersionName = 104;
const uint32_t kExtHeader = 64;
const uint32_t kNvdataSignature = 0x566F726E;
const uint16_t kIocInvalidField = 0x07;

struct FreeDeleter {
    void operator()(uint8_t* p) const { std::free(p); }
};
using Heap = std::unique_ptr<uint8_t, FreeDeleter>;

Heap zeroedHeap(uint32_t size) { return Heap(static_cast<uint8_t*>(std::calloc(1, size))); }

uint32_t readIocPage0(uint32_t ctrlId, Heap* page) {
    uint8_t* raw = page->release();
    uint32_t rval = ReadPage(ctrlId, kPageIoc, 0, 0, 0, &raw, kIocPage0Size, nullptr, kIocPage0Size);
    page->reset(raw);
    return rval;
}

uint32_t sendRequest(uint32_t ctrlId, uint8_t* frame, uint32_t frameSize, uint8_t* reply, uint32_t replySize,
                     const uint8_t* out, uint32_t outSize, uint8_t* in, uint32_t inSize) {
    std::vector<uint8_t> sense(kSenseSize, 0);
    QX_MPI_IOCTL_S io;
    std::memset(&io, 0, sizeof(io));
    io.ctrlId = ctrlId;
    io.pMessageFrame = frame;
    io.messageFrameSize = frameSize;
    io.pReplyFrame = reply;
    io.replyFrameSize = replySize;
    io.pDataWrite = const_cast<uint8_t*>(out);
    io.dataWriteSize = outSize;
    io.pDataRead = in;
    io.dataReadSize = inSize;
    io.pSenseData = sense.data();
    io.senseDataSize = kSenseSize;
    return SendMpiIoctl(&io);
}

uint32_t wordSum(const uint8_t* data, uint32_t words) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < words; ++i) sum += rd32(data, 4 * i);
    return sum;
}

// The version name of a header, bounded by what is there.
std::string versionName(const uint8_t* image, uint32_t length) {
    if (length <= kVersionName) return std::string();
    uint32_t room = length - kVersionName < 24 ? length - kVersionName : 24;
    return std::string(reinterpret_cast<const char*>(image + kVersionName),
                       strnlen(reinterpret_cast<const char*>(image + kVersionName), room));
}

bool deviceListMatches(const uint8_t* image, uint32_t length, uint32_t header, uint16_t deviceId, uint8_t revision) {
    const uint32_t body = header + kExtHeader;
    if (body + 3 > length) return false;
    const uint8_t count = image[body + 2];
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t entry = body + 8 + 16 * i;
        if (entry + 16 > length) break;
        const uint16_t id = rd16(image, entry);
        const uint16_t mask = rd16(image, entry + 4);
        const uint8_t low = image[entry + 8], high = image[entry + 9];
        if (id == static_cast<uint16_t>(deviceId & ~mask) && low <= revision && revision <= high) return true;
    }
    return false;
}

// The product-identification block of an NVDATA image; false when it lies outside the image.
bool nvdataIdentity(const uint8_t* image, uint32_t length, uint32_t header, uint32_t* signature, uint16_t* vendor,
                    uint16_t* device, uint8_t* revision) {
    const uint64_t body = header + kExtHeader;
    if (body + 30 > length) return false;
    *signature = rd32(image, static_cast<uint32_t>(body));
    const uint64_t block = body + 4ull * rd16(image, static_cast<uint32_t>(body + 28));
    if (block + 49 > length) return false;
    *vendor = rd16(image, static_cast<uint32_t>(block + 40));
    *device = rd16(image, static_cast<uint32_t>(block + 42));
    *revision = image[block + 48];
    return true;
}

// Walks the extended headers; each next offset must lie beyond the one before, so a chain that
// points back ends the walk.
template <typename Visit>
uint32_t walkExtended(const uint8_t* image, uint32_t length, Visit visit) {
    uint32_t offset = rd32(image, 48);
    uint32_t previous = 0;
    while (offset != 0 && length >= kExtHeader && offset <= length - kExtHeader && offset > previous) {
        uint32_t rval = visit(offset);
        if (rval != QX_SUCCESS) return rval;
        previous = offset;
        offset = rd32(image, offset + 12);
    }
    return QX_SUCCESS;
}

uint32_t checkExtendedImages(const uint8_t* image, uint32_t length, const uint8_t* iocPage0) {
    const uint16_t deviceId = rd16(iocPage0, 14);
    const uint8_t revision = iocPage0[16];
    return walkExtended(image, length, [&](uint32_t header) -> uint32_t {
        const uint8_t type = image[header];
        if (type == kExtDeviceList) {
            if (!deviceListMatches(image, length, header, deviceId, revision)) {
                QXDebugLog("FlashCtrlFirmware: Image's Supported Device List appears to be wrong!\n");
                return QX_ERR_IMAGE_NVDATA;
            }
        } else if (type == kExtNvdata) {
            QXDebugLog("Jcomment nvdata\n");
            QXDebugLog("Jcomment nvdata\n");
            uint32_t signature = 0;
            uint16_t vendor = 0, device = 0;
            uint8_t rev = 0;
            bool inside = nvdataIdentity(image, length, header, &signature, &vendor, &device, &rev);
            if (signature != kNvdataSignature) {
                QXDebugLog("FlashCtrlFirmware: invalid nvdata signature = %x\n", signature);
                return QX_ERR_IMAGE_NVDATA;
            }
            if (!inside || device != deviceId) {
                QXDebugLog(
                    "FlashCtrlFirmware: Device ID in NVDATA from FW image in file does not matches this Controller\n");
                QXDebugLog("FlashCtrlFirmware: Device Id = %x Controller = %x\n", device, deviceId);
                return QX_ERR_IMAGE_NVDATA;
            }
        }
        return QX_SUCCESS;
    });
}

uint32_t flashControllerFirmware(QxLibCmdParam* packet, const uint8_t* iocPage0) {
    const uint32_t ctrlId = packet->ctrlId;
    const uint8_t* image = static_cast<const uint8_t*>(packetData(packet));
    const uint32_t length = packet->dataSize;
    if (image == nullptr || length < kMinImage || wordSum(image, length / 4) != 0) {
        QXDebugLog("FlashCtrlFirmware: Image's checksum is invalid!\n");
        return QX_ERR_IMAGE_CHECKSUM;
    }
    Heap flash = zeroedHeap(kHeaderRead);
    if (!flash) {
        QXDebugLog("FlashCtrlFirmware: Memory alloc failed\n");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    uint32_t read = 0;
    uint32_t rval = UploadImage(ctrlId, kImageFirmware, flash.get(), kHeaderRead, 0, &read);
    if (rval != QX_SUCCESS) {
        QXDebugLog("FlashCtrlFirmware: UploadImage failed, retVal = 0x%x", rval);
        return rval;
    }
    QXDebugLog("FlashCtrlFirmware: Current FW img ver: %s, new FW img ver: %s\n",
               versionName(flash.get(), kHeaderRead).c_str(), versionName(image, length).c_str());
    const uint16_t flashProduct = rd16(flash.get(), 34), fileProduct = rd16(image, 34);
    if (flashProduct != fileProduct) {
        QXDebugLog("FlashCtrlFirmware: Current productID: %04x, new productID: %04x\n", flashProduct, fileProduct);
        return QX_ERR_IMAGE_PRODUCT_ID;
    }
    QXDebugLog("FlashCtrlFirmware: Flashing the firmware.");
    const bool downgradeAllowed = packet->cmdParam_1b[9] == 1;
    const uint8_t flashPhase = flash.get()[23], filePhase = image[23];
    if (downgradeAllowed) {
        if (filePhase >= flashPhase) {
            QXDebugLog("FlashCtrlFirmware : Downgrading is not possible. Invalid firmware image\n");
            return QX_ERR_DOWNGRADE_NOT_POSSIBLE;
        }
        QXDebugLog("FlashCtrlFirmware: Downgrading to older phase !!!");
        rval = DownloadFirmware(ctrlId, image, length);
        if (rval != QX_SUCCESS)
            QXDebugLog("FlashCtrlFirmware Failed\n");
        else
            QXDebugLog("FlashCtrlFirmware : Firmware Downgrade is Successful\n");
        // The saved pages stay on disk until they were written back.
        if (gsaveFileName[0] != '\0' && gSaveRestored == 1) {
            QXDebugLog("FlashCtrlFirmware : Deleting the file = %s\n", gsaveFileName);
            int err = DeleteSaveFile();
            if (err != 0)
                QXDebugLog("FlashCtrlFirmware : unlink() failed, errno = %d\n", err);
            else
                QXDebugLog("FlashCtrlFirmware : File deleted successfully\n");
        }
        return rval;
    }
    if (filePhase < flashPhase) {
        QXDebugLog("FlashCtrlFirmware: Firmware downgrade is not supported !!!");
        return QX_ERR_DOWNGRADE_NOT_POSSIBLE;
    }
    if (filePhase == flashPhase) {
        if (image[27] < flash.get()[27]) {
            QXDebugLog("FlashCtrlFirmware: NVDATA version mismatch!!!");
            return QX_ERR_IMAGE_NVDATA;
        }
        QXDebugLog("FlashCtrlFirmware: NVDATA version is valid. Flashing the firmware.");
    } else {
        QXDebugLog("FlashCtrlFirmware: Flashing the firmware ");
    }
    rval = checkExtendedImages(image, length, iocPage0);
    if (rval != QX_SUCCESS) return rval;
    return doFwDownload(ctrlId, kDownloadFirmware, image, length, 0);
}

}  // namespace

uint32_t SendFlashRequest(uint32_t ctrlId, uint8_t* frame, uint32_t frameSize, uint8_t* reply, uint32_t replySize,
                          const uint8_t* out, uint32_t outSize) {
    return sendRequest(ctrlId, frame, frameSize, reply, replySize, out, outSize, nullptr, 0);
}

const char* GetIOCStatusText(uint32_t status) { return qxcore::IocStatusName(status, "Task Managment Failed"); }

uint32_t doFwDownload(uint32_t ctrlId, uint8_t imageType, const uint8_t* data, int64_t size, uint32_t offset) {
    QXDebugLog("Entered doFwDownload\n");
    if (GetCtrl(ctrlId) == nullptr) {
        QXDebugLog("doFwDownload: pCtrl is Null, ctrlId %d\n", ctrlId);
        return QX_ERR_INVALID_CTRL;
    }
    QXDebugLog("\nDownloading image...\n");
    uint8_t frame[kRequestSize] = {0};
    frame[0] = imageType;
    frame[3] = kFunctionFwDownload;
    wr32(frame, 12, static_cast<uint32_t>(size > 0 ? size : 0));
    int64_t remaining = size;
    while (remaining > 0) {
        const uint32_t chunk = remaining < kDownloadChunk ? static_cast<uint32_t>(remaining) : kDownloadChunk;
        frame[7] = chunk == remaining ? 0x01 : 0x00;
        wr32(frame, 24, offset);
        wr32(frame, 28, chunk);
        uint8_t reply[kDownloadReply] = {0};
        uint32_t rval = sendRequest(ctrlId, frame, kRequestSize, reply, kDownloadReply, data, chunk, nullptr, 0);
        if (rval != QX_SUCCESS) {
            QXDebugLog("doFWDownload: SendMpiIoctl failed retVal %x\n", rval);
            return rval;
        }
        const uint32_t masked = rd16(reply, 14) & 0x7FFF;
        if (masked != 0) {
            QXDebugLog("Download failed, maskedIOCStatus = %04x (%s)\n", masked, GetIOCStatusText(masked));
            return QX_IOC_STATUS_BASE + masked;
        }
        data += chunk;
        offset += chunk;
        remaining -= chunk;
    }
    QXDebugLog("Download succeeded\n");
    return QX_SUCCESS;
}

uint32_t UseToolBoxToClean(uint32_t ctrlId, uint32_t flags) {
    QXDebugLog("UseToolBoxToClean : flags = %x\n", flags);
    if (flags != kCleanFlash && flags != kCleanPersistent) return QX_ERR_TOOLBOX_CLEAN;
    uint8_t frame[16] = {0};
    frame[0] = 0;
    frame[3] = kFunctionToolbox;
    wr32(frame, 12, flags);
    uint8_t reply[20] = {0};
    uint32_t rval = sendRequest(ctrlId, frame, sizeof(frame), reply, sizeof(reply), nullptr, 0, nullptr, 0);
    if (rval != QX_SUCCESS) {
        QXDebugLog("UseToolBoxToClean : Failed to erase man pages in persistent region\n");
        return rval;
    }
    const uint32_t masked = rd16(reply, 14) & 0x7FFF;
    if (masked == kIocInvalidField) {
        QXDebugLog("UseToolBoxToClean : Existing firmware does not support this operation\n");
        return QX_IOC_STATUS_BASE + kIocInvalidField;
    }
    QXDebugLog("UseToolBoxToClean : IOCStatus = %d\n", masked);
    return QX_SUCCESS;
}

uint32_t DownloadFirmware(uint32_t ctrlId, const uint8_t* image, uint32_t size) {
    ResetSaveState();
    QXDebugLog("DownloadFirmware: Entry\n");
    if (gMaxManPage != 0) {
        QXDebugLog("DownloadFirmware : Saving man pages gMaxManPage = %d. \n\n", gMaxManPage);
        // The erase would lose the customised pages for good: no save, no erase.
        if (StoreOrRestoreConfigPage(ctrlId, kSaveAction) != 1) {
            QXDebugLog("DownloadFirmware : Saving man pages failed, firmware not downgraded\n");
            return QX_ERR_OS_FILE_FAILED;
        }
    }
    QXDebugLog("DownloadFirmware: Erasing Persistent Configuration Pages Region...\n");
    QXDebugLog("DownloadFirmware: Do Not Power Off Or Unplug Your Computer\n");
    uint32_t rval = UseToolBoxToClean(ctrlId, kCleanPersistent);
    if (rval != QX_SUCCESS) {
        QXDebugLog("DownloadFirmware : Failed Erase Persistent region\n");
        return rval;
    }
    QXDebugLog("DownloadFirmware : Done with the cleaning of the persistent data in NVRAM\n");
    rval = doFwDownload(ctrlId, kDownloadFirmware, image, size, 0);
    if (rval != QX_SUCCESS) {
        QXDebugLog("DownloadFirmware : Firmware Download Failed\n\n");
        return rval;
    }
    QXDebugLog("DownloadFirmware : Downgrading of the Firmware is completed succesfully\n");
    QXDebugLog("DownloadFirmware : Resetting Adapter...\n");
    rval = ResetControllerFunc(ctrlId);
    if (rval == QX_SUCCESS)
        QXDebugLog("DownloadFirmware : Adapter Successfully Reset.\n\n");
    else
        QXDebugLog("DownloadFirmware : Adapter Reset Failed!\n\n");
    StoreOrRestoreConfigPage(ctrlId, kRestoreAction);
    return rval;
}

uint32_t FlashCtrlFirmware(QxLibCmdParam* packet) {
    QXDebugLog("Entered flash ctrl firmware\n");
    QX_CTRL_S* ctrl = GetCtrl(packet->ctrlId);
    if (ctrl == nullptr) {
        QXDebugLog("FlashCtrlFirmware: pCtrl is Null, ctrlId %d\n", packet->ctrlId);
        return QX_ERR_INVALID_CTRL;
    }
    Heap page0 = zeroedHeap(kIocPage0Size);
    if (!page0) {
        QXDebugLog("FlashCtrlFirmware: Memory alloc failed\n");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    uint32_t rval = readIocPage0(packet->ctrlId, &page0);
    if (rval != QX_SUCCESS) {
        QXDebugLog("FlashCtrlFirmware: GetIOCPage0 Failed, ctrlId %d, rval %x\n", packet->ctrlId, rval);
        return rval;
    }
    if (packet->cmdParam_1b[8] != 0) {
        rval = doBiosFcodeDownload(packet, page0.get());
        // The next controller-information request reads the option-ROM versions anew.
        if (rval == QX_SUCCESS) {
            ctrl->biosVersion[0] = 0;
            std::memset(ctrl->packageVersion, 0, 12);
        }
        return rval;
    }
    return flashControllerFirmware(packet, page0.get());
}

uint32_t GetFirmwareExtendedImage(uint32_t ctrlId, const uint8_t* image, uint32_t length, uint32_t* extHeader,
                                  uint32_t* extSize, uint8_t extType) {
    if (GetCtrl(ctrlId) == nullptr) {
        QXDebugLog("GetFirmwareExtendedImage: pCtrl is Null, ctrlId %d\n", ctrlId);
        return QX_ERR_INVALID_CTRL;
    }
    Heap page0 = zeroedHeap(kIocPage0Size);
    if (!page0) return QX_ERR_MEMORY_ALLOC_FAILED;
    uint32_t rval = readIocPage0(ctrlId, &page0);
    if (rval != QX_SUCCESS) {
        QXDebugLog("GetFirmwareExtendedImage: GetIOCPage0 Failed, ctrlId %d, rval %x\n", ctrlId, rval);
        return rval & 0xFF;
    }
    if (length < kMinImage) return QX_ERR_IMAGE_NOT_PRESENT;
    bool classic = rd32(image, 0) == 0xEA000000u && rd32(image, 4) == 0x5AFAA55Au && rd32(image, 8) == 0xA55AFAA5u;
    bool signatureOk = classic ? rd32(image, 12) == 0x5AA55AFAu : (rd32(image, 4) & 0xA5155AFFu) <= 1;
    if (!signatureOk || rd32(image, 48) == 0) return QX_ERR_IMAGE_NOT_PRESENT;
    const uint8_t* ioc = page0.get();
    bool found = false;
    walkExtended(image, length, [&](uint32_t header) -> uint32_t {
        if (image[header] != extType) return QX_SUCCESS;
        if (extType == kExtNvdata) {
            uint32_t signature = 0;
            uint16_t vendor = 0, device = 0;
            uint8_t revision = 0;
            if (!nvdataIdentity(image, length, header, &signature, &vendor, &device, &revision) ||
                device != rd16(ioc, 14) || revision != ioc[16] || vendor != rd16(ioc, 12))
                return QX_SUCCESS;
            QXDebugLog("GetFirmwareExtendedImage: Matching IDs\n");
        }
        const uint32_t size = rd32(image, header + 8);
        *extHeader = header;
        *extSize = size < length - header ? size : length - header;
        found = true;
        return QX_ERR_FAILED;  // stops the walk
    });
    return found ? static_cast<uint32_t>(QX_SUCCESS) : static_cast<uint32_t>(QX_ERR_IMAGE_NOT_PRESENT);
}

uint32_t UploadCtrlImage(QxLibCmdParam* packet) {
    const uint8_t type = packet->cmdParam_1b[8];
    QXDebugLog("UploadCtrlImage: Image type to be uploaded = %d\n", type);
    const uint32_t ctrlId = packet->ctrlId;
    if (GetCtrl(ctrlId) == nullptr) return QX_ERR_INVALID_CTRL;
    uint8_t* out = static_cast<uint8_t*>(packetData(packet));
    const bool plain = type == 0 || type == 1 || type == 2 || type == 5 || type == 6 || type == 10;
    if (!plain && type != kExtNvdata) {
        QXDebugLog("UploadCtrlImage: ImageType entered is not Supported\n");
        return QX_ERR_INVALID_PARAMETER;
    }
    const uint8_t uploadType = plain ? type : kImageFirmware;
    uint32_t imageSize = 0;
    uint32_t rval = UploadImage(ctrlId, uploadType, nullptr, 0, 0, &imageSize);
    if (plain) {
        if (out == nullptr) {
            packet->dataSize = imageSize;
            QXDebugLog("UploadCtrlImage: pData is NULL: actualImageLen 0x%x retVal 0x%x\n", imageSize, rval);
            return QX_SUCCESS;
        }
        if (imageSize == 0 || packet->dataSize == 0) {
            QXDebugLog("UploadCtrlImage: Requested image does not exist\n");
            return QX_ERR_IMAGE_NOT_PRESENT;
        }
    } else {
        QXDebugLog("UploadCtrlImage: MPI2_EXT_IMAGE_TYPE_NVDATA\n");
        if (rval != QX_SUCCESS || imageSize == 0) return QX_ERR_IMAGE_NOT_PRESENT;
    }
    Heap image = zeroedHeap(imageSize);
    if (!image) {
        QXDebugLog("UploadCtrlImage: memory allocation failed\n");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    uint32_t read = 0;
    rval = UploadImage(ctrlId, uploadType, image.get(), imageSize, 0, &read);
    if (rval != QX_SUCCESS) return plain ? rval : QX_ERR_IMAGE_NOT_PRESENT;
    const uint8_t* from = image.get();
    uint32_t size = imageSize;
    if (!plain) {
        uint32_t header = 0, extSize = 0;
        if (GetFirmwareExtendedImage(ctrlId, image.get(), imageSize, &header, &extSize, kExtNvdata) != QX_SUCCESS) {
            QXDebugLog("UploadCtrlImage: GetFirmwareExtendedImage not present\n");
            return QX_ERR_IMAGE_NOT_PRESENT;
        }
        if (packet->dataSize == 0 || out == nullptr) {
            packet->dataSize = extSize;
            QXDebugLog("UploadCtrlImage: GetFirmwareExtendedImage present\n");
            return QX_SUCCESS;
        }
        from += header;
        size = extSize;
    }
    // A buffer larger than the image takes the whole image; a smaller one its first dataSize bytes.
    if (packet->dataSize == size)
        QXDebugLog("UploadCtrlImage: Uploaded the image to buffer \n");
    else if (packet->dataSize > size)
        QXDebugLog("UploadCtrlImage: Buffer OverRun\n");
    else
        QXDebugLog("UploadCtrlImage: Buffer UnderRun\n");
    std::memcpy(out, from, packet->dataSize < size ? packet->dataSize : size);
    return QX_SUCCESS;
}

uint32_t ResetController(QxLibCmdParam* packet) {
    QXDebugLog("ResetController: Entry");
    uint32_t rval = ResetControllerFunc(packet->ctrlId);
    if (rval != QX_SUCCESS) QXDebugLog("ResetController: retVal = 0x%x ", rval);
    return rval;
}

namespace {

const uint32_t kDiagUniqueId = 0x07075900;
const uint32_t kDiagMinSize = 16384;

// This platform's driver offers no diagnostic buffers.
uint32_t osDiagBufferCall(uint32_t, uint32_t, void*, uint32_t) { return QX_ERR_INVALID_CMD; }

// The buffer type at pData byte 0; only type 0 is served.
uint32_t diagType(QxLibCmdParam* packet, const uint8_t** data) {
    *data = static_cast<const uint8_t*>(packetData(packet));
    if (*data == nullptr) return QX_ERR_INCORRECT_DATA_POINTER;
    return (*data)[0] == 0 ? static_cast<uint32_t>(QX_SUCCESS) : static_cast<uint32_t>(QX_ERR_DIAG_BUFFER_OP);
}

}  // namespace

uint32_t SendReceiveDiagBufferQueryFunc(QxLibCmdParam* packet) {
    uint8_t* out = static_cast<uint8_t*>(packetData(packet));
    if (out == nullptr) {
        QXDebugLog("SendReceiveDiagBufferQueryFunc: Memory alloc failed for PtrDiagnosticBufferQuery\n");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    if (out[0] != 0) return QX_ERR_DIAG_BUFFER_OP;
    uint8_t request[112] = {0};
    request[1] = out[0];
    wr32(request, 108, kDiagUniqueId | out[0]);
    uint32_t rval = osDiagBufferCall(packet->ctrlId, 3, request, sizeof(request));
    if (rval == QX_SUCCESS) {
        wr16(out, 2, rd16(request, 2));
        wr32(out, 4, rd32(request, 100));
    }
    return rval;
}

uint32_t DiagBufferRegister(QxLibCmdParam* packet) {
    const uint8_t* in = nullptr;
    uint32_t rval = diagType(packet, &in);
    if (rval != QX_SUCCESS) return rval;
    const uint32_t size = rd32(in, 4);
    if (size <= kDiagMinSize || size % 4 != 0) return QX_ERR_DIAG_BUFFER_SIZE;
    uint8_t request[108] = {0};
    request[0] = in[1];
    request[1] = in[0];
    wr32(request, 4, rd32(in, 8));
    std::memcpy(request + 8, in + 12, 92);
    wr32(request, 100, size);
    wr32(request, 104, kDiagUniqueId | in[0]);
    return osDiagBufferCall(packet->ctrlId, 1, request, sizeof(request));
}

uint32_t DiagBufferRead(QxLibCmdParam* packet) {
    const uint8_t* in = nullptr;
    uint32_t rval = diagType(packet, &in);
    if (rval != QX_SUCCESS) return rval;
    const uint32_t destination = rd32(in, 4);
    const uint32_t countAt = rd32(in, 8);
    const uint32_t* count = reinterpret_cast<const uint32_t*>(static_cast<uintptr_t>(countAt));
    if (destination == 0 || count == nullptr || *count == 0) return QX_ERR_DIAG_BUFFER_SIZE;
    uint8_t head[16] = {0};
    wr32(head, 12, kDiagUniqueId | in[0]);
    return osDiagBufferCall(packet->ctrlId, 4, head, sizeof(head));
}

uint32_t DiagBufferOp(QxLibCmdParam* packet) {
    const uint8_t* in = nullptr;
    uint32_t rval = diagType(packet, &in);
    if (rval != QX_SUCCESS) return rval;
    uint8_t id[4];
    wr32(id, 0, kDiagUniqueId | in[0]);
    return osDiagBufferCall(packet->ctrlId, packet->cmd == 30 ? 2 : 5, id, sizeof(id));
}

}  // namespace qxir3
