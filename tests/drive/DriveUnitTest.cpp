// The drive status decoders and the erase pattern reader: bounds of the counter pages, time-left
// texts and the elapsed-mode estimate at progress 0.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "command/KeyValue.h"
#include "command/TokenIds.h"
#include "commands/drive/DriveOpTexts.h"
#include "commands/drive/DrvStatusPages.h"

namespace {

std::string textOf(const json::Object& o, const char* name) {
    return static_cast<const json::String&>(o[name]).getValue();
}

TEST(DriveStatusPages, DurationTextsAtTheirBoundaries) {
    const struct {
        uint64_t seconds;
        const char* text;
    } cases[] = {
        {0, "0 Seconds"},
        {59, "59 Seconds"},
        {60, "1 Minutes"},
        {3599, "59 Minutes"},
        {3600, "1 Hours 0 Minutes"},
        {6000, "1 Hours 40 Minutes"},
        {86399, "23 Hours 59 Minutes"},
        {86400, "1 Days 0 Hours 0 Minutes"},
        {90061, "1 Days 1 Hours 1 Minutes"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, drivecp::durationText(c.seconds)) << c.seconds;
}

TEST(DriveStatusPages, ElapsedEstimateAtProgressZeroIsADash) {
    json::Object row;
    drivecp::vdProgressRow({true, false, 0, 500}, false, row);
    EXPECT_EQ("In progress", textOf(row, "Status"));
    EXPECT_EQ("-", textOf(row, "Estimated Time Left"));
    json::Object half;
    drivecp::vdProgressRow({true, false, 32767, 100}, false, half);
    EXPECT_EQ("1 Minutes", textOf(half, "Estimated Time Left"));  // 50% done in 100 s: 100 s left
}

// A SATA log entry: identifier word and a little-endian value.
void putEntry(std::vector<uint8_t>& page, size_t& at, uint16_t id, size_t length, uint64_t value, bool vendor) {
    const uint16_t word = static_cast<uint16_t>(id | (length / 2) << 12 | (vendor ? 0x8000 : 0));
    page[at] = static_cast<uint8_t>(word);
    page[at + 1] = static_cast<uint8_t>(word >> 8);
    for (size_t k = 0; k < length && k < 8; ++k) page[at + 2 + k] = static_cast<uint8_t>(value >> (8 * k));
    at += 2 + length;
}

TEST(DriveStatusPages, SataLogValuesAndBounds) {
    std::vector<uint8_t> page(512, 0);
    size_t at = 4;
    putEntry(page, at, 0x00B, 8, 0xFFFFFFFFFFull, false);
    putEntry(page, at, 0x009, 14, 0x0102030405060708ull, false);  // longer than 8 bytes: the low 8 kept
    putEntry(page, at, 0x001, 2, 5, true);                        // hidden, vendor or not
    json::Object o = drivecp::decodeSataPhyEvents(page.data(), page.size());
    EXPECT_EQ("1099511627775", textOf(o, "CRC errors within host-to-device FIS"));
    EXPECT_EQ("72623859790382856", textOf(o, "Transition from drive PHYRDY to drive PHYRDYn"));
    EXPECT_EQ(2u, o.size());

    // An entry whose value would run past the page ends the list.
    std::vector<uint8_t> tail(512, 0);
    for (at = 4; at + 6 <= 508;) putEntry(tail, at, 0x00B, 4, 1, false);
    tail[at] = 0x09;
    tail[at + 1] = 0x70;  // a 14-byte value that the page cannot hold
    json::Object cut = drivecp::decodeSataPhyEvents(tail.data(), tail.size());
    EXPECT_EQ(1u, cut.size());
    EXPECT_TRUE(drivecp::decodeSataPhyEvents(std::vector<uint8_t>(512, 0).data(), 512).empty());
}

TEST(DriveStatusPages, SasDescriptorsStayWithinThePage) {
    std::vector<uint8_t> page(512, 0);
    page[11] = 255;  // claims more phys than fit
    for (size_t at = 12; at + 48 <= page.size(); at += 48) page[at + 3] = 44;
    json::Object base;
    EXPECT_EQ(10u, drivecp::decodeSasPhyPage(page.data(), page.size(), base).size());
    page[12 + 3] = 0xFF;  // long descriptors: the third would start beyond the page
    page[271 + 3] = 0xFF;
    EXPECT_EQ(2u, drivecp::decodeSasPhyPage(page.data(), page.size(), base).size());
    page[11] = 0;
    EXPECT_TRUE(drivecp::decodeSasPhyPage(page.data(), page.size(), base).empty());
}

TEST(DriveStatusPages, SmartDumpIsPairsWithBlanks) {
    std::vector<uint8_t> data(512);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i);
    const std::string dump = drivecp::smartDump(data.data(), data.size());
    EXPECT_EQ(1536u, dump.size());
    EXPECT_EQ("00 01 02 ", dump.substr(0, 9));
    EXPECT_EQ("fe ff ", dump.substr(1530));
}

TEST(ErasePattern, OneToEightCharactersOfZeroAndOne) {
    const struct {
        const char* text;
        bool accepted;
        uint8_t value;
    } cases[] = {
        {"10100101", true, 0xA5}, {"1", true, 1},   {"00000000", true, 0}, {"101001011", false, 0},
        {"", false, 0},           {"12", false, 0}, {"1 0", false, 0},
    };
    for (const auto& c : cases) {
        KeyValue option(TOKEN_ERASEPATTERN_A, c.text);
        uint8_t value = 0x77;
        EXPECT_EQ(c.accepted, drivecp::readErasePattern(&option, &value)) << c.text;
        if (c.accepted) {
            EXPECT_EQ(c.value, value) << c.text;
        }
    }
    uint8_t absent = 0x77;
    EXPECT_TRUE(drivecp::readErasePattern(nullptr, &absent));
    EXPECT_EQ(0, absent);
}

}  // namespace
