// IT adapter image analysis.
#include "commands/system/ItImageAnalysis.h"

#include <cstdio>
#include <cstring>

#include "firmware/ItImageChain.h"
#include "log/DebugLog.h"

namespace {

const uint32_t kSignedWord = 0xEB000042u;
const uint32_t kWhatMarker = 0x29232840u;
const uint32_t kNoOffset = 0xFFFFFFFFu;
const uint64_t kExtHeader = 64;
// Firmware headers of a signed boot block above this size are not verified.
const uint64_t kMaxSignedFw = 8191999;
const uint32_t kSignedLimit = 8388608;

bool currentWord(uint32_t w) { return (w & 0xA5155AFFu) <= 1; }

std::string decimalVersion(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2d.%.2d.%.2d.%.2d", a, b, c, d);
    return text;
}

std::string decimalVersion(uint32_t v) { return decimalVersion(v >> 24, v >> 16, v >> 8, v); }

}  // namespace

ItImageAnalysis::ItImageAnalysis(const uint8_t* image, uint64_t size)
    : image_(image), size_(size), signed_(isSignedImage(image, size)) {
    oproms_[0] = {0, false, "Legacy BIOS", ""};
    oproms_[1] = {3, false, "EFI BIOS", ""};
    oproms_[2] = {1, false, "FCODE", ""};
}

bool ItImageAnalysis::u8(uint64_t off, uint8_t* v) const {
    if (off >= size_) return false;
    *v = image_[off];
    return true;
}

bool ItImageAnalysis::u16(uint64_t off, uint16_t* v) const {
    if (off > size_ || size_ - off < 2) return false;
    *v = static_cast<uint16_t>(image_[off] | image_[off + 1] << 8);
    return true;
}

bool ItImageAnalysis::u32(uint64_t off, uint32_t* v) const {
    if (off > size_ || size_ - off < 4) return false;
    const uint8_t* p = image_ + off;
    *v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
    return true;
}

bool ItImageAnalysis::passesCurrent(uint64_t off) const {
    uint32_t w = 0;
    return u32(off + 4, &w) && currentWord(w);
}

bool ItImageAnalysis::startsLegacy(uint64_t off) const {
    uint32_t w[4];
    for (int i = 0; i < 4; ++i)
        if (!u32(off + 4 * i, &w[i])) return false;
    return w[0] == 0xEA000000u && w[1] == 0x5AFAA55Au && w[2] == 0xA55AFAA5u && w[3] == 0x5AA55AFAu;
}

bool ItImageAnalysis::isSignedImage(const uint8_t* image, uint64_t size) {
    if (size < 4) return false;
    const uint32_t w = image[0] | image[1] << 8 | image[2] << 16 | static_cast<uint32_t>(image[3]) << 24;
    return w == kSignedWord;
}

int ItImageAnalysis::CheckSignatureFields(const uint8_t* image, uint64_t size, bool singleBootHeader) {
    ItImageAnalysis a(image, size);
    if (a.signed_) return 0;
    uint32_t w0 = 0, w1 = 0, w2 = 0;
    if (!a.u32(4, &w0) || !a.u32(8, &w1) || !a.u32(12, &w2)) return -1;
    if (w0 == 0x5AEAA500u && w1 == 0xA55AEAA5u && w2 == 0x5AA55AEAu) return 0;
    if (singleBootHeader && a.startsLegacy(0)) return -1;
    if (w0 == 0x5AFAA55Au && w1 == 0xA55AFAA5u && w2 == 0x5AA55AFAu) return 0;
    return -1;
}

int ItImageAnalysis::classifyImageBuffer(const uint8_t* image, uint64_t size, uint32_t limit) {
    if (limit < 256) return -3;
    ItImageAnalysis a(image, size);
    uint32_t w[4] = {0, 0, 0, 0};
    uint32_t m1 = 0, m2 = 0, len = 0;
    uint16_t flag = 0;
    if (a.u32(4, &w[1]) && a.u32(8, &w[2]) && a.u32(12, &w[3]) && w[1] == 0x5AEAA500u && w[2] == 0xA55AEAA5u &&
        w[3] == 0x5AA55AEAu && a.u32(100, &m1) && a.u32(136, &m2) && m1 == kWhatMarker && m2 == kWhatMarker &&
        a.u32(44, &len) && len <= limit && a.u16(36, &flag))
        return flag == 0 ? 1 : 0;
    uint32_t fexp = 0, n256 = 0, payload = 0;
    if (a.signed_ && a.u32(48, &fexp) && fexp == 0x50584546u && a.u32(52, &n256) && n256 == 256 &&
        a.u32(24, &payload) && payload <= limit && size >= 20) {
        if (std::memcmp(image + 16, "CBB ", 4) == 0) return 3;
        if (std::memcmp(image + 16, "APP ", 4) == 0) return 2;
    }
    return -1;
}

