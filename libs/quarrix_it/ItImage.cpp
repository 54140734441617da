// Image recognition and checks of the IT library. Every offset taken from an image is bounded by
// the image's length before it is followed.
#include "libs/quarrix_it/ItImage.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "firmware/ItImageChain.h"
#include "libs/quarrix_it/ItLog.h"
#include "libs/quarrix_it/ItPages.h"
#include "libs/quarrix_it/ItState.h"
#include "qxcore/QxIocStatus.h"
#include "qxcore/QxSaveImage.h"

namespace qxit {

namespace {

// Flash type of each package image type.
const uint32_t fmpImageTypes[7] = {0, 0, 1, 3, 3, 2, 6};

// Older-generation controllers accept each other's message-interface images; each newer one
// accepts signed images listing any of the newer ids or the common id.
const uint16_t kOlderFamily[] = {0x0090, 0x0091, 0x0094, 0x0095, 0x0096, 0x0097};
const uint16_t kNewerFamily[] = {0x00E4, 0x00E5, 0x00E6, 0x00E7};
const uint16_t kNewerCommonId = 0x00E0;

bool inList(const uint16_t* list, size_t n, uint16_t id) {
    for (size_t i = 0; i < n; ++i)
        if (list[i] == id) return true;
    return false;
}

bool maskPasses(uint32_t word) { return (word & 0xA5155AFFu) <= 1; }

uint32_t crcTable[256];
bool crcReady = false;

void buildCrcTable() {
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        crcTable[i] = c;
    }
    crcReady = true;
}

// The base header of the extended-image chain and its first link; a library status.
uint32_t chainStart(const itimage::Bytes& image, uint8_t isSigned, uint64_t* base, uint32_t* first) {
    uint32_t w = 0, kind = 0, at = 0;
    if (isSigned) {
        if (!image.u32(0, &w) || w != kSignedImageWord || !image.u32(16, &kind) || kind != kCompCbb ||
            !image.u32(24, &at))
            return QX_ERR_IMAGE_SIGNATURE;
        if (!image.u32(at, &w) || w != kSignedImageWord || !image.u32(at + 16ull, &kind) || kind != kCompApp)
            return QX_ERR_IMAGE_SIGNATURE;
        *base = at;
        if (!image.u32(at + 124ull, first) || *first == 0) return QX_ERR_NO_NEXT_IMAGE_HEADER;
        return QX_SUCCESS;
    }
    uint32_t words[4] = {0, 0, 0, 0};
    if (!image.u32(44, &at)) return QX_ERR_IMAGE_SIGNATURE;
    for (int i = 0; i < 4; ++i)
        if (!image.u32(at + 4ull * i, &words[i])) return QX_ERR_IMAGE_SIGNATURE;
    const bool exact = words[0] == 0xEA000000u && words[1] == 0x5AFAA55Au && words[2] == 0xA55AFAA5u;
    const bool legacy = exact && words[3] == 0x5AA55AFAu;
    if (!legacy && (exact || !maskPasses(words[1]))) return QX_ERR_IMAGE_SIGNATURE;
    *base = at;
    if (!image.u32(at + 48ull, first) || *first == 0) return QX_ERR_NO_NEXT_IMAGE_HEADER;
    return QX_SUCCESS;
}

// Whether an NVDATA image's product record names the controller of IOC page 0.
bool nvdataMatches(const itimage::Bytes& image, uint64_t header, const uint8_t* iocPage0, uint8_t isSigned) {
    const uint64_t data = header + itimage::kExtHeaderSize;
    uint16_t words = 0, vendor = 0, device = 0;
    uint8_t low = 0, high = 0;
    if (!image.u16(data + 28, &words)) return false;
    const uint64_t record = data + 4ull * words;
    if (!image.u16(record + 40, &vendor) || !image.u16(record + 42, &device) || !image.u8(record + 48, &low) ||
        !image.u8(record + 50, &high))
        return false;
    const uint8_t revision = iocPage0[16];
    const bool revisionOk = low != 0xFF && ((high != 0 && high >= revision) || (high == 0 && low == revision));
    const uint16_t ctrlVendor = rd16(iocPage0, 12);
    const uint16_t ctrlDevice = rd16(iocPage0, 14);
    const bool deviceOk = isSigned ? ((device != 0) == (ctrlDevice != 0)) : device == ctrlDevice;
    return revisionOk && vendor == ctrlVendor && deviceOk;
}

}  // namespace

