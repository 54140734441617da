// Firmware flashing: validation, version and NVDATA comparison, chunked download, the guarded
// downgrade road; and the image upload command.
#include "libs/quarrix_it/ItFlash.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "libs/quarrix_it/ItBios.h"
#include "libs/quarrix_it/ItFlashRegion.h"
#include "libs/quarrix_it/ItImage.h"
#include "libs/quarrix_it/ItLog.h"
#include "libs/quarrix_it/ItManPages.h"
#include "libs/quarrix_it/ItPages.h"
#include "libs/quarrix_it/ItState.h"
#include "libs/quarrix_it/ItTransport.h"
#include "libs/quarrix_it/ItUpload.h"

namespace qxit {

namespace {

const uint8_t kFunctionFwDownload = 0x09;
const uint32_t kDownloadReply = 20;
const uint8_t kUploadTypes[] = {0, 1, 2, 3, 5, 6, 9, 10, 11, 13, 14, 15};

using Owned = std::unique_ptr<uint8_t, void (*)(void*)>;

struct Versions {
    uint32_t current = 0, fresh = 0;
    uint32_t currentNvdata = 0, freshNvdata = 0;
    uint8_t currentMajor = 0, freshMajor = 0;
};

// Reads the whole firmware image of the adapter (upload type 1).
uint32_t uploadWhole(uint32_t ctrlId, uint8_t type, std::vector<uint8_t>* image) {
    uint32_t size = 0;
    uint32_t rval = UploadImage(ctrlId, type, nullptr, 0, 0, &size);
    if ((rval != QX_SUCCESS && rval != QX_ERR_INCORRECT_DATA_SIZE) || size == 0) return QX_ERR_IMAGE_NOT_PRESENT;
    if (size > kMaxUploadImage) return QX_ERR_IMAGE_NOT_PRESENT;
    image->assign(size, 0);
    return UploadImage(ctrlId, type, image->data(), size, 0, nullptr);
}

uint32_t readVersions(uint32_t ctrlId, const uint8_t* image, uint32_t length, uint8_t isSigned, Versions* v) {
    uint8_t head[256] = {0};
    uint32_t rval = UploadImage(ctrlId, kImageFirmware, head, sizeof(head), 0, nullptr);
    if (rval != QX_SUCCESS) {
        QXLOG_AS("FlashCtrlFirmware", kLogError, "UploadImage failed, retVal = 0x%x", rval);
        return rval;
    }
    if (isSigned) {
        v->current = rd32(head, 84);
        v->fresh = rd32(image, 84);
        QXLOG_AS("FlashCtrlFirmware", kLogInfo, "Current FW img ver: 0x%x, new FW img ver: 0x%x", v->current, v->fresh);
        uint8_t* raw = nullptr;
        uint32_t pageLength = 0;
        rval = ReadPage(ctrlId, 0, 0, 0, 0, kActionReadCurrent, &raw, 20, &pageLength);
        Owned page(raw, std::free);
        if (rval != QX_SUCCESS || raw == nullptr || pageLength < 16) {
            QXLOG_AS("FlashCtrlFirmware", kLogError, "GetIoUnitPage0 failed");
            return rval != QX_SUCCESS ? rval : QX_ERR_INVALID_CONFIG_PAGE;
        }
        v->currentNvdata = static_cast<uint32_t>(raw[15] << 8 | raw[14]);
        uint32_t header = 0;
        rval = GetFirmwareExtendedImage(ctrlId, image, length, &header, nullptr, kExtImageNvdata, 1);
        if (rval != QX_SUCCESS) {
            QXLOG_AS("FlashCtrlFirmware", kLogError, "GetFirmwareExtendedImage failed");
            return rval;
        }
        v->freshNvdata = rd32(image, header + 72) >> 16;
        v->currentMajor = static_cast<uint8_t>(v->current >> 24);
        v->freshMajor = static_cast<uint8_t>(v->fresh >> 24);
    } else {
        const uint32_t at = rd32(head, 44);
        if (at > kMaxUploadImage) return QX_ERR_IMAGE_SIGNATURE;
        std::vector<uint8_t> current(at + 256, 0);
        rval = UploadImage(ctrlId, kImageFirmware, current.data(), at + 256, 0, nullptr);
        if (rval != QX_SUCCESS) {
            QXLOG_AS("FlashCtrlFirmware", kLogError, "UploadImage failed, retVal = 0x%x", rval);
            return rval;
        }
        // The new image's header was bounded by its validation.
        const uint8_t* now = current.data() + at;
        const uint8_t* next = image + rd32(image, 44);
        v->current = rd32(now, 20);
        v->fresh = rd32(next, 20);
        QXLOG_AS("FlashCtrlFirmware", kLogInfo, "Current FW img ver: %x, new FW img ver: %x", v->current, v->fresh);
        QXLOG_AS("FlashCtrlFirmware", kLogInfo, "Current FW package ver: %x, new FW package ver: %x", rd32(now, 28),
                 rd32(next, 28));
        v->currentNvdata = static_cast<uint32_t>(now[27] << 8 | now[26]);
        v->freshNvdata = static_cast<uint32_t>(next[27] << 8 | next[26]);
        v->currentMajor = now[23];
        v->freshMajor = next[23];
    }
    QXLOG_AS("FlashCtrlFirmware", kLogInfo, "Current NVDATA:%d", v->currentNvdata);
    QXLOG_AS("FlashCtrlFirmware", kLogInfo, "New NVDATA:%d", v->freshNvdata);
    return QX_SUCCESS;
}

// The firmware road for one image; *done when the command ends with it.
uint32_t flashFirmware(const QxLibCmdParam* packet, bool* done) {
    const uint32_t ctrlId = packet->ctrlId;
    const uint8_t* image = static_cast<const uint8_t*>(packetData(packet));
    const uint32_t length = packet->dataSize;
    *done = true;
    uint8_t isSigned = 0;
    uint32_t rval = ValidateFirmwareImage(image, length, ctrlId, &isSigned);
    if (rval != QX_SUCCESS) {
        QXLOG_AS("FlashCtrlFirmware", kLogError, "ValidateFirmware failed, retVal = 0x%x", rval);
        return rval;
    }
    Versions v;
    rval = readVersions(ctrlId, image, length, isSigned, &v);
    if (rval != QX_SUCCESS) return rval;
    const bool noReset = packet->cmdParam_1b[2] != 0;
    if (packet->cmdParam_1b[1] == 1 && v.currentMajor <= v.freshMajor) {
        QXLOG_AS("FlashCtrlFirmware", kLogError, "Downgrading is not possible. Invalid firmware image");
        return QX_ERR_DOWNGRADE_NOT_POSSIBLE;
    }
    if (v.freshNvdata >= v.currentNvdata) {
        rval = doFwDownload(ctrlId, kDownloadFirmware, image, length, 0);
        if (rval != QX_SUCCESS) QXLOG_AS("FlashCtrlFirmware", kLogError, "doFwDownload failed retVal = 0x%x ", rval);
        if (!noReset) ResetControllerFunc(ctrlId);
        QXLOG_AS("FlashCtrlFirmware", kLogInfo, "Flashing firmware - retVal 0x%x noReset 0x%x", rval,
                 noReset ? 1u : 0u);
        *done = false;
        return rval;
    }
    if (noReset) {
        QXLOG_AS("FlashCtrlFirmware", kLogError, "Reset required ");
        return QX_ERR_INVALID_PARAMETER;
    }
    QXLOG_AS("FlashCtrlFirmware", kLogInfo, "Downgrading !!!");
    rval = DownloadFirmware(ctrlId, image, length);
    if (rval != QX_SUCCESS && rval != QX_ERR_POWER_CYCLE_REQUIRED)
        QXLOG_AS("FlashCtrlFirmware", kLogError, "DownloadFirmware failed retVal 0x%x", rval);
    else
        QXLOG_AS("FlashCtrlFirmware", kLogInfo, "Firmware downgrade is successful");
    return rval;
}

}  // namespace

uint32_t doFwDownload(uint32_t ctrlId, uint8_t imageType, const uint8_t* image, uint32_t length, uint32_t start) {
    if (GetCtrl(ctrlId) == nullptr) {
        QXLOG(kLogError, "pCtrl is Null, ctrlId 0x%x", ctrlId);
        return QX_ERR_INVALID_CTRL;
    }
    QXLOG(kLogInfo, "Downloading image...");
    QXLOG(kLogInfo, "flash size 0x%x", kDownloadChunk);
    uint32_t offset = start;
    uint32_t remaining = length;
    uint32_t rval = QX_SUCCESS;
    while (remaining > 0) {
        const uint32_t chunk = remaining < kDownloadChunk ? remaining : kDownloadChunk;
        uint8_t frame[48] = {0};
        frame[0] = imageType;
        frame[3] = kFunctionFwDownload;
        frame[7] = chunk == remaining ? 1 : 0;
        wr32(frame, 12, length);
        wr32(frame, 24, offset);
        wr32(frame, 28, chunk);
        uint8_t reply[kDownloadReply] = {0};
        QX_MPI_IOCTL_S io = MpiExchange(ctrlId, frame, sizeof(frame), reply, sizeof(reply));
        io.pDataWrite = const_cast<uint8_t*>(image + (offset - start));
        io.dataWriteSize = chunk;
        io.timeout = gQXDebugIT.fwDownloadTimeout & 0xFF;
        QXLOG(kLogInfo, "Firmware Download Timeout 0x%x", io.timeout);
        rval = SendMpiIoctl(&io);
        if (rval != QX_SUCCESS) {
            QXLOG(kLogError, "SendMpiIoctl failed retVal 0x%x", rval);
            break;
        }
        const uint32_t status = rd16(reply, 14) & 0x7FFF;
        const uint32_t logInfo = rd32(reply, 16);
        if (status == 0x0002) {
            QXLOG(kLogError, "SendMpiIoctl IO Status returns busy");
            rval = QX_IOC_STATUS_BASE + status;
            break;
        }
        if (status != 0) {
            QXLOG(kLogError,
                  "Download failed, maskedIOCStatus = %04x (%s) pFwDownloadReply->IOCStatus 0x%x "
                  "pFwDownloadReply->IOCLogInfo 0x%x",
                  status, GetIocStatusName(status), rd16(reply, 14), logInfo);
            rval = QX_IOC_STATUS_BASE + status;
            break;
        }
        if (logInfo == kLogInfoPowerCycle) {
            QXLOG(kLogInfo, "Power on reset required");
            rval = QX_ERR_POWER_CYCLE_REQUIRED;
            break;
        }
        offset += chunk;
        remaining -= chunk;
    }
    if (rval != QX_SUCCESS)
        QXLOG(kLogError, "Download Failed, retVal 0x%x", rval);
    else
        QXLOG(kLogInfo, "Download succeeded");
    return rval;
}

uint32_t DownloadFirmware(uint32_t ctrlId, const uint8_t* image, uint32_t length) {
    ResetSaveState();
    if (gMaxManPage != 0) {
        QXLOG(kLogInfo, "Saving man pages gMaxManPage = 0x%x.", gMaxManPage);
        // Nothing is erased unless the pages it holds were saved first.
        if (StoreOrRestoreConfigPage(ctrlId, kSaveMode) != 1) {
            QXLOG(kLogError, "Saving man pages failed; the persistent region is left as it is");
            return QX_ERR_FAILED;
        }
    }
    QXLOG(kLogInfo, "Erasing Persistent Configuration Pages Region...");
    QXLOG(kLogInfo, "Do Not Power Off Or Unplug Your Computer");
    uint32_t rval = UseToolBoxToClean(ctrlId, kCleanPersistentRegion);
    if (rval != QX_SUCCESS) {
        QXLOG(kLogError, "Failed Erase Persistent region");
        return rval;
    }
    QXLOG(kLogInfo, "Done with the cleaning of the persistent data in NVRAM");
    rval = doFwDownload(ctrlId, kDownloadFirmware, image, length, 0);
    if (rval != QX_SUCCESS && rval != QX_ERR_POWER_CYCLE_REQUIRED) {
        ResetControllerFunc(ctrlId);
        QXLOG(kLogError, "Firmware Download Failed retVal 0x%x ", rval);
        return rval;
    }
    const bool powerCycle = rval == QX_ERR_POWER_CYCLE_REQUIRED;
    QXLOG(kLogInfo, "Downgrading of the Firmware is completed succesfully");
    QXLOG(kLogInfo, "Resetting Adapter...");
    const uint32_t reset = ResetControllerFunc(ctrlId);
    if (reset == 0)
        QXLOG(kLogInfo, "Adapter Successfully Reset.");
    else
        QXLOG(kLogError, "Adapter Reset Failed!");
    // The save file is the only copy of the pages until they are back on the adapter.
    if (StoreOrRestoreConfigPage(ctrlId, kRestoreMode) == 1) DeleteSaveFile();
    return powerCycle ? QX_ERR_POWER_CYCLE_REQUIRED : reset;
}

uint32_t FlashCtrlFirmware(QxLibCmdParam* packet) {
    if (GetCtrl(packet->ctrlId) == nullptr) {
        QXLOG(kLogError, "pCtrl is Null, ctrlId 0x%x", packet->ctrlId);
        return QX_ERR_INVALID_CTRL;
    }
    const uint8_t* image = static_cast<const uint8_t*>(packetData(packet));
    if (packet->dataSize != 0 && image == nullptr) return QX_ERR_INCORRECT_DATA_POINTER;
    QxLibCmdParam packets[kMaxPackageImages];
    uint32_t count = 1;
    uint8_t packageType = 0;
    packets[0] = *packet;
    if (packet->cmdParam_1b[0] == 0 && packet->dataSize >= 8 && rd32(image, 0) == kPackageWord0 &&
        rd32(image, 4) == kPackageWord1) {
        QXLOG(kLogInfo, "FMP image");
        packageType = image[8];
        uint32_t rval = ImageDecode(packet, packets, &count);
        if (rval != QX_SUCCESS) return rval;
    }
    uint8_t* raw = nullptr;
    uint32_t rval = GetIOCPage0(packet->ctrlId, &raw);
    Owned page0(raw, std::free);
    if (rval != QX_SUCCESS) {
        QXLOG(kLogError, "GetIOCPage0 Failed, ctrlId 0x%x, retVal 0x%x", packet->ctrlId, rval);
        return rval;
    }
    bool isSigned = false;
    rval = QX_SUCCESS;
    for (uint32_t i = 0; i < count; ++i) {
        QxLibCmdParam* p = &packets[i];
        const uint8_t* data = static_cast<const uint8_t*>(packetData(p));
        QXLOG(kLogInfo, "Image Type:0x%x Image Offset:0x%x Image Size:0x%x", p->cmdParam_1b[0],
              static_cast<uint32_t>(p->pData - packet->pData), p->dataSize);
        if (p->dataSize >= 4 && rd32(data, 0) == kSignedImageWord) isSigned = true;
        switch (p->cmdParam_1b[0]) {
            case 0: {
                bool done = true;
                rval = flashFirmware(p, &done);
                if (done) {
                    QXLOG(kLogTrace, "Exit retVal 0x%x ", rval);
                    return rval;
                }
                break;
            }
            case 1:
            case 2:
            case 3:
            case 6: {
                const uint8_t type = p->cmdParam_1b[0];
                const bool asBios = type == 1 || (type == 6 ? packageType == 3 || !isSigned : !isSigned);
                if (!asBios) {
                    QXLOG(kLogError, " Unsupported flash type 0x%x", type);
                    return QX_ERR_UNSUPPORTED_FLASH_TYPE;
                }
                QXLOG(kLogInfo, "Flashing BIOS - Type 0x%x ", type);
                rval = doBiosFcodeDownload(p, rd16(raw, 14), isSigned);
                if (rval != QX_SUCCESS) {
                    QXLOG(kLogTrace, "Exit retVal 0x%x ", rval);
                    return rval;
                }
                // The option-ROM versions are read again by the next controller information.
                QX_IT_CTRL_S* ctrl = GetCtrl(p->ctrlId);
                if (ctrl != nullptr) std::memset(ctrl->optionRomVersion, 0, sizeof(ctrl->optionRomVersion));
                break;
            }
            case 5:
                QXLOG(kLogInfo, "Programming CPLD...");
                rval = doFwDownload(p->ctrlId, kDownloadCpld, data, p->dataSize, 0);
                QXLOG(kLogInfo, "CPLD Programming: doFwDownload returned with retVal: 0x%x ", rval);
                break;
            default:
                QXLOG(kLogError, "Unsupported flash type 0x%x ", p->cmdParam_1b[0]);
                break;
        }
    }
    QXLOG(kLogTrace, "Exit retVal 0x%x ", rval);
    return rval;
}

uint32_t DecideFlashCommand(QxLibCmdParam* packet) {
    for (int i = 0; i < 4; ++i)
        QXLOG(kLogInfo, "CommandParam cmdParam_1b[%d] received:0x%x", i, packet->cmdParam_1b[i]);
    switch (packet->cmdParam_1b[0]) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 5:
            return FlashCtrlFirmware(packet);
        default:
            return QX_SUCCESS;
    }
}