bool ItImageAnalysis::isITFirmware(uint32_t headerCount) {
    debugLog(3, "ShowSystemCp::isITFirmware Entering");
    debugLog(3, "ShowSystemCp::isITFirmware isSignedImage:%d", signed_ ? 1 : 0);
    if (signed_) {
        if (headerCount == 0) return false;
        bool layout = false;
        isCompleteFlashImage(&layout, true);
        debugLog(3, "ShowSystemCp::isITFirmware isLayoutPresent:%d", layout ? 1 : 0);
        return layout;
    }
    if (headerCount != 0) return false;
    return startsLegacy(0) || passesCurrent(0);
}

int ItImageAnalysis::checkITNVDATASignature(uint64_t regionOffset, uint32_t* version, uint16_t ids[4]) {
    debugLog(3, "ShowSystemCp::checkITNVDATASignature Entering");
    int ret = -1;
    uint64_t base = 0;
    uint32_t first = 0;
    bool chain = false;
    uint32_t at = 0;
    if (signed_) {
        debugLog(3, "ShowSystemCp::checkITNVDATASignature - It's a signed image");
        if (size_ >= 20 && std::memcmp(image_ + 16, "CBB ", 4) == 0 && u32(24, &at)) {
            base = regionOffset + at;
            chain = u32(base + 124, &first);
        }
    } else if (u32(44, &at)) {
        base = regionOffset + at;
        chain = passesCurrent(base) && u32(base + 48, &first);
    }
    if (chain) {
        itimage::Bytes bytes(image_, size_);
        itimage::walkExtChain(bytes, base, first, kNoOffset, [&](uint8_t type, uint64_t ext) {
            if (type != 3) return false;
            const uint64_t d = ext + kExtHeader;
            uint16_t n = 0;
            if (!u32(d + 8, version) || !u16(d + 28, &n)) return true;
            const uint64_t idAt = d + 4ull * n + 40;
            if (!u16(idAt, &ids[0]) || !u16(idAt + 2, &ids[1]) || !u16(idAt + 4, &ids[2]) || !u16(idAt + 6, &ids[3]))
                return true;
            debugLog(3, "ShowSystemCp::checkITNVDATASignature - Found NVDATA EXT image type");
            ret = 0;
            return true;
        });
    }
    debugLog(3, "ShowSystemCp::checkITNVDATASignature - Exiting - retCode:%d\n", ret);
    return ret;
}

bool ItImageAnalysis::findLayout(uint64_t* layoutData) {
    const uint64_t step = signed_ ? 128 * 1024 : 256 * 1024;
    if (signed_) {
        for (uint64_t pos = 0; pos < size_; pos += step) {
            uint32_t w = 0, at = 0, first = 0;
            if (!u32(pos, &w) || w != kSignedWord || !u32(pos + 24, &at)) continue;
            const uint64_t payload = pos + at;
            if (!u32(payload + 124, &first) || first == kNoOffset) continue;
            uint8_t type = 0;
            if (u8(payload + first, &type) && type == 6) {
                *layoutData = payload + first + kExtHeader;
                return true;
            }
        }
        return false;
    }
    uint32_t fw = 0;
    if (!u32(44, &fw)) return false;
    const uint64_t count = (size_ + step - 1) / step;
    for (uint64_t i = 1; i <= count; ++i) {
        const uint64_t cand = fw + i * step;
        if (cand >= size_) break;
        uint32_t len = 0, first = 0;
        if (!u32(cand + 44, &len) || len == kNoOffset) continue;
        if (!(startsLegacy(cand) || passesCurrent(cand)) || !u32(cand + 48, &first) || first == 0) continue;
        itimage::Bytes bytes(image_, size_);
        const itimage::ChainEnd end = itimage::walkExtChain(bytes, cand, first, 0, [&](uint8_t type, uint64_t ext) {
            if (type != 6) return false;
            *layoutData = ext + kExtHeader;
            return true;
        });
        if (end == itimage::ChainEnd::Found) return true;
    }
    return false;
}

bool ItImageAnalysis::isCompleteFlashImage(bool* layoutPresent, bool stopAtFirst) {
    uint64_t layout = 0;
    if (!findLayout(&layout)) return isFlashImage_;
    if (stopAtFirst) {
        *layoutPresent = true;
        return true;
    }
    return walkLayouts(layout);
}

