// Image upload through the message interface and the version words of the uploaded headers.
#include "libs/quarrix_it/ItUpload.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "libs/quarrix_it/ItLog.h"
#include "libs/quarrix_it/ItState.h"
#include "libs/quarrix_it/ItTransport.h"
#include "quarrix_it/QuarrixIt.h"
#include "qxcore/QxUpload.h"

namespace qxit {

namespace {

const uint32_t kUploadChunk = 65536;
const uint32_t kPackageSignature = 0xEB000042;
const uint32_t kMaxRomRegion = 4u << 20;

uint32_t word32(const uint8_t* p, size_t at) { return rd32(p, at); }

uint32_t hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return static_cast<uint32_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<uint32_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<uint32_t>(c - 'A' + 10);
    return 0;
}

uint32_t pairValue(const char* at) { return hexDigitValue(at[0]) * 10 + hexDigitValue(at[1]); }

// The FCODE version from the text after "Version" and one more character.
uint32_t fcodeVersion(const uint8_t* image, uint32_t length) {
    static const char kKey[] = "Version";
    const uint32_t keyLength = sizeof(kKey) - 1;
    for (uint32_t at = 0; at + keyLength + 1 + 10 <= length; ++at) {
        if (std::memcmp(image + at, kKey, keyLength) != 0) continue;
        const char* c = reinterpret_cast<const char*>(image + at + keyLength + 1);
        uint32_t v = hexDigitValue(c[0]) << 24 | pairValue(c + 2) << 16 | pairValue(c + 5) << 8;
        if (c[8] != '(') v |= pairValue(c + 8);
        return v;
    }
    return 0;
}

static_assert(QX_SUCCESS == qxcore::kUploadSuccess && QX_IOC_STATUS_BASE == qxcore::kUploadIocStatusBase &&
                  QX_ERR_INCORRECT_DATA_SIZE == qxcore::kUploadTooSmall,
              "the upload answers the library's own statuses");

const qxcore::UploadLog kUploadLog = {
    [](uint32_t chunk) { QXLog(kLogInfo, "%s: fwUpload.ImageSize 0x%x", "UploadImage", chunk); },
    [](uint32_t rval) { QXLog(kLogError, "%s: SendMpiIoctl failed retVal %x", "UploadImage", rval); },
    [](uint32_t masked, uint32_t stored) {
        QXLog(kLogError, "%s: Upload failed, maskedIOCStatus = %04x pFwUploadReply->ActualImageSize 0x%x",
              "UploadImage", masked, stored);
    },
};

}  // namespace

uint32_t UploadImage(uint32_t ctrlId, uint8_t type, uint8_t* buffer, uint32_t size, uint32_t offset, uint32_t* actual) {
    if (GetCtrl(ctrlId) == nullptr) return QX_ERR_INVALID_CTRL;
    QXLOG(kLogInfo, "Uploading image...");
    QXLOG(kLogInfo, "type 0x%x bufferSize 0x%x", type, size);
    return qxcore::UploadChunks(SendMpiIoctl, kUploadLog, ctrlId, type, buffer, size, offset, kUploadChunk, actual);
}

uint32_t GetFirmwareVersion(uint32_t ctrlId, char* text) {
    QX_IT_CTRL_S* ctrl = GetCtrl(ctrlId);
    if (ctrl == nullptr) {
        QXLOG(kLogError, "Invalid Controller ");
        return QX_SUCCESS;
    }
    uint8_t head[256] = {0};
    uint32_t actual = 0;
    uint32_t rval = UploadImage(ctrlId, kImageFirmware, head, sizeof(head), 0, &actual);
    if (rval != QX_SUCCESS) {
        QXLOG(kLogError, "UploadImage failed, rval = 0x%x, bytesRead = 0x%x", rval, actual);
        return rval;
    }
    if (word32(head, 0) == kPackageSignature) {
        FormatVersion(word32(head, 84), text, 32);
    } else if (rd16(ctrl->m_iocFactsReply, 0) == 0x0206) {
        uint8_t chunk[256] = {0};
        rval = UploadImage(ctrlId, kImageFirmware, chunk, sizeof(chunk), word32(head, 44), &actual);
        if (rval != QX_SUCCESS) {
            QXLOG(kLogError, "UploadImage failed, rval = 0x%x, bytesRead = 0x%x", rval, actual);
            return rval;
        }
        FormatVersion(word32(chunk, 20), text, 32);
    }
    QXLOG(kLogInfo, "FW Package Ver %s", text);
    return QX_SUCCESS;
}

