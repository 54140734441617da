// Option-ROM images: every PCIR offset and image length is bounded by the image, and an image
// length of 0 is refused so that no walk stands still.
#include "libs/quarrix_it/ItBios.h"

#include <cstring>

#include "libs/quarrix_it/ItFlash.h"
#include "libs/quarrix_it/ItImage.h"
#include "libs/quarrix_it/ItLog.h"
#include "libs/quarrix_it/ItState.h"
#include "libs/quarrix_it/ItUpload.h"

namespace qxit {

namespace {

const uint8_t kWhat[4] = {0x40, 0x28, 0x23, 0x29};
const uint16_t kOlderFamily[] = {0x0090, 0x0091, 0x0094, 0x0095, 0x0096, 0x0097};
const uint16_t kNewerIds[] = {0x00E4, 0x00E5, 0x00E6, 0x00E7};
const uint32_t kMaxRegion = 4u << 20;

// The PCIR structure's offset when it lies inside the image with its 24 bytes, else 0.
uint32_t pcirOf(const uint8_t* image, uint32_t length) {
    if (length < 26) return 0;
    const uint32_t pcir = rd16(image, 24);
    if (pcir + 24ull >= length || std::memcmp(image + pcir, "PCIR", 4) != 0) return 0;
    return pcir;
}

// The image's own length from its PCIR, bounded by the bytes there are; 0 when unknown.
uint32_t romLength(const uint8_t* image, uint32_t length) {
    const uint32_t pcir = pcirOf(image, length);
    if (pcir == 0) return 0;
    const uint32_t units = rd16(image, pcir + 16) * 512u;
    return units <= length ? units : 0;
}

bool hasWhat(const uint8_t* image, uint32_t length) {
    for (uint32_t i = 0; i + 4 <= length; ++i)
        if (std::memcmp(image + i, kWhat, 4) == 0) return true;
    return false;
}

void append(std::vector<uint8_t>* to, const std::vector<uint8_t>& part) {
    to->insert(to->end(), part.begin(), part.end());
}

}  // namespace

uint32_t BiosDeviceFamily(uint16_t deviceId) {
    for (uint16_t id : kOlderFamily)
        if (id == deviceId) return 1;
    for (uint32_t i = 0; i < sizeof(kNewerIds) / sizeof(kNewerIds[0]); ++i)
        if (kNewerIds[i] == deviceId) return 10 + i;
    return deviceId + 100u;
}

bool IsBiosDeviceCompatible(uint16_t imageId, uint16_t ctrlId, uint8_t codeType) {
    return codeType == kCodeEfi || BiosDeviceFamily(imageId) == BiosDeviceFamily(ctrlId);
}

uint32_t verifyBiosFcodeImage(uint16_t ctrlDeviceId, const uint8_t* image, uint32_t length, uint8_t codeType,
                              bool skipType) {
    if (codeType == kCodeRegion) return QX_SUCCESS;
    if (length < 26) {
        QXLOG(kLogError, "Image's ROM signature %04x is invalid!", 0u);
        return QX_ERR_BIOS_SIGNATURE;
    }
    const uint16_t signature = rd16(image, 0);
    if (signature == 0xBB55) {
        QXLOG(kLogInfo, "This appears to be the special non-functional (blank) image!");
        return QX_SUCCESS;
    }
    if (signature != 0xAA55) {
        QXLOG(kLogError, "Image's ROM signature %04x is invalid!", signature);
        return QX_ERR_BIOS_SIGNATURE;
    }
    const uint32_t pcir = rd16(image, 24);
    if (pcir + 24ull >= length) {
        QXLOG(kLogError, "Image's PCIR offset %04x is invalid!", pcir);
        return QX_ERR_BIOS_IMAGE;
    }
    if (std::memcmp(image + pcir, "PCIR", 4) != 0) {
        QXLOG(kLogError, "Image's PCIR signature is invalid!");
        return QX_ERR_BIOS_SIGNATURE;
    }
    const uint16_t imageId = rd16(image, pcir + 6);
    if (!IsBiosDeviceCompatible(imageId, ctrlDeviceId, codeType)) {
        QXLOG(kLogError, "Image's PCI Device ID %04x is not compatible!", imageId);
        return QX_ERR_BIOS_IMAGE;
    }
    if (skipType) return QX_SUCCESS;
    if (image[pcir + 20] != codeType) {
        QXLOG(kLogError, "Image's PCI Type 0x%x is not correct!", image[pcir + 20]);
        return QX_ERR_BIOS_IMAGE;
    }
    if (codeType != kCodeX86 && !hasWhat(image, length)) return QX_SUCCESS;
    uint8_t sum = 0;
    for (uint32_t i = 0; i < length; ++i) sum = static_cast<uint8_t>(sum + image[i]);
    if (sum != 0) {
        QXLOG(kLogError, "Image's checksum is invalid!");
        QXLOG(kLogError, "The image appears to be corrupted, proceed with caution");
        return QX_ERR_BIOS_CHECKSUM;
    }
    return QX_SUCCESS;
}

int fixupBiosFcodeImage(uint16_t ctrlDeviceId, uint8_t* image, uint32_t length, bool isLast) {
    if (length >= 26) {
        const uint32_t pcir = rd16(image, 24);
        if (pcir + 24ull < length) {
            if (std::memcmp(image + pcir, "PCIR", 4) == 0) {
                QXLOG(kLogInfo, "before pcir->deviceId 0x%x", rd16(image, pcir + 6));
                if (image[pcir + 20] != kCodeLeftAlone) wr16(image, pcir + 6, ctrlDeviceId);
                image[pcir + 21] = static_cast<uint8_t>(isLast ? image[pcir + 21] | 0x80 : image[pcir + 21] & 0x7F);
                QXLOG(kLogInfo, "after pcir->deviceId 0x%x", rd16(image, pcir + 6));
            }
            const uint32_t units = rd16(image, pcir + 16) * 512u;
            if (units != 0 && units <= length) length = units;
        }
    }
    if (length <= 1) {
        if (length == 1) image[0] = 0;
        return 1;
    }
    uint8_t sum = 0;
    for (uint32_t i = 0; i + 1 < length; ++i) sum = static_cast<uint8_t>(sum + image[i]);
    image[length - 1] = static_cast<uint8_t>(0x100 - sum);
    return 1;
}

uint32_t printWhatString(const char* label, const uint8_t* image, uint32_t length) {
    for (uint32_t i = 0; i + 4 <= length; ++i) {
        if (std::memcmp(image + i, kWhat, 4) != 0) continue;
        uint32_t end = i + 4;
        while (end < length && image[end] != 0 && image[end] != '\n' && image[end] != '"' && image[end] != '>') ++end;
        QXLOG(kLogInfo, "%s image's version is %.*s", label, static_cast<int>(end - i - 4),
              reinterpret_cast<const char*>(image + i + 4));
        return length;
    }
    return 0;
}

int GetCoreImage(const uint8_t* region, uint32_t length, CoreImages* out) {
    uint32_t at = 0;
    while (at < length) {
        const uint8_t* image = region + at;
        const uint32_t room = length - at;
        const uint32_t own = romLength(image, room);
        const uint32_t pcir = pcirOf(image, room);
        const uint8_t code = pcir != 0 ? image[pcir + 20] : static_cast<uint8_t>(kCodeLeftAlone);
        std::vector<uint8_t>* part = code == kCodeX86     ? &out->x86
                                     : code == kCodeEfi   ? &out->efi
                                     : code == kCodeFcode ? &out->fcode
                                                          : nullptr;
        // Another code type, or an image whose length is not known, starts the remainder.
        if (part == nullptr || own == 0 || !part->empty()) {
            out->extra.assign(image, image + room);
            break;
        }
        part->assign(image, image + own);
        at += own;
    }
    return 0;
}

int SplitFirstRomImage(std::vector<uint8_t>* image, std::vector<uint8_t>* remainder) {
    const uint32_t own = romLength(image->data(), static_cast<uint32_t>(image->size()));
    if (own != 0 && own < image->size()) {
        remainder->assign(image->begin() + own, image->end());
        image->resize(own);
    }
    return 1;
}

uint32_t doBiosFcodeUpload(uint32_t ctrlId, uint8_t codeType, std::vector<uint8_t>* out) {
    out->clear();
    uint32_t size = 0;
    uint32_t rval = UploadImage(ctrlId, kImageOptionRom, nullptr, 0, 0, &size);
    if (rval != QX_SUCCESS && rval != QX_ERR_INCORRECT_DATA_SIZE) {
        QXLOG(kLogError, "Upload failed, retVal = 0x%x", rval);
        return rval;
    }
    if (size == 0) return QX_SUCCESS;
    if (size > kMaxRegion) return QX_ERR_MEMORY_ALLOC_FAILED;
    std::vector<uint8_t> region(size, 0);
    rval = UploadImage(ctrlId, kImageOptionRom, region.data(), size, 0, nullptr);
    if (rval != QX_SUCCESS) {
        QXLOG(kLogError, "Upload failed, retVal = 0x%x", rval);
        return rval;
    }
    uint32_t at = size >= 4 && rd32(region.data(), 0) == kSignedImageWord ? kCompHeaderSize : 0;
    while (at < size) {
        const uint8_t* image = region.data() + at;
        const uint32_t room = size - at;
        QXLOG(kLogInfo, "checkword = 0x%x", room >= 4 ? rd32(image, 0) : 0u);
        const uint16_t signature = room >= 2 ? rd16(image, 0) : 0;
        if (signature != 0xAA55 && signature != 0xBB55) {
            // Erased flash past the last image ends the region.
            if (signature == 0xFFFF || signature == 0) break;
            QXLOG(kLogError, "Image's ROM signature %04x is invalid, retVal = 0x%x", signature, QX_ERR_BIOS_SIGNATURE);
            return QX_ERR_BIOS_SIGNATURE;
        }
        const uint32_t pcir = pcirOf(image, room);
        const uint32_t own = romLength(image, room);
        if (pcir == 0 || own == 0) {
            QXLOG(kLogError, "Image's PCIR signature is invalid, retVal = 0x%x", QX_ERR_BIOS_SIGNATURE);
            return QX_ERR_BIOS_SIGNATURE;
        }
        const uint8_t code = image[pcir + 20];
        if (code == codeType) out->insert(out->end(), image, image + own);
        if (code == kCodeLeftAlone && own > 59 && std::memcmp(image + 4, "QenL", 4) == 0 && image[52] == 2) {
            const uint8_t kind = image[59] >> 4;
            if ((kind == 1 && codeType == kCodeX86) || (kind == 3 && codeType == kCodeEfi))
                out->insert(out->end(), image, image + own);
        }
        at += own;
    }
    return QX_SUCCESS;
}

uint32_t doBiosFcodeDownload(const QxLibCmdParam* packet, uint16_t ctrlDeviceId, bool isSigned) {
    const uint8_t* data = static_cast<const uint8_t*>(packetData(packet));
    std::vector<uint8_t> image(data, data + packet->dataSize);
    QXLOG(kLogTrace, "Entry, Full length of the image = %x", packet->dataSize);
    uint8_t code;
    switch (packet->cmdParam_1b[0]) {
        case 1:
            code = kCodeX86;
            break;
        case 2:
            code = kCodeFcode;
            break;
        case 3:
            code = kCodeEfi;
            break;
        case 6:
            code = kCodeRegion;
            break;
        default:
            QXLOG(kLogError, "Invalid Type = 0x%x", packet->cmdParam_1b[0]);
            return QX_ERR_BIOS_IMAGE;
    }
    QXLOG(kLogInfo, "Type = 0x%x", packet->cmdParam_1b[0]);
    const uint32_t length = static_cast<uint32_t>(image.size());
    if (code == kCodeX86 && isSigned) {
        if (length < kCompHeaderSize || !IsImageCrcGood(image.data(), length)) {
            QXLOG(kLogError, "CRC check failed");
            return QX_ERR_BIOS_CHECKSUM;
        }
        uint32_t rval =
            verifyBiosFcodeImage(ctrlDeviceId, image.data() + kCompHeaderSize, length - kCompHeaderSize, code, true);
        if (rval != QX_SUCCESS) return rval;
        return doFwDownload(packet->ctrlId, kDownloadOptionRom, image.data(), length, 0);
    }
    if (code == kCodeRegion) return doFwDownload(packet->ctrlId, kDownloadOptionRom, image.data(), length, 0);
    uint32_t rval = verifyBiosFcodeImage(ctrlDeviceId, image.data(), length, code, isSigned);
    if (rval != QX_SUCCESS) return rval;
    CoreImages fresh;
    GetCoreImage(image.data(), length, &fresh);
    const uint8_t kinds[3] = {kCodeX86, kCodeEfi, kCodeFcode};
    const char* labels[3] = {"x86 BIOS", "EFI BIOS", "FCODE"};
    std::vector<uint8_t>* newParts[3] = {&fresh.x86, &fresh.efi, &fresh.fcode};
    std::vector<uint8_t> parts[3], kept[2];
    bool keptAny = false;
    for (int k = 0; k < 3; ++k) {
        if (kinds[k] == code) {
            parts[k] = *newParts[k];
            printWhatString(labels[k], parts[k].data(), static_cast<uint32_t>(parts[k].size()));
            rval = verifyBiosFcodeImage(ctrlDeviceId, parts[k].data(), static_cast<uint32_t>(parts[k].size()), kinds[k],
                                        false);
            if (rval != QX_SUCCESS) return rval;
            continue;
        }
        rval = doBiosFcodeUpload(packet->ctrlId, kinds[k], &parts[k]);
        if (rval != QX_SUCCESS) return rval;
        if (parts[k].empty()) {
            QXLOG(kLogInfo, "No %s image exists in FLASH, and image won't be downloaded", labels[k]);
            continue;
        }
        keptAny = true;
        if (k < 2) SplitFirstRomImage(&parts[k], &kept[k]);
        printWhatString(labels[k], parts[k].data(), static_cast<uint32_t>(parts[k].size()));
    }
    for (int k = 0; k < 3; ++k) {
        bool last = true;
        for (int later = k + 1; later < 3; ++later) last = last && parts[later].empty();
        if (!parts[k].empty())
            fixupBiosFcodeImage(ctrlDeviceId, parts[k].data(), static_cast<uint32_t>(parts[k].size()), last);
    }
    std::vector<uint8_t> region;
    for (int k = 0; k < 3; ++k) append(&region, parts[k]);
    append(&region, fresh.extra);
    append(&region, kept[0]);
    append(&region, kept[1]);
    QXLOG(kLogInfo,
          "image1Len = 0x%x, image2Len = 0x%x, image3Len = 0x%x extraSize = 0x%x image4Len = 0x%x image5Len = 0x%x",
          static_cast<uint32_t>(parts[0].size()), static_cast<uint32_t>(parts[1].size()),
          static_cast<uint32_t>(parts[2].size()), static_cast<uint32_t>(fresh.extra.size()),
          static_cast<uint32_t>(kept[0].size()), static_cast<uint32_t>(kept[1].size()));
    if (region.empty()) {
        if (!keptAny) return 1;
        region.assign(512, 0xFF);
    }
    return doFwDownload(packet->ctrlId, kDownloadOptionRom, region.data(), static_cast<uint32_t>(region.size()), 0);
}

}  // namespace qxit