bool ItImageAnalysis::walkLayouts(uint64_t data) {
    uint8_t recSize = 0;
    uint16_t layouts = 0, regions = 0;
    if (!u8(data + 2, &recSize) || !u16(data + 4, &layouts) || !u16(data + 6, &regions)) return isFlashImage_;
    if (regions != 0 && recSize < 12) return false;
    uint64_t at = data + 16;
    for (uint16_t l = 0; l < layouts; ++l) {
        uint32_t flashSize = 0;
        if (!u32(at, &flashSize)) return isFlashImage_;
        const uint64_t records = at + 16;
        const uint64_t end = records + static_cast<uint64_t>(regions) * recSize;
        if (end > size_) return isFlashImage_;
        if (flashSize == size_) {
            for (uint16_t r = 0; r < regions; ++r) {
                const uint64_t rec = records + static_cast<uint64_t>(r) * recSize;
                uint8_t type = 0;
                uint32_t off = 0, len = 0;
                u8(rec, &type);
                u32(rec + 4, &off);
                u32(rec + 8, &len);
                isFlashImage_ = true;
                if (type == 1) {
                    debugLog(3, "ShowSystemCp::isCompleteFlashImage - Found FIRMWARE region");
                    readFWVersionFromFlash(off);
                    readNVDATAVersionFromFlash(off);
                } else if (type == 2) {
                    readBIOSVersionFromFlash(off, len);
                }
            }
            return isFlashImage_;
        }
        uint64_t total = 0;
        for (uint16_t r = 0; r < regions; ++r) {
            const uint64_t rec = records + static_cast<uint64_t>(r) * recSize;
            uint32_t off = 0, len = 0;
            u32(rec + 4, &off);
            u32(rec + 8, &len);
            total += len;
            if (r + 1 < regions) {
                uint32_t nextOff = 0;
                u32(rec + recSize + 4, &nextOff);
                if (static_cast<uint64_t>(off) + len != nextOff) return false;
            }
        }
        if (total != flashSize) return false;
        at = end;
    }
    return isFlashImage_;
}

std::string ItImageAnalysis::versionText(uint64_t off) const {
    uint8_t b[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i)
        if (!u8(off + i, &b[i])) return std::string();
    return decimalVersion(b[3], b[2], b[1], b[0]);
}

void ItImageAnalysis::readFWVersionFromFlash(uint64_t regionOffset) {
    uint32_t at = 0;
    if (signed_) {
        if (!u32(24, &at)) return;
        const uint64_t payload = regionOffset + at;
        fwVerified_ = true;
        isITFirmwareImage_ = true;
        fwVersionText_ = versionText(payload + 84);
        uint32_t pkg = 0;
        if (u32(payload + 44, &pkg) && pkg != 0) packageVersionText_ = versionText(payload + 44);
        return;
    }
    if (!u32(44, &at)) return;
    const uint64_t hdr = regionOffset + at;
    if (!passesCurrent(hdr)) {
        fwVerified_ = false;
        return;
    }
    fwVerified_ = true;
    isITFirmwareImage_ = true;
    fwVersionText_ = versionText(hdr + 20);
    uint32_t pkg = 0;
    if (u32(hdr + 28, &pkg) && pkg != 0) packageVersionText_ = versionText(hdr + 28);
}

void ItImageAnalysis::setNvdata(uint32_t version, const uint16_t ids[4]) {
    hasNvdata_ = true;
    char text[128];
    std::snprintf(text, sizeof text, "%.2x.%.2x.%.2x.%.2x", version >> 24, (version >> 16) & 0xFF,
                  (version >> 8) & 0xFF, version & 0xFF);
    nvdataVersionText_ = text;
    std::snprintf(text, sizeof text, "%x_%x_%x_%x", ids[0], ids[1], ids[2], ids[3]);
    pnpIdText_ = text;
}

void ItImageAnalysis::readNVDATAVersionFromFlash(uint64_t regionOffset) {
    uint32_t at = 0;
    fwVerified_ = signed_ || (u32(44, &at) && passesCurrent(regionOffset + at));
    if (fwVerified_) {
        uint32_t version = 0;
        uint16_t ids[4] = {0, 0, 0, 0};
        if (checkITNVDATASignature(regionOffset, &version, ids) == 0) {
            setNvdata(version, ids);
        }
    }
    debugLog(4, "IT NVData signature checks fwVerified=%d ", fwVerified_ ? 1 : 0);
}

