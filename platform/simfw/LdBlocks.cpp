// Sector images of logical drives for READ(10).
#include "platform/simfw/LdBlocks.h"

#include <cstring>
#include <string>

namespace simfw {

namespace {

const uint8_t kEfiSystem[16] = {0x28, 0x73, 0x2A, 0xC1, 0x1F, 0xF8, 0xD2, 0x11,
                                0xBA, 0x4B, 0x00, 0xA0, 0xC9, 0x3E, 0xC9, 0x3B};
const uint8_t kReserved[16] = {0x16, 0xE3, 0xC9, 0xE3, 0x5C, 0x0B, 0xB8, 0x4D,
                               0x81, 0x7D, 0xF9, 0x2D, 0xF0, 0x02, 0x15, 0xAE};
const uint8_t kBasicData[16] = {0xA2, 0xA0, 0xD0, 0xEB, 0xE5, 0xB9, 0x33, 0x44,
                                0x87, 0xC0, 0x68, 0xB6, 0xB7, 0x26, 0x99, 0xC7};

void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void put64(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void mbrEntry(uint8_t* sector, int index, uint8_t boot, uint8_t type, uint32_t start, uint32_t count) {
    uint8_t* e = sector + 446 + 16 * index;
    e[0] = boot;
    e[4] = type;
    put32(e + 8, start);
    put32(e + 12, count);
    sector[510] = 0x55;
    sector[511] = 0xAA;
}

void gptEntry(uint8_t* entry, const uint8_t* type, uint64_t first, uint64_t last) {
    std::memcpy(entry, type, 16);
    put64(entry + 32, first);
    put64(entry + 40, last);
}

std::string member(const simhost::json& ld, const char* name, const char* otherwise) {
    return ld.contains(name) && ld[name].is_string() ? ld[name].get<std::string>() : otherwise;
}

uint64_t number(const simhost::json& ld, const char* name, uint64_t otherwise) {
    return ld.contains(name) && ld[name].is_number_unsigned() ? ld[name].get<uint64_t>() : otherwise;
}

}  // namespace

// Images: "mbr" one boot partition from block 2048 ("mbrStart", "mbrCount" move it); "gpt",
// "gptEsp" and "gptReserved" a protective MBR and a GPT at block 1 with 128 entries from
// block 2: a data partition, an EFI system and a data partition, or a reserved partition
// only. "gptEntries" and "gptLast" change the header's entry count and the data partition's
// last block.
void ldSector(const simhost::json& ld, uint64_t blocks, uint32_t lba, uint8_t* out) {
    std::memset(out, 0, 512);
    std::string image = member(ld, "image", "blank");
    if (image == "mbr") {
        if (lba == 0)
            mbrEntry(out, 0, 0x80, 0x07, static_cast<uint32_t>(number(ld, "mbrStart", 2048)),
                     static_cast<uint32_t>(number(ld, "mbrCount", 1000)));
        return;
    }
    if (image != "gpt" && image != "gptEsp" && image != "gptReserved") return;
    if (lba == 0) {
        mbrEntry(out, 0, 0, 0xEE, 1, blocks > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(blocks - 1));
        return;
    }
    if (lba == 1) {
        std::memcpy(out, "EFI PART", 8);
        put64(out + 72, 2);
        put32(out + 80, static_cast<uint32_t>(number(ld, "gptEntries", 128)));
        put32(out + 84, 128);
        return;
    }
    // Four entries of 128 bytes per block from block 2.
    if (lba != 2) return;
    uint64_t last = number(ld, "gptLast", blocks > 100 ? blocks - 34 : 0);
    if (image == "gpt") gptEntry(out, kBasicData, 2048, last);
    if (image == "gptEsp") {
        gptEntry(out, kEfiSystem, 40, 2047);
        gptEntry(out + 128, kBasicData, 2048, last);
    }
    if (image == "gptReserved") gptEntry(out, kReserved, 40, 2047);
}

uint8_t ldRead10(const simhost::json& ld, uint64_t blocks, const uint8_t* cdb, uint8_t* data, uint32_t length,
                 uint8_t* senseKey) {
    *senseKey = 0;
    uint32_t lba = (static_cast<uint32_t>(cdb[2]) << 24) | (cdb[3] << 16) | (cdb[4] << 8) | cdb[5];
    uint32_t count = (cdb[7] << 8) | cdb[8];
    if (cdb[0] != 0x28) {
        *senseKey = 0x05;
        return 0x02;
    }
    if (static_cast<uint64_t>(lba) + count > blocks || static_cast<uint64_t>(count) * 512 > length) {
        *senseKey = 0x05;
        return 0x02;
    }
    for (uint32_t i = 0; i < count; ++i) ldSector(ld, blocks, lba + i, data + static_cast<size_t>(i) * 512);
    return 0;
}

}  // namespace simfw
