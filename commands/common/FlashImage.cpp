// Flash image component headers: signature table, bounded field readers and the two scans.
#include "commands/common/FlashImage.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "base/UserFile.h"

namespace flashimage {

namespace {

constexpr uint32_t wordOf(const char (&t)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(t[0])) | static_cast<uint32_t>(static_cast<uint8_t>(t[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(t[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(t[3])) << 24;
}

// The component codes image inspection accepts at offset 16.
const char kMemCodes[][5] = {"SBR",  "APP ", "CTLR", "BCON", "BIOS", "HIIM",
                             "PCLI", "BOOT", "NVDT", "BTBL", "PSIC", "CBB "};
// The codes the flash image handler accepts ("CBB " twice, as the handler's table holds it).
const char kHandlerCodes[][5] = {"SBR",  "APP ", "CTLR", "BCON", "BIOS", "HIIM", "PCLI", "BOOT",
                                 "NVDT", "CBB ", "BQMI", "FBMC", "FBMB", "CBB ", "BTBL"};

const uint32_t kProbeStep = 65536;
const uint32_t kProbeOffsets[] = {0, 32, 8224, 65408};

template <size_t N>
bool listed(uint32_t code, const char (&codes)[N][5]) {
    for (const auto& c : codes)
        if (code == wordOf(c)) return true;
    return false;
}

bool codeAccepted(const uint8_t* hdr, HeaderCodes codes) {
    const uint32_t code = readU32(hdr + 16);
    return codes == HeaderCodes::Handler ? listed(code, kHandlerCodes) : listed(code, kMemCodes);
}

int familyOf(uint32_t word) {
    for (size_t i = 0; i < kFamilyCount; ++i)
        if (kFamilies[i].word == word) return static_cast<int>(i);
    return -1;
}

}  // namespace

const FamilyWord kFamilies[] = {
#define FLASH_FAMILY(text, flashable) {wordOf(text), (flashable) != 0},
#include "commands/common/FlashFamilies.def"
#undef FLASH_FAMILY
    {kSignedImageWord, true},
};
const size_t kFamilyCount = sizeof(kFamilies) / sizeof(kFamilies[0]);

uint32_t readU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

uint32_t componentLength(const uint8_t* hdr) { return readU32(hdr + 24); }
uint32_t versionOffset(const uint8_t* hdr) { return readU32(hdr + 28); }
uint32_t keyValueOffset(const uint8_t* hdr) { return readU32(hdr + 40); }

std::string componentName(const uint8_t* hdr) {
    const char* p = reinterpret_cast<const char*>(hdr + 16);
    return std::string(p, strnlen(p, 8));
}

bool codeIs(const uint8_t* hdr, const char* prefix) {
    size_t n = std::strlen(prefix);
    return n <= 8 && std::memcmp(hdr + 16, prefix, n) == 0;
}

std::string textAt(const uint8_t* region, uint64_t size, uint64_t offset, size_t maxLen) {
    if (offset >= size) return std::string();
    const char* p = reinterpret_cast<const char*>(region + offset);
    uint64_t room = size - offset;
    size_t limit = room < maxLen ? static_cast<size_t>(room) : maxLen;
    return std::string(p, strnlen(p, limit));
}

bool findKeyValue(const char* key, const uint8_t* region, uint64_t size, uint64_t offset, std::string* value) {
    if (offset > size || size - offset < 4) return false;
    const uint64_t count = readU32(region + offset);
    const uint64_t textStart = offset + 4;
    const size_t n = std::strlen(key);
    uint64_t at = textStart;
    while (at < size && region[at] != '\0') {
        std::string entry = textAt(region, size, at, static_cast<size_t>(size - at));
        // A text without its NUL inside the region is cut, not a key.
        if (at + entry.size() >= size) break;
        if (entry.size() > n && entry.compare(0, n, key) == 0 && entry[n] == '=') {
            *value = entry.substr(n + 1);
            return true;
        }
        at += entry.size() + 1;
        if (at > textStart + count) break;
    }
    return false;
}

std::vector<HeaderSlot> scanHeadersInMem(const uint8_t* image, uint32_t size, HeaderCodes codes) {
    std::vector<HeaderSlot> slots;
    int family = -1;
    uint64_t cursor = 0;
    while (cursor + 4 <= size && slots.size() < kMaxMemHeaders) {
        uint32_t word = readU32(image + cursor);
        int match = familyOf(word);
        if (match < 0 || (family >= 0 && match != family)) {
            cursor += 4;
            continue;
        }
        if (size - cursor < kHeaderSize) break;
        const uint8_t* hdr = image + cursor;
        if (!codeAccepted(hdr, codes)) {
            cursor += kHeaderSize;
            continue;
        }
        HeaderSlot slot;
        std::memcpy(slot.bytes, hdr, kHeaderSize);
        slot.position = static_cast<uint32_t>(cursor);
        slots.push_back(slot);
        if (family < 0) family = match;
        const uint32_t length = componentLength(hdr);
        // A zero length would find the same header again and again.
        if (length == 0) break;
        cursor += length;
    }
    return slots;
}

std::string sbrPnpId(const uint8_t* image, uint32_t size, uint32_t position) {
    const uint64_t blockStart = static_cast<uint64_t>(position) + 1024;
    const uint64_t blockSize = 1280;
    uint16_t ids[4] = {0, 0, 0, 0};
    if (blockStart + blockSize <= size) {
        const uint8_t* block = image + blockStart;
        const uint64_t tableOffset = static_cast<uint64_t>(readU32(block + 4)) + 34;
        const uint32_t entryBytes = (readU32(block + 8) - 34) % 256;
        for (uint64_t walked = 0; walked < entryBytes; walked += 6) {
            const uint64_t at = tableOffset + walked;
            if (at + 6 > blockSize) break;
            const uint8_t* e = block + at;
            const uint32_t value = readU32(e);
            const uint32_t index = (e[5] & 3u) * 256u + e[4];
            if (index == 0) {
                ids[0] = static_cast<uint16_t>(value);
                ids[1] = static_cast<uint16_t>(value >> 16);
            } else if (index == 11) {
                ids[2] = static_cast<uint16_t>(value);
                ids[3] = static_cast<uint16_t>(value >> 16);
            }
        }
    }
    char text[32];
    std::snprintf(text, sizeof(text), "%04X_%04X_%04X_%04X", ids[0], ids[1], ids[2], ids[3]);
    return text;
}

int readWholeFile(const std::string& path, std::vector<uint8_t>* image) {
    return userfile::readAll(path, LONG_MAX, image);
}

const char* kindCode(uint32_t kind) {
    switch (kind) {
        case 1:
            return "APP ";
        case 2:
            return "BIOS";
        case 3:
            return "BTBL";
        case 4:
            return "CTLR";
        case 5:
            return "PCLI";
        case 6:
            return "FBMC";
        case 11:
            return "CPLD";
        default:
            return nullptr;
    }
}

bool findHeaderInFile(ImageReader& reader, uint64_t start, uint64_t length, uint32_t kind,
                      std::vector<uint8_t>* header) {
    const char* code = kindCode(kind);
    if (kind != 0 && code == nullptr) return false;
    for (uint64_t p = start; p < start + length; p += kProbeStep) {
        for (uint32_t s : kProbeOffsets) {
            uint8_t probe[4];
            if (!reader.readAt(p + s, probe, sizeof(probe))) continue;
            int f = familyOf(readU32(probe));
            if (f < 0 || !kFamilies[f].flashable) continue;
            std::vector<uint8_t> copy(kHeaderSize);
            // A header cut short by the file's end is no header.
            if (!reader.readAt(p + s, copy.data(), kHeaderSize)) break;
            if (code != nullptr && readU32(copy.data() + 16) != readU32(reinterpret_cast<const uint8_t*>(code))) break;
            *header = copy;
            return true;
        }
    }
    return false;
}

}  // namespace flashimage