uint32_t ImageDecode(const QxLibCmdParam* packet, QxLibCmdParam* out, uint32_t* count) {
    *count = 0;
    const uint8_t* image = static_cast<const uint8_t*>(packetData(packet));
    const uint32_t length = packet->dataSize;
    if (length != 0) {
        uint8_t sum = 0;
        for (uint32_t i = 0; i < length; ++i) sum = static_cast<uint8_t>(sum + image[i]);
        if (sum != 0) {
            QXLOG(kLogError, "Image's checksum is invalid!");
            return QX_ERR_IMAGE_CHECKSUM;
        }
    }
    if (length < 56) {
        QXLOG(kLogError, "Unknown Package PackageType = 0x%x", 0u);
        return QX_ERR_IMAGE_CHECKSUM;
    }
    switch (image[8]) {
        case 1:
            QXLOG(kLogInfo, "Gen3 Package");
            break;
        case 2:
            QXLOG(kLogInfo, "Gen35 Package");
            break;
        case 3:
            QXLOG(kLogInfo, "eMaxPkgType Package ");
            break;
        default:
            QXLOG(kLogError, "Unknown Package PackageType = 0x%x", image[8]);
            return QX_ERR_IMAGE_CHECKSUM;
    }
    const uint32_t n = image[52];
    if (n > kMaxPackageImages || 56ull + 16ull * n > length) {
        QXLOG(kLogError, "Image entries out of the package: %u", n);
        return QX_ERR_IMAGE_CHECKSUM;
    }
    for (uint32_t k = 0; k < n; ++k) {
        const uint8_t* entry = image + 56 + 16 * k;
        if (entry[0] > 6) {
            QXLOG(kLogError, "Image Type unknown 0x%x", entry[0]);
            return QX_ERR_DOWNGRADE_NOT_POSSIBLE;
        }
        const uint32_t offset = rd32(entry, 4);
        const uint32_t size = rd32(entry, 8);
        if (offset > length || size > length - offset) {
            QXLOG(kLogError, "Image Offset:0x%x Image Size:0x%x outside the package", offset, size);
            return QX_ERR_IMAGE_CHECKSUM;
        }
    }
    // Type-1 firmware is flashed after every other image.
    uint32_t slot = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (uint32_t k = 0; k < n; ++k) {
            const uint8_t* entry = image + 56 + 16 * k;
            if ((entry[0] == 1) != (pass == 1)) continue;
            const uint32_t offset = rd32(entry, 4);
            const uint32_t size = rd32(entry, 8);
            out[slot] = *packet;
            out[slot].cmdParam_1b[0] = static_cast<uint8_t>(fmpImageTypes[entry[0]]);
            out[slot].pData = packet->pData + offset;
            out[slot].dataSize = size;
            ++slot;
            QXLOG(kLogInfo, "Image Offset:0x%x Image Size:0x%x", offset, size);
        }
    }
    *count = n;
    return QX_SUCCESS;
}