uint32_t UploadCtrlImage(QxLibCmdParam* packet) {
    const uint8_t type = packet->cmdParam_1b[0];
    QXLOG(kLogInfo, "Image type to be uploaded = 0x%x", type);
    if (GetCtrl(packet->ctrlId) == nullptr) return QX_ERR_INVALID_CTRL;
    bool accepted = false;
    for (uint8_t t : kUploadTypes) accepted = accepted || t == type;
    if (!accepted) {
        QXLOG(kLogError, "imagetype entered is not Supported");
        return QX_ERR_INVALID_PARAMETER;
    }
    uint8_t* out = static_cast<uint8_t*>(packetData(packet));
    if (type == kExtImageNvdata) {
        QXLOG(kLogInfo, "MPI2_EXT_IMAGE_TYPE_NVDATA");
        std::vector<uint8_t> firmware;
        if (uploadWhole(packet->ctrlId, kImageFirmware, &firmware) != QX_SUCCESS) {
            QXLOG(kLogError, "Requested image does not exist");
            return QX_ERR_IMAGE_NOT_PRESENT;
        }
        const uint32_t length = static_cast<uint32_t>(firmware.size());
        const uint8_t isSigned = length >= 4 && rd32(firmware.data(), 0) == kSignedImageWord ? 1 : 0;
        uint32_t header = 0, size = 0;
        if (GetFirmwareExtendedImage(packet->ctrlId, firmware.data(), length, &header, &size, kExtImageNvdata,
                                     isSigned) != QX_SUCCESS) {
            QXLOG(kLogError, "GetFirmwareExtendedImage not present");
            return QX_ERR_IMAGE_NOT_PRESENT;
        }
        if (packet->dataSize == 0 || out == nullptr) {
            QXLOG(kLogInfo, "GetFirmwareExtendedImage present");
            packet->dataSize = size;
            return QX_SUCCESS;
        }
        const uint32_t n = packet->dataSize < size ? packet->dataSize : size;
        std::memcpy(out, firmware.data() + header, n);
        return QX_SUCCESS;
    }
    uint32_t actual = 0;
    uint32_t rval = UploadImage(packet->ctrlId, type, nullptr, 0, 0, &actual);
    QXLOG(kLogInfo, "imagetype = 0x%x imageLen 0x%x actualImageLen 0x%x", type, packet->dataSize, actual);
    if (out == nullptr) {
        packet->dataSize = actual;
        QXLOG(kLogInfo, "pData is NULL: actualImageLen 0x%x retVal 0x%x", actual, rval);
        return QX_SUCCESS;
    }
    if (actual == 0 || packet->dataSize == 0) {
        QXLOG(kLogError, "Requested image does not exist");
        return QX_ERR_IMAGE_NOT_PRESENT;
    }
    if (actual > kMaxUploadImage) return QX_ERR_MEMORY_ALLOC_FAILED;
    std::vector<uint8_t> image(actual, 0);
    rval = UploadImage(packet->ctrlId, type, image.data(), actual, 0, nullptr);
    if (rval != QX_SUCCESS) return rval;
    if (packet->dataSize == actual)
        QXLOG(kLogInfo, "Uploaded the image to buffer ");
    else if (packet->dataSize > actual)
        QXLOG(kLogInfo, "Buffer OverRun");
    else
        QXLOG(kLogInfo, "Buffer UnderRun");
    std::memcpy(out, image.data(), packet->dataSize < actual ? packet->dataSize : actual);
    return QX_SUCCESS;
}

}  // namespace qxit
