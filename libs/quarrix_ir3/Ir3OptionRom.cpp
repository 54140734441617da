// Option-ROM images: every PCIR offset and image length is checked against the bytes there are,
// and an image length of 0 never leaves a walk where it was.
#include "libs/quarrix_ir3/Ir3OptionRom.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "libs/quarrix_ir3/Ir3CtrlInfo.h"
#include "libs/quarrix_ir3/Ir3Debug.h"
#include "libs/quarrix_ir3/Ir3Flash.h"
#include "libs/quarrix_ir3/Ir3Status.h"
#include "libs/quarrix_ir3/Ir3Upload.h"

namespace qxir3 {

namespace {

const uint16_t kRomSignature = 0xAA55;
const uint16_t kBlankSignature = 0xBB55;
const uint8_t kWhatString[4] = {0x40, 0x28, 0x23, 0x29};
const uint32_t kRomWindow = 65536;
const uint32_t kRomBlock = 512;
// The PCIR fields read here end before byte 32 of the structure.
const uint32_t kPcirRead = 32;
const uint8_t kLastImage = 0x80;

struct IdRange {
    uint16_t first;
    uint16_t count;
};
// The chip generation's PCI device ids that EFI images may carry.
const IdRange kEfiRanges[] = {{0x0090, 8}, {0x00E0, 10}};
// One device family: a controller of it takes an image of any of these ids.
const uint16_t kFamilyIds[] = {0x0090, 0x0091, 0x0094, 0x0095, 0x0096, 0x0097, 0x00E0, 0x00E1,
                               0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7, 0x00E8, 0x00E9};
const uint32_t kFamily = 6;

struct FreeDeleter {
    void operator()(uint8_t* p) const { std::free(p); }
};
using Heap = std::unique_ptr<uint8_t, FreeDeleter>;

Heap zeroedHeap(uint32_t size) { return Heap(static_cast<uint8_t*>(std::calloc(1, size != 0 ? size : 1))); }

// The PCIR structure's offset when its fields lie inside the image, else 0 (it never sits at 0).
uint32_t pcirOf(const uint8_t* image, uint32_t length) {
    if (length < 26) return 0;
    const uint32_t pcir = rd16(image, 24);
    if (pcir == 0 || pcir + 24ull >= length || std::memcmp(image + pcir, "PCIR", 4) != 0) return 0;
    return pcir;
}

uint32_t pcirLength(const uint8_t* image, uint32_t pcir) { return rd16(image, pcir + 16) * kRomBlock; }

bool validSignature(uint16_t signature) { return signature == kRomSignature || signature == kBlankSignature; }

// The offset of the first what-string marker at or after from, or length when there is none.
uint32_t findWhat(const uint8_t* image, uint32_t length, uint32_t from) {
    for (uint32_t i = from; i + 4 <= length; ++i)
        if (std::memcmp(image + i, kWhatString, 4) == 0) return i;
    return length;
}

// The end of a version text starting at from.
uint32_t textEnd(const uint8_t* image, uint32_t length, uint32_t from) {
    uint32_t end = from;
    while (end < length && image[end] != 0 && image[end] != '"' && image[end] != '>' && image[end] != '\n') ++end;
    return end;
}

uint32_t digit(uint8_t c) { return c >= '0' && c <= '9' ? static_cast<uint32_t>(c - '0') : 0; }

// A.BC.DE.FG from the first what-string; a non-digit reads as 0, a text too short gives 0.
uint32_t fcodeVersion(const uint8_t* image, uint32_t length) {
    const uint32_t marker = findWhat(image, length, 0);
    if (marker == length) return 0;
    const uint32_t start = marker + 4;
    const uint32_t end = textEnd(image, length, start);
    uint32_t at = end;
    static const char kKey[] = "Version";
    for (uint32_t i = start; i + 7 <= end; ++i) {
        if (std::memcmp(image + i, kKey, 7) == 0) {
            at = i + 8;
            break;
        }
    }
    if (at + 9 >= length) return 0;
    const uint8_t* c = image + at;
    const uint32_t low = c[8] == '(' ? 0 : digit(c[8]) * 10 + digit(c[9]);
    return digit(c[0]) << 24 | (digit(c[2]) * 10 + digit(c[3])) << 16 | (digit(c[5]) * 10 + digit(c[6])) << 8 | low;
}

// The version word of one image of known PCIR and length; avail bytes can be read from image.
uint32_t imageVersion(const uint8_t* image, uint32_t length, uint32_t avail, uint32_t pcir, uint8_t code) {
    const uint32_t revision = rd16(image, pcir + 18);
    switch (code) {
        case kRomX86: {
            const uint32_t at = pcir + (image[pcir + 12] > 2 ? 28u : 24u);
            if (at + 2 > avail) return revision << 16;
            return revision << 16 | static_cast<uint32_t>(image[at]) << 8 | image[at + 1];
        }
        case kRomEfi:
            return revision << 16 | rd16(image, 26);
        case kRomFcode:
            return fcodeVersion(image, length);
        default:
            return 0;
    }
}

bool isCompanionOf(const uint8_t* image, uint32_t length, uint8_t code, uint8_t kind) {
    if (code != kRomCompanion || length < 60 || std::memcmp(image + 4, "QENL", 4) != 0 || image[52] != 2) return false;
    const uint8_t owner = image[59] >> 4;
    return (owner == 1 && kind == kRomX86) || (owner == 3 && kind == kRomEfi);
}

uint8_t byteSum(const uint8_t* data, uint32_t length) {
    uint8_t sum = 0;
    for (uint32_t i = 0; i < length; ++i) sum = static_cast<uint8_t>(sum + data[i]);
    return sum;
}

uint32_t regionSize(uint32_t ctrlId, uint32_t* size) {
    *size = 0;
    return UploadImage(ctrlId, kDownloadOptionRom, nullptr, 0, 0, size);
}

// Replaces *buffer by a zeroed one of size bytes.
bool grow(Heap* buffer, uint32_t* capacity, uint32_t size) {
    Heap bigger = zeroedHeap(size);
    if (!bigger) return false;
    *buffer = std::move(bigger);
    *capacity = size;
    return true;
}

void append(std::vector<uint8_t>* to, const std::vector<uint8_t>& from) {
    to->insert(to->end(), from.begin(), from.end());
}

}  // namespace

uint32_t GetDeviceFamily(uint16_t deviceId) {
    for (uint16_t id : kFamilyIds)
        if (id == deviceId) return kFamily;
    return deviceId + 100u;
}

bool IsPciDeviceIdCompatible(uint16_t imageDeviceId, uint16_t ctrlDeviceId, uint8_t kind) {
    if (kind == kRomEfi) {
        for (const IdRange& r : kEfiRanges)
            if (imageDeviceId >= r.first && imageDeviceId < r.first + r.count) return true;
        return false;
    }
    return GetDeviceFamily(imageDeviceId) == GetDeviceFamily(ctrlDeviceId);
}

uint32_t verifyBiosFcodeImage(uint16_t ctrlDeviceId, const uint8_t* image, uint32_t length, uint8_t kind) {
    const uint16_t signature = length >= 2 ? rd16(image, 0) : 0;
    if (signature == kBlankSignature) {
        QXDebugLog("verifyBiosFcodeImage: This appears to be the special non-functional (blank) image!\n");
        return QX_SUCCESS;
    }
    if (signature != kRomSignature) {
        QXDebugLog("verifyBiosFcodeImage: Image's ROM signature %04x is invalid!\n", signature);
        return QX_ERR_BIOS_SIGNATURE;
    }
    if ((kind == kRomX86 || findWhat(image, length, 0) != length) && byteSum(image, length) != 0) {
        QXDebugLog("verifyBiosFcodeImage: Image's checksum is invalid!\n");
        QXDebugLog("  The image appears to be corrupted, proceed with caution\n");
        return QX_ERR_BIOS_CHECKSUM;
    }
    const uint32_t pcir = length >= 26 ? rd16(image, 24) : 0;
    if (length < 26 || pcir + 24ull >= length) {
        QXDebugLog("verifyBiosFcodeImage: Image's PCIR offset %04x is invalid!\n", pcir);
        return QX_ERR_BIOS_IMAGE;
    }
    if (std::memcmp(image + pcir, "PCIR", 4) != 0) {
        QXDebugLog("verifyBiosFcodeImage: Image's PCIR signature is invalid!\n");
        return QX_ERR_BIOS_SIGNATURE;
    }
    const uint16_t imageDeviceId = rd16(image, pcir + 6);
    if (!IsPciDeviceIdCompatible(imageDeviceId, ctrlDeviceId, kind)) {
        QXDebugLog("verifyBiosFcodeImage: Image's PCI Device ID %04x is not compatible!\n", imageDeviceId);
        return QX_ERR_BIOS_IMAGE;
    }
    if (image[pcir + 20] != kind) {
        QXDebugLog("verifyBiosFcodeImage: Image's PCI Type %d is not correct!\n", image[pcir + 20]);
        return QX_ERR_BIOS_IMAGE;
    }
    return QX_SUCCESS;
}

void GetCoreImage(const uint8_t* file, uint32_t length, RomParts* parts) {
    uint32_t at = 0;
    while (at < length) {
        const uint8_t* image = file + at;
        const uint32_t room = length - at;
        const uint32_t pcir = pcirOf(image, room);
        if (pcir == 0) {
            QXDebugLog("GetCoreImage: no PCIR at offset 0x%x, the rest is dropped\n", at);
            return;
        }
        const uint8_t code = image[pcir + 20];
        RomPart* part = code == kRomX86     ? &parts->x86
                        : code == kRomEfi   ? &parts->efi
                        : code == kRomFcode ? &parts->fcode
                                            : nullptr;
        if (part == nullptr) {
            parts->extra.bytes.assign(image, image + room);
            parts->extra.offset = at;
            return;
        }
        const uint32_t own = pcirLength(image, pcir);
        if (own == 0 || own > room) {
            QXDebugLog("GetCoreImage: image length 0x%x at offset 0x%x does not fit, the rest is dropped\n", own, at);
            return;
        }
        part->bytes.assign(image, image + own);
        part->offset = at;
        at += own;
    }
}

uint32_t doBiosFcodeUpload(uint32_t ctrlId, std::vector<uint8_t>* out, uint8_t kind) {
    out->clear();
    uint32_t size = 0;
    uint32_t rval = regionSize(ctrlId, &size);
    if (rval != QX_SUCCESS) {
        QXDebugLog("doBiosFcodeUpload: Upload failed, retVal = 0x%x\n", rval);
        return rval;
    }
    uint32_t capacity = kRomWindow;
    Heap buffer = zeroedHeap(capacity);
    if (!buffer) {
        QXDebugLog("doBiosFcodeUpload: imageBuf memory allocation failed");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    uint32_t offset = 0;
    while (offset < size) {
        const uint32_t room = size - offset;
        const uint32_t window = capacity < room ? capacity : room;
        uint32_t actual = 0;
        rval = UploadImage(ctrlId, kDownloadOptionRom, buffer.get(), window, offset, &actual);
        if (rval != QX_SUCCESS) {
            QXDebugLog("doBiosFcodeUpload: Upload failed, retVal = 0x%x\n", rval);
            out->clear();
            return rval;
        }
        const uint8_t* image = buffer.get();
        const uint16_t signature = window >= 2 ? rd16(image, 0) : 0;
        if (!validSignature(signature)) {
            QXDebugLog("doBiosFcodeUpload: Image's ROM signature %04x is invalid, retVal = 0x%x\n", signature,
                       QX_ERR_BIOS_SIGNATURE);
            out->clear();
            return QX_ERR_BIOS_SIGNATURE;
        }
        const uint32_t pcirAt = window >= 26 ? rd16(image, 24) : 0;
        const uint32_t pcirNeed = pcirAt + kPcirRead;
        if (pcirNeed > window && pcirNeed <= room && pcirNeed > capacity) {
            if (!grow(&buffer, &capacity, pcirNeed)) {
                QXDebugLog("doBiosFcodeUpload: Memory alloc failed\n");
                out->clear();
                return QX_ERR_MEMORY_ALLOC_FAILED;
            }
            continue;
        }
        const uint32_t pcir = pcirNeed <= window ? pcirOf(image, window) : 0;
        const uint32_t own = pcir != 0 ? pcirLength(image, pcir) : 0;
        // An image of length 0, or one running past the region, would leave the walk standing.
        if (pcir == 0 || own == 0 || own > room) {
            QXDebugLog("doBiosFcodeUpload: Image's PCIR signature is invalid, retVal = 0x%x\n", QX_ERR_BIOS_SIGNATURE);
            out->clear();
            return QX_ERR_BIOS_SIGNATURE;
        }
        if (own > capacity) {
            if (!grow(&buffer, &capacity, own)) {
                QXDebugLog("doBiosFcodeUpload: Memory alloc failed\n");
                out->clear();
                return QX_ERR_MEMORY_ALLOC_FAILED;
            }
            continue;
        }
        const uint8_t code = image[pcir + 20];
        if (code == kind)
            out->assign(image, image + own);
        else if (isCompanionOf(image, own, code, kind))
            out->insert(out->end(), image, image + own);
        offset += own;
    }
    return QX_SUCCESS;
}

void SplitRomImageTail(std::vector<uint8_t>* image, std::vector<uint8_t>* tail) {
    const uint32_t length = static_cast<uint32_t>(image->size());
    const uint32_t pcir = pcirOf(image->data(), length);
    if (pcir == 0) return;
    const uint32_t own = pcirLength(image->data(), pcir);
    if (own == 0 || own >= length) return;
    tail->assign(image->begin() + own, image->end());
    image->resize(own);
}

void FixupRomImage(uint16_t ctrlDeviceId, uint8_t* image, uint32_t length, bool last) {
    const uint32_t pcir = pcirOf(image, length);
    if (pcir != 0) {
        if (image[pcir + 20] != kRomCompanion) wr16(image, pcir + 6, ctrlDeviceId);
        image[pcir + 21] = static_cast<uint8_t>(last ? image[pcir + 21] | kLastImage : image[pcir + 21] & ~kLastImage);
        const uint32_t own = pcirLength(image, pcir);
        if (own != 0 && own <= length) length = own;
    }
    if (length == 0) return;
    image[length - 1] = static_cast<uint8_t>(0x100 - byteSum(image, length - 1));
}

void LogRomImageVersion(const char* label, const uint8_t* image, uint32_t length) {
    uint32_t marker = findWhat(image, length, 0);
    if (marker != length) {
        uint32_t start = marker + 4;
        uint32_t end = textEnd(image, length, start);
        QXDebugLog("%s image's version is %.*s\n", label, static_cast<int>(end - start),
                   reinterpret_cast<const char*>(image + start));
        while ((marker = findWhat(image, length, end)) != length) {
            start = marker + 4;
            end = textEnd(image, length, start);
            QXDebugLog("  %.*s\n", static_cast<int>(end - start), reinterpret_cast<const char*>(image + start));
        }
        return;
    }
    const uint32_t pcir = pcirOf(image, length);
    if (pcir == 0) return;
    const uint8_t code = image[pcir + 20];
    if (code == kRomFcode) {
        for (uint32_t i = 0; i + 5 <= length; ++i) {
            if (image[i] != 0x12 || std::memcmp(image + i + 2, "QEN", 3) != 0) continue;
            const uint32_t room = length - i - 2;
            const uint32_t n = image[i + 1] < room ? image[i + 1] : room;
            QXDebugLog("%s image's version is %.*s\n", label, static_cast<int>(n),
                       reinterpret_cast<const char*>(image + i + 2));
            return;
        }
    } else if (code == kRomEfi && image[4] == 0xF1 && image[5] == 0x0E) {
        const uint32_t revision = rd16(image, pcir + 18);
        QXDebugLog("%s image's version is %d.%02d.%02d.%02d\n", label, revision >> 13, (revision >> 8) & 0x1F,
                   (revision >> 4) & 0xF, revision & 0xF);
    }
}

uint32_t doBiosFcodeDownload(QxLibCmdParam* packet, const uint8_t* iocPage0) {
    const uint32_t ctrlId = packet->ctrlId;
    const uint8_t* data = static_cast<const uint8_t*>(packetData(packet));
    const uint32_t length = data != nullptr ? packet->dataSize : 0;
    QXDebugLog("DoBiosFcodeDownload : Full length of the image = %x\n", length);
    Heap file = zeroedHeap(length);
    if (!file) {
        QXDebugLog("doBiosFcodeDownload: Memory alloc failed\n");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    if (length != 0) std::memcpy(file.get(), data, length);
    uint8_t kind;
    switch (packet->cmdParam_1b[8]) {
        case 1:
            kind = kRomX86;
            break;
        case 2:
            kind = kRomFcode;
            break;
        case 3:
            kind = kRomEfi;
            break;
        default:
            QXDebugLog("doBiosFcodeDownload: Invalid Type = 0x%x\n", packet->cmdParam_1b[8]);
            return QX_ERR_BIOS_IMAGE;
    }
    QXDebugLog("doBiosFcodeDownload: Flash Type = 0x%x\n", kind);
    const uint16_t deviceId = rd16(iocPage0, 14);
    uint32_t rval = verifyBiosFcodeImage(deviceId, file.get(), length, kind);
    if (rval != QX_SUCCESS) return rval;

    RomParts parts;
    GetCoreImage(file.get(), length, &parts);
    const uint8_t kinds[3] = {kRomX86, kRomEfi, kRomFcode};
    const char* labels[3] = {"x86 BIOS", "EFI BIOS", "FCODE"};
    const RomPart* fileParts[3] = {&parts.x86, &parts.efi, &parts.fcode};
    std::vector<uint8_t> used[3], tails[2];
    bool flashSupplied = false;
    for (int k = 0; k < 3; ++k) {
        if (kinds[k] == kind) {
            const std::vector<uint8_t>& part = fileParts[k]->bytes;
            LogRomImageVersion(labels[k], part.data(), static_cast<uint32_t>(part.size()));
            rval = verifyBiosFcodeImage(deviceId, part.data(), static_cast<uint32_t>(part.size()), kinds[k]);
            if (rval != QX_SUCCESS) return rval;
            continue;
        }
        if (doBiosFcodeUpload(ctrlId, &used[k], kinds[k]) != QX_SUCCESS || used[k].empty()) {
            QXDebugLog("doBiosFcodeDownload:No %s image exists in FLASH, and image won't be downloaded\n", labels[k]);
            used[k].clear();
            continue;
        }
        if (k < 2) SplitRomImageTail(&used[k], &tails[k]);
        LogRomImageVersion(labels[k], used[k].data(), static_cast<uint32_t>(used[k].size()));
        flashSupplied = true;
    }
    // The file's image of a kind takes the place of the one read from flash.
    for (int k = 0; k < 3; ++k)
        if (!fileParts[k]->bytes.empty()) used[k] = fileParts[k]->bytes;
    for (int k = 0; k < 3; ++k) {
        if (used[k].empty()) continue;
        bool last = true;
        for (int later = k + 1; later < 3; ++later) last = last && used[later].empty();
        FixupRomImage(deviceId, used[k].data(), static_cast<uint32_t>(used[k].size()), last);
    }
    const std::vector<uint8_t>& extra = parts.extra.bytes;
    QXDebugLog("image1Len = %x, image2Len = %x, image3Len = %x extraSize = %x image4Len = %x image5Len = %x",
               static_cast<uint32_t>(used[0].size()), static_cast<uint32_t>(used[1].size()),
               static_cast<uint32_t>(used[2].size()), static_cast<uint32_t>(extra.size()),
               static_cast<uint32_t>(tails[0].size()), static_cast<uint32_t>(tails[1].size()));
    std::vector<uint8_t> region;
    for (const std::vector<uint8_t>& part : used) append(&region, part);
    append(&region, extra);
    append(&region, tails[0]);
    append(&region, tails[1]);
    if (region.empty()) {
        if (!flashSupplied) return kRomNothingToDownload;
        region.assign(kRomBlock, 0xFF);
    }
    return doFwDownload(ctrlId, kDownloadOptionRom, region.data(), static_cast<int64_t>(region.size()), 0);
}

uint32_t GetAllBiosVersions(uint32_t ctrlId, uint32_t versions[3]) {
    QXDebugLog("GetAllBiosVersions: Entry");
    uint32_t x86 = 0, fcode = 0, efi = 0;
    auto store = [&]() {
        versions[0] = x86;
        versions[1] = fcode;
        versions[2] = efi;
    };
    uint32_t size = 0;
    uint32_t rval = regionSize(ctrlId, &size);
    if (rval != QX_SUCCESS) {
        QXDebugLog("GetAllBiosVersions: UploadImage failed. Return value = 0x%x", rval);
        store();
        return rval;
    }
    uint32_t capacity = kRomWindow;
    Heap buffer = zeroedHeap(capacity);
    if (!buffer) {
        QXDebugLog("GetAllBiosVersions: imageBuf memory allocation failed");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    uint32_t windowAt = 0;
    bool done = false;
    while (!done && windowAt < size) {
        const uint32_t window = capacity < size - windowAt ? capacity : size - windowAt;
        uint32_t actual = 0;
        rval = UploadImage(ctrlId, kDownloadOptionRom, buffer.get(), window, windowAt, &actual);
        if (rval != QX_SUCCESS) {
            QXDebugLog("GetAllBiosVersions: UploadImage failed. Return value = 0x%x", rval);
            store();
            return rval;
        }
        uint32_t at = 0;
        while (at < window) {
            const uint8_t* image = buffer.get() + at;
            const uint32_t room = window - at;
            uint32_t need = 0;
            if (room < 2 || !validSignature(rd16(image, 0))) {
                at += kRomBlock;
                continue;
            }
            if (room < 26 || rd16(image, 24) + kPcirRead > room) {
                need = (room < 26 ? 26u : rd16(image, 24)) + kPcirRead;
            } else {
                const uint32_t pcir = pcirOf(image, room);
                const uint32_t own = pcir != 0 ? pcirLength(image, pcir) : 0;
                if (own == 0) {
                    at += kRomBlock;
                    continue;
                }
                if (own > room) {
                    need = own;
                } else {
                    const uint8_t code = image[pcir + 20];
                    if (code == kRomFcode) {
                        fcode = imageVersion(image, own, room, pcir, code);
                        QXDebugLog("GetAllBiosVersions: pcir->type = FCODE");
                    } else if (code == kRomX86) {
                        x86 = imageVersion(image, own, room, pcir, code);
                        QXDebugLog("GetAllBiosVersions: pcir->type = X86");
                    } else if (code == kRomEfi) {
                        efi = imageVersion(image, own, room, pcir, code);
                        QXDebugLog("GetAllBiosVersions: pcir->type = EFI");
                    }
                    at += own;
                    if ((image[pcir + 21] & kLastImage) != 0) {
                        done = true;
                        break;
                    }
                    continue;
                }
            }
            // The image needs a larger window starting where it begins; one past the region ends the read.
            if (need > size - (windowAt + at)) {
                done = true;
            } else if (need > capacity && !grow(&buffer, &capacity, need)) {
                QXDebugLog("GetAllBiosVersions: imageBuf memory allocation failed");
                return QX_ERR_MEMORY_ALLOC_FAILED;
            }
            break;
        }
        windowAt += at;
    }
    store();
    QXDebugLog("GetAllBiosVersions: BIOS Version = 0x%x, EFI BIOS Version = 0x%x and FCODE Version = 0x%x ", x86, efi,
               fcode);
    return QX_SUCCESS;
}

uint32_t GetCtrlBiosVersions(uint32_t ctrlId, uint32_t* x86, uint32_t* efi, uint32_t* fcode) {
    uint32_t versions[3] = {0, 0, 0};
    const uint32_t rval = GetAllBiosVersions(ctrlId, versions);
    if (rval != QX_SUCCESS) return rval;
    *x86 = versions[0];
    *fcode = versions[1];
    *efi = versions[2];
    return QX_SUCCESS;
}

uint32_t GetRomImageVersion(uint8_t kind, const uint8_t* image, uint32_t length) {
    uint32_t at = 0;
    while (at < length) {
        const uint8_t* rom = image + at;
        const uint32_t room = length - at;
        if (room < 2 || !validSignature(rd16(rom, 0))) return 0;
        const uint32_t pcir = pcirOf(rom, room);
        const uint32_t own = pcir != 0 ? pcirLength(rom, pcir) : 0;
        if (own == 0 || own > room) return 0;
        if (rom[pcir + 20] == kind) return imageVersion(rom, own, room, pcir, kind);
        at += own;
    }
    return 0;
}

uint32_t ClearCtrlFlash(uint32_t ctrlId, uint8_t eraseOption) {
    static const uint32_t kCleanFlags[] = {0x00000001, 0x08000000, 0x20000000, 0x40000000,
                                           0x80000000, 0x00000004, 0xC0000004, 0x02000000};
    if (eraseOption < 1 || eraseOption > sizeof(kCleanFlags) / sizeof(kCleanFlags[0])) {
        QXDebugLog("ClearCtrlFlash: Invalid Erase Option!");
        return QX_ERR_INVALID_ERASE_OPTION;
    }
    return UseToolBoxToClean(ctrlId, kCleanFlags[eraseOption - 1]);
}

uint32_t doBiosDownload(uint32_t ctrlId, uint8_t imageType, const uint8_t* data, uint32_t size) {
    uint8_t frame[48] = {0};
    frame[0] = imageType;
    frame[3] = 0x09;
    frame[7] = 0x01;
    wr32(frame, 12, size);
    wr32(frame, 28, size);
    uint8_t reply[20] = {0};
    uint32_t rval = SendFlashRequest(ctrlId, frame, sizeof(frame), reply, sizeof(reply), data, size);
    if (rval != QX_SUCCESS) return rval;
    const uint32_t masked = rd16(reply, 14) & 0x7FFF;
    if (masked != 0) {
        QXDebugLog("Download failed, IOCStatus = %04x (%s)\n", masked, GetIOCStatusText(masked));
        return QX_IOC_STATUS_BASE + masked;
    }
    return QX_SUCCESS;
}

}  // namespace qxir3