uint32_t GetPackageVersion(uint32_t ctrlId, char* text, uint32_t size) {
    QXLOG(kLogTrace, "Entry");
    if (GetCtrl(ctrlId) == nullptr) {
        QXLOG(kLogError, "Invalid Controller ");
        return QX_SUCCESS;
    }
    uint8_t head[48] = {0};
    uint32_t actual = 0;
    uint32_t rval = UploadImage(ctrlId, kImageFirmware, head, sizeof(head), 0, &actual);
    if (rval != QX_SUCCESS) {
        QXLOG(kLogError, "UploadImage failed, rval:0x%x, bytesRead = 0x%x", rval, actual);
        return rval;
    }
    QXLOG(kLogInfo, "Checkword 0x%x", word32(head, 0));
    FormatVersion(word32(head, 0) == kPackageSignature ? word32(head, 44) : word32(head, 28), text, size);
    QXLOG(kLogInfo, "FW Package Ver [%s]", text);
    QXLOG(kLogTrace, "Exit 0x%x", rval);
    return rval;
}

uint32_t GetBiosVersions(uint32_t ctrlId, uint32_t versions[3]) {
    uint32_t size = 0;
    uint32_t rval = UploadImage(ctrlId, kImageOptionRom, nullptr, 0, 0, &size);
    if (rval != QX_SUCCESS && rval != QX_ERR_INCORRECT_DATA_SIZE) {
        QXLOG_AS("GetAllBiosVersions", kLogError, "UploadImage failed. Return value = 0x%x", rval);
        return rval;
    }
    if (size > kMaxRomRegion) size = kMaxRomRegion;
    std::vector<uint8_t> region(size == 0 ? 1 : size, 0);
    if (size != 0) {
        rval = UploadImage(ctrlId, kImageOptionRom, region.data(), size, 0, nullptr);
        if (rval != QX_SUCCESS) {
            QXLOG_AS("GetAllBiosVersions", kLogError, "UploadImage failed. Return value = 0x%x", rval);
            return rval;
        }
    }
    uint32_t found[3] = {0, 0, 0};
    uint32_t at = size >= 4 && word32(region.data(), 0) == kPackageSignature ? 256 : 0;
    while (at + 0x1A <= size) {
        const uint8_t* image = region.data() + at;
        uint16_t signature = rd16(image, 0);
        if (signature != 0xAA55 && signature != 0xBB55) break;
        uint32_t pcir = rd16(image, 0x18);
        if (at + pcir + 28 > size || std::memcmp(image + pcir, "PCIR", 4) != 0) break;
        const uint8_t* p = image + pcir;
        uint32_t length = rd16(p, 0x10) * 512u;
        uint32_t revision = rd16(p, 0x12);
        uint32_t room = size - at;
        switch (p[0x14]) {
            case 0: {
                uint32_t after = pcir + (p[12] <= 2 ? 24u : 28u);
                if (after + 2 <= room) found[0] = revision << 16 | image[after] << 8 | image[after + 1];
                QXLOG_AS("GetAllBiosVersions", kLogInfo, "pcir->type = X86");
                break;
            }
            case 3:
                found[1] = revision << 16 | rd16(image, 26);
                QXLOG_AS("GetAllBiosVersions", kLogInfo, "pcir->type = EFI");
                break;
            case 1:
                found[2] = fcodeVersion(image, length < room ? length : room);
                QXLOG_AS("GetAllBiosVersions", kLogInfo, "pcir->type = FCODE");
                break;
            default:
                break;
        }
        if (length == 0) break;
        at += length;
    }
    QXLOG_AS("GetAllBiosVersions", kLogInfo, "Versions: BIOS:0x%x, EFI:0x%x FCODE:0x%x", found[0], found[1], found[2]);
    std::memcpy(versions, found, sizeof(found));
    return QX_SUCCESS;
}

}  // namespace qxit