uint32_t ItImageAnalysis::fcodeVersion(uint64_t start, uint64_t length) const {
    if (length < 4) return 0;
    uint64_t p = 0;
    bool found = false;
    for (; p < length - 3; ++p) {
        if (std::memcmp(image_ + start + p, "\x40\x28\x23\x29", 4) == 0) {
            found = true;
            break;
        }
    }
    // No what-string: no version.
    if (!found) return 0;
    uint64_t end = p + 4;
    while (end < length) {
        const uint8_t c = image_[start + end];
        if (c == 0 || c == '"' || c == '>' || c == '\n') break;
        ++end;
    }
    uint64_t digits = end;
    for (uint64_t i = p + 4; i + 7 <= end; ++i) {
        if (std::memcmp(image_ + start + i, "Version", 7) == 0) {
            digits = i + 8;
            break;
        }
    }
    auto ch = [&](uint64_t i) -> uint8_t { return digits + i < length ? image_[start + digits + i] : 0; };
    auto d = [&](uint64_t i) -> uint32_t {
        const uint8_t c = ch(i);
        return c >= '0' && c <= '9' ? c - '0' : 0;
    };
    const uint32_t p1 = d(0);
    const uint32_t p2 = 10 * d(2) + d(3);
    const uint32_t p3 = 10 * d(5) + d(6);
    const uint32_t p4 = ch(8) == '(' ? 0 : 10 * d(8) + d(9);
    return (p1 << 24) + (p2 << 16) + (p3 << 8) + p4;
}

void ItImageAnalysis::readBIOSVersionFromFlash(uint64_t regionOffset, uint64_t regionSize) {
    uint64_t region = regionOffset;
    uint32_t first = 0;
    if (u32(region, &first) && first == kSignedWord) region += 256;
    // Keep the walk inside the image.
    if (region >= size_) return;
    if (regionSize > size_ - region) regionSize = size_ - region;
    uint32_t values[3] = {0, 0, 0};  // legacy, EFI, FCODE
    uint64_t off = 0;
    while (off < regionSize) {
        uint16_t sig = 0;
        const uint64_t rom = region + off;
        if (!u16(rom, &sig) || (sig != 0xAA55 && sig != 0xBB55)) {
            off += 512;
            continue;
        }
        uint16_t pcir = 0;
        if (!u16(rom + 0x18, &pcir) || off + pcir + 24 >= regionSize) break;
        debugLog(3, "ShowSystemCp::readBIOSVersionFromFlash IT-BIOS is present in flash");
        const uint64_t ds = rom + pcir;
        uint64_t length = 512;
        bool last = false;
        if (ds + 4 <= size_ && std::memcmp(image_ + ds, "PCIR", 4) == 0) {
            uint16_t units = 0, rev = 0;
            uint8_t structRev = 0, type = 0, ind = 0;
            if (!u16(ds + 0x10, &units) || !u16(ds + 0x12, &rev) || !u8(ds + 0x0C, &structRev) ||
                !u8(ds + 0x14, &type) || !u8(ds + 0x15, &ind))
                break;
            length = static_cast<uint64_t>(units) * 512;
            if (length > regionSize) break;
            if (type == 0) {
                uint8_t hi = 0, lo = 0;
                const uint64_t vb = structRev > 2 ? 0x1C : 0x18;
                u8(ds + vb, &hi);
                u8(ds + vb + 1, &lo);
                values[0] = static_cast<uint32_t>(rev) * 65536 + hi * 256u + lo;
            } else if (type == 3) {
                uint8_t hi = 0, lo = 0;
                u8(rom + 0x1B, &hi);
                u8(rom + 0x1A, &lo);
                values[1] = static_cast<uint32_t>(rev) * 65536 + hi * 256u + lo;
            } else if (type == 1) {
                const uint64_t l = length < size_ - rom ? length : size_ - rom;
                values[2] = fcodeVersion(rom, l);
            }
            last = (ind & 0x80) != 0;
        }
        if (last) break;
        // A zero-length image still moves the walk on.
        off += length != 0 ? length : 512;
    }
    for (int i = 0; i < 3; ++i) {
        oproms_[i].present = values[i] != 0;
        if (!oproms_[i].present) continue;
        if (i == 2) {
            char text[32];
            std::snprintf(text, sizeof text, "%08X", values[i]);
            oproms_[i].version = text;
        } else {
            oproms_[i].version = decimalVersion(values[i]);
        }
    }
}

