// Texts and checks derived from raw pages: partitions, WWN, connector names, power-on hours.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "mfi/PdPartitions.h"
#include "mfi/PdTexts.h"

namespace {

// A sparse disk image: blocks not written read as zeros; every read is counted.
struct Image {
    // Must be set before the first at(), which sizes a block by it.
    uint32_t block = 512;
    // A map keeps its elements in place when others are added, so a pointer from at() stays good
    // while further blocks are written.
    std::map<uint32_t, std::vector<uint8_t>> blocks;
    // Holds first block and count in the order of the requests, including those refused for a
    // buffer that is too small.
    std::vector<std::pair<uint32_t, uint32_t>> reads;

    // Creates a zeroed block on first use and returns the same bytes afterwards, so helpers can
    // add to a sector in several steps.
    uint8_t* at(uint32_t lba) {
        auto& b = blocks[lba];
        b.resize(block, 0);
        return b.data();
    }
    SectorReader reader() {
        // The function holds a pointer to this image, so the image must outlive it and must not be
        // moved while it is in use.
        return [this](uint8_t* buffer, uint32_t size, uint32_t lba, uint32_t count) {
            reads.push_back({lba, count});
            // Widened before multiplying: 0x800000 blocks of 512 bytes are 2^32, which would wrap
            // to 0 in 32 bits and pass for a read that fits.
            if (static_cast<uint64_t>(count) * block > size) return -1;
            for (uint32_t i = 0; i < count; ++i) {
                // Looks up with find() because indexing the map would create the blocks that are
                // merely read.
                auto it = blocks.find(lba + i);
                if (it != blocks.end())
                    std::memcpy(buffer + i * block, it->second.data(), block);
                else
                    std::memset(buffer + i * block, 0, block);
            }
            return 0;
        };
    }
};

void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
// Low half first, which together with put32() gives eight little-endian bytes.
void put64(uint8_t* p, uint64_t v) {
    put32(p, static_cast<uint32_t>(v));
    put32(p + 4, static_cast<uint32_t>(v >> 32));
}

// Entry i starts at 446 + 16 * i, so entry 1 is at 462. The index must be 0 to 3: a fifth entry
// would begin at 510, on top of the signature bytes.
void mbrEntry(Image& img, int i, uint8_t boot, uint8_t type, uint32_t first, uint32_t count) {
    uint8_t* e = img.at(0) + 446 + 16 * i;
    e[0] = boot;
    e[4] = type;
    put32(e + 8, first);
    put32(e + 12, count);
    img.at(0)[510] = 0x55;
    img.at(0)[511] = 0xAA;
}

// Exactly eight bytes of the signature are copied, without a terminator, so a replacement such as
// "NOT PART" must have at least eight. The entry array is always placed at block 2.
void gptHeader(Image& img, uint32_t entries, const char* signature = "EFI PART") {
    std::memcpy(img.at(1), signature, 8);
    put64(img.at(1) + 72, 2);
    put32(img.at(1) + 80, entries);
}

const uint8_t kEsp[16] = {0x28, 0x73, 0x2A, 0xC1, 0x1F, 0xF8, 0xD2, 0x11,
                          0xBA, 0x4B, 0x00, 0xA0, 0xC9, 0x3E, 0xC9, 0x3B};

TEST(Partitions, MbrAndGptFixtures) {
    const uint64_t size = 1000000;
    {
        Image blank;
        // Null for the details is allowed when just the yes or no is wanted.
        EXPECT_FALSE(scanPartitions(blank.reader(), 512, size, nullptr));
    }
    {
        Image user;
        mbrEntry(user, 0, 0, 0x83, 2048, 4096);
        EXPECT_TRUE(scanPartitions(user.reader(), 512, size, nullptr));
    }
    {
        // A user entry before the protective one does not count when the GPT header is not there.
        Image protective;
        mbrEntry(protective, 0, 0, 0x83, 2048, 4096);
        mbrEntry(protective, 1, 0, 0xEE, 1, 0xFFFFFFFF);
        gptHeader(protective, 128, "NOT PART");
        EXPECT_FALSE(scanPartitions(protective.reader(), 512, size, nullptr));
    }
    {
        Image gpt;
        mbrEntry(gpt, 0, 0, 0xEE, 1, 0xFFFFFFFF);
        gptHeader(gpt, 128);
        uint8_t* entry = gpt.at(2) + 128;  // the second entry
        std::memcpy(entry, kEsp, 16);
        PartitionScan scan;
        EXPECT_TRUE(scanPartitions(gpt.reader(), 512, size, &scan));
        EXPECT_TRUE(scan.hasBootPartition);
        // The MBR, the header and the entry array take one read each.
        ASSERT_EQ(3u, gpt.reads.size());
        EXPECT_EQ(std::make_pair(2u, 32u), gpt.reads[2]);  // 128 entries of 128 bytes: 32 blocks
    }
    {
        Image oversized;
        mbrEntry(oversized, 0, 0, 0xEE, 1, 0xFFFFFFFF);
        // 0x02000000 entries of 128 bytes are 2^32 bytes, which wraps to 0 in 32 bits and would
        // look like an empty array.
        gptHeader(oversized, 0x02000000);
        EXPECT_FALSE(scanPartitions(oversized.reader(), 512, size, nullptr));
        EXPECT_EQ(2u, oversized.reads.size());  // the entry array is not read
    }
}

// Lays a page out as the record holds it: the first 64 bytes in vpd83 and the next 64 in vpd83Ext.
// A shorter page is filled up with zeros and a longer one is cut at 128 bytes.
_VX_PD_INFO vpdRecord(uint8_t interface, const std::vector<uint8_t>& page) {
    _VX_PD_INFO r;
    std::memset(&r, 0, sizeof(r));
    r.deviceInterfaceType = interface;
    uint8_t copy[128] = {};
    std::memcpy(copy, page.data(), std::min<size_t>(page.size(), sizeof(copy)));
    std::memcpy(r.vpd83, copy, 64);
    std::memcpy(r.vpd83Ext, copy + 64, 64);
    return r;
}

TEST(Wwn, DescriptorsAreWalkedWithinTheCopy) {
    // SAS: the SCSI name string without its first four characters.
    std::vector<uint8_t> sas = {0, 0x83, 0, 20, 0x03, 0x08, 0, 16};
    // Sixteen characters, as the descriptor's length says, leave "naa.5000C5001234". Without the
    // four-character prefix that is the shortened text expected below.
    for (char c : std::string("naa.5000C5001234ABCD").substr(0, 16)) sas.push_back(static_cast<uint8_t>(c));
    EXPECT_EQ("5000C5001234", pdWwnText(vpdRecord(kPdIfSas, sas)));
    // NVMe: the NAA designator in hexadecimal.
    std::vector<uint8_t> nvme = {0, 0x83, 0, 12, 0x01, 0x03, 0, 8, 0x50, 0x01, 0xA2, 0xB3, 0xC4, 0xD5, 0xE6, 0xF7};
    EXPECT_EQ("5001A2B3C4D5E6F7", pdWwnText(vpdRecord(kPdIfNvme, nvme)));
    // A name string shorter than its prefix, and a descriptor running past the page: no text.
    std::vector<uint8_t> shortName = {0, 0x83, 0, 6, 0x03, 0x08, 0, 2, 'n', 'a'};
    EXPECT_EQ("", pdWwnText(vpdRecord(kPdIfSas, shortName)));
    // The descriptor claims 240 bytes from offset 8, which would end at 248, well past the 128
    // bytes the record keeps.
    std::vector<uint8_t> overrun = {0, 0x83, 0, 0xFF, 0x03, 0x08, 0, 0xF0};
    EXPECT_EQ("", pdWwnText(vpdRecord(kPdIfSas, overrun)));
    // SATA: the eight bytes at 8.
    std::vector<uint8_t> sata(16, 0);
    // No descriptor is built here: the bytes are taken by position, whatever stands before them.
    for (int i = 0; i < 8; ++i) sata[8 + i] = static_cast<uint8_t>(0x50 + i);
    EXPECT_EQ("5051525354555657", pdWwnText(vpdRecord(kPdIfSata, sata)));
}

TEST(ConnectorNames, Ordering) {
    // Numbers are compared as numbers, so "C2" comes before "C10" although plain text order would
    // reverse them. An empty name adds no separator, and equal names are both kept.
    struct Case {
        const char *first, *second, *joined;
    } cases[] = {
        {"C1 x4", "C0 x4", "C0 x4 & C1 x4"},
        {"C0 x4", "C1 x4", "C0 x4 & C1 x4"},
        {"C2", "C10", "C2 & C10"},
        {"Port B", "Port A", "Port A & Port B"},
        {"", "C1", "C1"},
        {"C3", "C3", "C3 & C3"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.joined, sortConName(c.first, c.second)) << c.first << " " << c.second;
    int32_t n = 0;
    // A name without a number returns 1 and sets the number to -1, replacing the 0 it started
    // with.
    EXPECT_EQ(1, splitConnectorName("none", &n));
    EXPECT_EQ(-1, n);
}

TEST(PowerOnHours, SelfTestLogCases) {
    uint8_t log[32] = {};
    uint64_t hours = 99;
    // The hours are big-endian at bytes 10 and 11, so a 1 in the first of them means 256.
    log[10] = 0x01;
    EXPECT_EQ(0, sasPowerOnHours(log, &hours));
    EXPECT_EQ(256u, hours);
    log[10] = 0;
    // The SCSI self-test log keeps the result in the low four bits of this byte. With 0x20 the
    // result is 0, so zero hours is a real answer; with 0x21 below it is 1, and zero hours is then
    // refused.
    log[8] = 0x20;
    EXPECT_EQ(0, sasPowerOnHours(log, &hours));
    EXPECT_EQ(0u, hours);
    log[8] = 0x21;
    EXPECT_EQ(-1, sasPowerOnHours(log, &hours));
}

TEST(Trimming, BothEndsOfIdentificationTexts) {
    // Tabs and line ends are trimmed like spaces, the space inside "A B" stays, and a text of
    // nothing but spaces becomes empty.
    const std::pair<const char*, const char*> cases[] = {
        {"  FRX  ", "FRX"}, {"\tA B\n", "A B"}, {"   ", ""}, {"", ""}, {" X", "X"}, {"X", "X"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.second, trimSpaces(c.first)) << "[" << c.first << "]";
}

}  // namespace