uint32_t Crc32Update(const uint8_t* data, uint32_t length, uint32_t crc) {
    if (!crcReady) buildCrcTable();
    for (uint32_t i = 0; i < length; ++i) crc = crcTable[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

uint32_t Crc32Compute(const uint8_t* data, uint32_t length) { return Crc32Update(data, length, 0); }

bool IsImageCrcGood(const uint8_t* header, uint32_t available) {
    if (available < 60) return false;
    const uint32_t length = rd32(header, 24);
    if (length < 60 || length > available) {
        QXLOG(kLogError, "component length 0x%x outside the image (0x%x)", length, available);
        return false;
    }
    const uint32_t stored = rd32(header, 56);
    const uint32_t computed = Crc32Update(header + 60, length - 60, Crc32Compute(header, 56));
    QXLOG(kLogInfo, "crcFromImage = 0x%x", stored);
    QXLOG(kLogInfo, "crcCalculated = 0x%x", computed);
    return stored == computed;
}

bool DeviceIdCompare(uint16_t imageId, uint16_t ctrlId, uint8_t isSigned) {
    if (imageId == ctrlId) return true;
    const size_t older = sizeof(kOlderFamily) / sizeof(kOlderFamily[0]);
    const size_t newer = sizeof(kNewerFamily) / sizeof(kNewerFamily[0]);
    if (!isSigned && inList(kOlderFamily, older, ctrlId)) {
        QXLOG(kLogInfo, "Match1");
        if (inList(kOlderFamily, older, imageId)) {
            QXLOG(kLogInfo, "Device Ids matches with the support list");
            return true;
        }
    }
    if (isSigned && inList(kNewerFamily, newer, ctrlId)) {
        QXLOG(kLogInfo, "Match1");
        if (inList(kNewerFamily, newer, imageId) || imageId == kNewerCommonId) {
            QXLOG(kLogInfo, "Device Ids matches with the support list");
            return true;
        }
    }
    return false;
}

uint32_t GetFirmwareExtendedImage(uint32_t ctrlId, const uint8_t* image, uint32_t length, uint32_t* header,
                                  uint32_t* size, uint8_t wanted, uint8_t isSigned) {
    if (GetCtrl(ctrlId) == nullptr) {
        QXLOG(kLogError, "pCtrl is Null, ctrlId %d", ctrlId);
        return QX_ERR_INVALID_CTRL;
    }
    uint8_t* raw = nullptr;
    uint32_t rval = GetIOCPage0(ctrlId, &raw);
    std::unique_ptr<uint8_t, void (*)(void*)> page0(raw, std::free);
    if (rval != QX_SUCCESS || raw == nullptr) {
        QXLOG(kLogError, "GetIOCPage0 Failed, ctrlId %d, rval 0x%x", ctrlId, rval);
        return rval != QX_SUCCESS ? rval : QX_ERR_MEMORY_ALLOC_FAILED;
    }
    itimage::Bytes bytes(image, length);
    uint64_t base = 0;
    uint32_t first = 0;
    rval = chainStart(bytes, isSigned, &base, &first);
    if (rval != QX_SUCCESS) return rval;
    uint64_t found = 0;
    itimage::ChainEnd end = itimage::walkExtChain(bytes, base, first, 0, [&](uint8_t type, uint64_t at) {
        uint32_t link = 0;
        bytes.u32(at + 12, &link);
        QXLOG_AS("GetFirmwareExtendedImage", kLogInfo,
                 "fwExtImageHdr->ImageType 0x%x extImageType 0x%x fwExtImageHdr->NextImageHeaderOffset 0x%x", type,
                 wanted, link);
        if (type != wanted) return false;
        if (wanted == kExtImageNvdata && !nvdataMatches(bytes, at, raw, isSigned)) return false;
        found = at;
        return true;
    });
    if (end == itimage::ChainEnd::ZeroLink) {
        QXLOG(kLogError, "NextImageHeaderOffset is zero");
        return QX_ERR_NO_NEXT_IMAGE_HEADER;
    }
    if (end == itimage::ChainEnd::Broken) {
        QXLOG(kLogError, "NextImageHeaderOffset leaves the image or repeats");
        return QX_ERR_NO_NEXT_IMAGE_HEADER;
    }
    uint32_t imageSize = 0;
    bytes.u32(found + 8, &imageSize);
    if (!bytes.has(found, imageSize) || imageSize < itimage::kExtHeaderSize) {
        QXLOG(kLogError, "extended image size 0x%x outside the image", imageSize);
        return QX_ERR_NO_NEXT_IMAGE_HEADER;
    }
    if (wanted == kExtImageNvdata)
        QXLOG(kLogInfo, "Matching IDs");
    else
        QXLOG(kLogInfo, "Found required ImageType 0x%x", wanted);
    *header = static_cast<uint32_t>(found);
    if (size != nullptr) *size = imageSize;
    return QX_SUCCESS;
}

bool DoesFwImageMatchController(const uint8_t* image, uint32_t length, uint32_t ctrlId, uint8_t isSigned) {
    QX_IT_CTRL_S* ctrl = GetCtrl(ctrlId);
    if (ctrl == nullptr) return false;
    const uint16_t device = static_cast<uint16_t>(ctrl->pciDeviceId);
    const uint32_t revision = ctrl->pciRevisionId;
    QXLOG(kLogInfo, "device id = %x revision id = %x", device, revision);
    uint32_t header = 0;
    if (GetFirmwareExtendedImage(ctrlId, image, length, &header, nullptr, kExtImageDevices, isSigned) != QX_SUCCESS) {
        QXLOG(kLogError, "ERROR: Failed to find Supported Devices Extended Image");
        return false;
    }
    itimage::Bytes bytes(image, length);
    const uint64_t data = header + itimage::kExtHeaderSize;
    uint8_t entries = 0;
    bytes.u8(data + 2, &entries);
    bool compatible = false;
    uint8_t lowSeen = 0, highSeen = 0;
    for (uint32_t i = 0; i < entries; ++i) {
        const uint64_t e = data + 8 + 16ull * i;
        uint16_t id = 0;
        uint8_t low = 0, high = 0;
        if (!bytes.u16(e, &id) || !bytes.u8(e + 8, &low) || !bytes.u8(e + 9, &high)) break;
        if (!DeviceIdCompare(id, device, isSigned)) continue;
        compatible = true;
        lowSeen = low;
        highSeen = high;
        if (low <= revision && revision <= high) {
            QXLOG(kLogInfo, "Firmware Image compatible with Controller.");
            return true;
        }
    }
    if (compatible) {
        QXLOG(kLogError, "Firmware revision out of supported range HighPCIRev 0x%x LowPCIRev 0x%x ", highSeen, lowSeen);
        return false;
    }
    QXLOG(kLogError, "ERROR: Firmware image does not support Target Adapter Device ID (%x) ", device);
    for (uint32_t i = 0; i < entries; ++i) {
        uint16_t id = 0;
        if (!bytes.u16(data + 8 + 16ull * i, &id)) break;
        QXLOG(kLogError, "0x%x ", id);
    }
    return false;
}

uint32_t ValidateFirmwareImage(const uint8_t* image, uint32_t length, uint32_t ctrlId, uint8_t* isSigned) {
    if (GetCtrl(ctrlId) == nullptr) {
        QXLOG(kLogError, "pCtrl is Null, ctrlId 0x%x", ctrlId);
        return QX_ERR_INVALID_CTRL;
    }
    itimage::Bytes bytes(image, length);
    uint32_t w0 = 0, w1 = 0;
    if (!bytes.u32(0, &w0) || !bytes.u32(4, &w1)) {
        QXLOG(kLogError, "Failed  0x%x", w0);
        return QX_ERR_IMAGE_SIGNATURE;
    }
    uint32_t header = 0;
    if (w0 == kSignedImageWord) {
        *isSigned = 1;
        QXLOG(kLogInfo, "Checkword matched with MPI26_IMAGE_HEADER_SIGNATURE0_MPI26, isGenericImage %d", 1);
        uint32_t kind = 0;
        if (!bytes.u32(16, &kind) || kind != kCompCbb) {
            QXLOG(kLogError, "Failed  0x%x", kind);
            return QX_ERR_IMAGE_SIGNATURE;
        }
        QXLOG(kLogInfo, "CBB Signature verified sucessfully");
        if (!IsImageCrcGood(image, length)) {
            QXLOG(kLogError, "CRC check failed");
            return QX_ERR_IMAGE_CHECKSUM;
        }
        QXLOG(kLogInfo, "CRC verified successfully");
        uint32_t version = 0;
        bytes.u32(84, &version);
        QXLOG(kLogInfo, "Firmware Version %02d.%02d.%02d.%02d", version >> 24, (version >> 16) & 0xFF,
              (version >> 8) & 0xFF, version & 0xFF);
    } else if (maskPasses(w1)) {
        *isSigned = 0;
        uint32_t at = 0, second = 0;
        if (!bytes.u32(44, &at) || !bytes.u32(at + 4ull, &second) || !maskPasses(second) || !bytes.has(at, 64)) {
            QXLOG(kLogError, "Failed");
            return QX_ERR_IMAGE_SIGNATURE;
        }
        uint32_t sum = 0;
        for (uint32_t i = 0; i + 4 <= length; i += 4) sum += rd32(image, i);
        if (length >= 4 && sum != 0) {
            QXLOG(kLogError, "Image's checksum is invalid!");
            return QX_ERR_IMAGE_CHECKSUM;
        }
        if (((rd16(image, at + 34) >> 8) & 0x0F) == 7) {
            QXLOG(kLogError, "IR FW flashing unsupported!!!");
            return QX_ERR_IR_FW_UNSUPPORTED;
        }
        const uint32_t version = rd32(image, at + 20);
        QXLOG(kLogInfo, "Firmware Version %02d.%02d.%02d.%02d", version >> 24, (version >> 16) & 0xFF,
              (version >> 8) & 0xFF, version & 0xFF);
    } else {
        QXLOG(kLogError, "Failed  0x%x", w0);
        return QX_ERR_IMAGE_SIGNATURE;
    }
    if (!DoesFwImageMatchController(image, length, ctrlId, *isSigned)) {
        QXLOG(kLogError, "Firmware Image not compatible with Controller.");
        return QX_ERR_IMAGE_NOT_COMPATIBLE;
    }
    QXLOG(kLogInfo, "Firmware Image compatible with Controller.");
    if (GetFirmwareExtendedImage(ctrlId, image, length, &header, nullptr, kExtImageNvdata, *isSigned) != QX_SUCCESS) {
        QXLOG(kLogError, "ERROR: Firmware Image does not have a valid NVDATA image! ");
        return QX_ERR_IMAGE_NVDATA;
    }
    const uint32_t nv = rd32(image, header + 72);
    QXLOG(kLogInfo, "Valid NVDATA Image found. ");
    QXLOG(kLogInfo, "NVDATA Version %02x.%02x.%02x.%02x ", nv >> 24, (nv >> 16) & 0xFF, (nv >> 8) & 0xFF, nv & 0xFF);
    return QX_SUCCESS;
}

const char* GetIocStatusName(uint32_t code) { return qxcore::IocStatusName(code, "Task Management Failed"); }

int CompareTag8(const uint8_t* data, const char* tag) { return qxcore::MatchSaveTag(data, tag); }

uint8_t HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
    return 0xFF;
}

bool ConvertDec(const char* text, uint32_t* out) {
    uint32_t value = 0;
    bool ok = *text != '\0';
    for (; *text != '\0'; ++text) {
        const uint8_t digit = HexDigitValue(*text);
        if (digit > 9) {
            ok = false;
            break;
        }
        const uint32_t next = value * 10 + digit;
        if (next / 10 != value) {
            QXLOG(kLogError, "Value Overwrapped");
            ok = false;
            break;
        }
        value = next;
    }
    *out = value;
    return ok;
}

int ComparePageData(const uint8_t* first, const uint8_t* second, uint32_t length) {
    for (uint32_t i = 0; i < length; ++i) {
        if (first[i] != second[i]) {
            QXLOG(kLogInfo, "Mismatch at page length 0x%x", i);
            return 0;
        }
    }
    return 1;
}

}  // namespace qxit