int ItImageAnalysis::readITImageContents(bool singleBootHeader, std::string* description, json::Object* data,
                                         int* result) {
    debugLog(3, "ShowSystemCp::readITImageContents Entering");
    const int sig = CheckSignatureFields(image_, size_, singleBootHeader);
    debugLog(3, "ShowSystemCp::readITImageContents CheckSignatureFields retCode:%d", sig);
    if (sig != 0) {
        *description = "Invalid header signature";
        return -1;
    }
    debugLog(3, "ShowSystemCp::readITImageContents isSignedImage:%d", signed_ ? 1 : 0);
    if (signed_) {
        bootBlockVerified_ = size_ >= 20 && std::memcmp(image_ + 16, "CBB ", 4) == 0;
        fwVerified_ = classifyImageBuffer(image_, size_, kSignedLimit) == 3 && size_ <= kMaxSignedFw;
        isValidFWChecksum_ = true;
    } else {
        bootBlockVerified_ = passesCurrent(0);
        debugLog(3, "ShowSystemCp::readITImageContents bootBlockVerified:%d", bootBlockVerified_ ? 1 : 0);
        if (!bootBlockVerified_) {
            *description = "Invalid CBB signature";
            return -1;
        }
        uint32_t at = 0;
        fwVerified_ = u32(44, &at) && passesCurrent(at);
        if (fwVerified_) {
            uint32_t sum = 0;
            for (uint64_t i = 0; i + 4 <= size_; i += 4) {
                uint32_t w = 0;
                u32(i, &w);
                sum += w;
            }
            if (sum != 0) isValidFWChecksum_ = false;
        }
    }
    debugLog(3, "ShowSystemCp::readITImageContents fwVerified:%d", fwVerified_ ? 1 : 0);
    if (!fwVerified_) {
        debugLog(3, "ShowSystemCp::readITImageContents - Checking if the image is a complete flash image");
        bool layout = false;
        isFlashImage_ = isCompleteFlashImage(&layout, false);
        debugLog(3, "ShowSystemCp::readITImageContents - isFlashImage:%d", isFlashImage_ ? 1 : 0);
    }
    debugLog(3, "ShowSystemCp::readITImageContents - fwVerified:%d isValidFWChecksum:%d isFlashImage:%d",
             fwVerified_ ? 1 : 0, isValidFWChecksum_ ? 1 : 0, isFlashImage_ ? 1 : 0);
    *result = 0;
    if (fwVerified_ && isValidFWChecksum_ && !isFlashImage_) {
        isITFirmwareImage_ = true;
        uint32_t at = 0;
        if (signed_) {
            if (u32(24, &at)) fwVersionText_ = versionText(static_cast<uint64_t>(at) + 84);
        } else if (u32(44, &at)) {
            fwVersionText_ = versionText(static_cast<uint64_t>(at) + 20);
            uint32_t pkg = 0;
            if (u32(static_cast<uint64_t>(at) + 28, &pkg) && pkg != 0)
                packageVersionText_ = versionText(static_cast<uint64_t>(at) + 28);
        }
    }
    if (!isFlashImage_) {
        debugLog(3, "ShowSystemCp::readITImageContents - Calling checkITNVDATASignature");
        uint32_t version = 0;
        uint16_t ids[4] = {0, 0, 0, 0};
        *result = checkITNVDATASignature(0, &version, ids);
        debugLog(3, "ShowSystemCp::readITImageContents - checkITNVDATASignature retCode:%d", *result);
        if (*result == 0) {
            setNvdata(version, ids);
        }
    }
    if (hasNvdata_ && isITFirmwareImage_ && !isFlashImage_)
        *description = "File is a IT Firmware image with NVDATA";
    else if (isITFirmwareImage_ && !isFlashImage_)
        *description = "File is a IT Firmware image without NVDATA";
    else if (isFlashImage_)
        *description = "File is a IT Complete flash image";
    else
        *description = "Unknown file";
    json::Array rows;
    auto row = [&](const char* component, const std::string& version) {
        json::Object r;
        r["Component"] = json::String(component);
        r["Version"] = json::String(version);
        rows.append(r);
    };
    if (isITFirmwareImage_) row("Firmware", fwVersionText_);
    if (isITFirmwareImage_ && !packageVersionText_.empty()) row("FW Package", packageVersionText_);
    if (hasNvdata_) row("NVDATA", nvdataVersionText_);
    if (hasNvdata_ && !pnpIdText_.empty()) row("PnP ID", pnpIdText_);
    if (rows.size() != 0) (*data)["Image Overview"] = rows;
    if (isFlashImage_) {
        json::Array oproms;
        for (const OpromRecord& rec : oproms_) {
            json::Object r;
            r["OpROM"] = json::String(rec.name);
            r["Present"] = json::String(rec.present ? "Yes" : "No");
            r["Version"] = json::String(rec.present ? rec.version : "-");
            oproms.append(r);
        }
        (*data)["OpROM Overview"] = oproms;
    }
    return 0;
}
