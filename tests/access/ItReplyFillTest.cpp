// The fill of the IT-family libraries' replies: what each judged packet asks of its reply, and
// the lengths SCSI answers give themselves.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "access/ItReplyFill.h"
#include "firmware/QxLibCmd.h"
#include "firmware/ScsiAnswer.h"

namespace {

void put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

uint32_t address(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

// A page-record read of a page (extended or not) asking for `words` words in a record of `room`
// bytes after its head; the library's answer is a page whose own header gives `pageWords`.
struct PageRead {
    std::vector<uint8_t> record;
    QX_DCMD_INPUT_S input = {};
    QxLibCmdParam packet;

    PageRead(bool extended, uint32_t words, uint32_t room, uint8_t action = 6, uint32_t opcode = 0x07040000)
        : record(31 + room, 0) {
        record[0] = action;
        record[23] = extended ? 15 : 9;
        if (extended)
            put16(record, 4, words);
        else
            record[21] = static_cast<uint8_t>(words);
        input.dataLength = static_cast<uint32_t>(record.size());
        input.opcode = opcode;
        input.direction = QX_DIR_BOTH;
        input.pData = address(record.data());
        packet = makeLibPacket(QX_CMDTYPE_PASSTHRU, QX_DCMD, 0, &input, sizeof(input));
    }
    // The library's answer: its header in the page, its data beyond.
    void answer(bool extended, uint32_t pageWords) {
        if (extended)
            put16(record, 31 + 4, pageWords);
        else
            record[31 + 1] = static_cast<uint8_t>(pageWords);
        for (size_t i = 31 + 8; i < record.size(); ++i) record[i] = 0xEE;
    }
};

TEST(ItReplyFill, APageIsJudgedByItsOwnHeaderAgainstWhatItsRecordAsks) {
    const struct {
        const char* name;
        bool extended;
        uint32_t words, room, pageWords;
        bool filled;
    } cases[] = {
        // A one-step read asks for its byte count as words: the room is what it needs.
        {"one step, whole", false, 76, 76, 19, true},       {"one step, longer page", false, 76, 76, 40, true},
        {"one step, short page", false, 76, 76, 7, false},  {"two steps, whole", false, 8, 32, 8, true},
        {"two steps, short page", false, 8, 32, 7, false},  {"extended, whole", true, 44, 176, 44, true},
        {"extended, short page", true, 44, 176, 43, false}, {"extended, header only", true, 44, 176, 2, false},
    };
    for (const auto& c : cases) {
        PageRead r(c.extended, c.words, c.room);
        const ItReplyCheck check(&r.packet, false);
        EXPECT_TRUE(check.judged()) << c.name;
        r.answer(c.extended, c.pageWords);
        EXPECT_EQ(c.filled, check.filled()) << c.name;
    }
}

TEST(ItReplyFill, AShortPageIsGivenBackAsTheCallerHadIt) {
    PageRead r(false, 76, 76);
    r.record[40] = 0x11;
    const std::vector<uint8_t> before = r.record;
    const ItReplyCheck check(&r.packet, false);
    r.answer(false, 7);
    ASSERT_FALSE(check.filled());
    check.restore();
    EXPECT_EQ(before, r.record);
}

TEST(ItReplyFill, PageRequestsThatAreNoFixedReadAreNotJudged) {
    // The header request, a write, a read whose length is 0 (as much as fits), another opcode.
    const struct {
        const char* name;
        uint8_t action;
        uint32_t words, opcode;
    } cases[] = {
        {"header", 0, 4, 0x07040000},
        {"write", 4, 4, 0x07040000},
        {"bound", 6, 0, 0x07040000},
        {"connectors", 6, 4, 0x07030000},
    };
    for (const auto& c : cases) {
        PageRead r(false, c.words, 64, c.action, c.opcode);
        EXPECT_FALSE(ItReplyCheck(&r.packet, false).judged()) << c.name;
    }
    // The manufacturing extended pages are page records too.
    PageRead ext(true, 4, 16, 1, 0x01400100);
    const ItReplyCheck check(&ext.packet, false);
    EXPECT_TRUE(check.judged());
    ext.answer(true, 3);
    EXPECT_FALSE(check.filled());
    EXPECT_FALSE(ItReplyCheck(nullptr, false).judged());
}

// A SCSI read block of `asked` data bytes; the library leaves the moved count at 60.
struct ScsiRead {
    std::vector<uint8_t> block;
    QxLibCmdParam packet;

    ScsiRead(std::vector<uint8_t> cdb, uint32_t asked, uint8_t direction = QX_DIR_FROM_DEVICE) : block(64 + asked, 0) {
        block[4] = direction;
        block[11] = static_cast<uint8_t>(cdb.size());
        if (!cdb.empty()) std::memcpy(&block[12], cdb.data(), cdb.size());
        put32(block, 60, asked);
        packet =
            makeLibPacket(QX_CMDTYPE_PASSTHRU, QX_SCSI_PASSTHRU, 0, block.data(), static_cast<uint32_t>(block.size()));
    }
    uint8_t* data() { return block.data() + 64; }
};

TEST(ItReplyFill, ASCSIReadIsJudgedByWhatMovedAgainstTheAnswersOwnLength) {
    // Unit serial number page of 20 bytes after its head, asked 255.
    ScsiRead r({0x12, 0x01, 0x80, 0, 255, 0}, 255);
    const ItReplyCheck check(&r.packet, false);
    ASSERT_TRUE(check.judged());
    r.data()[3] = 20;
    EXPECT_TRUE(check.filled()) << "no underrun: the whole data length";
    put32(r.block, 60, 24);
    EXPECT_TRUE(check.filled()) << "an underrun that carries the page";
    put32(r.block, 60, 10);
    EXPECT_FALSE(check.filled()) << "an underrun inside the page";
    put32(r.block, 60, 2);
    EXPECT_FALSE(check.filled()) << "an underrun inside the page's length";
    check.restore();
    EXPECT_EQ(0x80, r.block[14]) << "the CDB is the caller's";
    EXPECT_EQ(0, r.data()[3]) << "the data as the caller had it";
    // A write, and a read that sends no CDB, are not judged.
    ScsiRead write({0x3B, 0x0E, 0, 0, 0, 0, 0, 0, 16, 0}, 16, QX_DIR_TO_DEVICE);
    EXPECT_FALSE(ItReplyCheck(&write.packet, false).judged());
    ScsiRead none({}, 16);
    EXPECT_FALSE(ItReplyCheck(&none.packet, false).judged());
}

TEST(ItReplyFill, TheLibrariesOwnSCSIReadsAreJudgedByTheirBlock) {
    // A REPORT LUNS list of two LUNs (24 bytes), asked 64; the moved count at 60.
    ScsiRead r({0xA0, 0, 0, 0, 0, 0, 0, 0, 0, 64, 0, 0}, 64);
    r.data()[3] = 16;
    const struct {
        const char* name;
        uint32_t moved;
        bool isShort;
    } cases[] = {
        {"all of it", 64, false},
        {"the list exactly", 24, false},
        {"inside the list", 20, true},
        {"inside the list's length", 2, true},
    };
    for (const auto& c : cases) {
        put32(r.block, 60, c.moved);
        EXPECT_EQ(c.isShort, scsiBlockShort(r.block.data(), 64)) << c.name;
    }
    r.block[11] = 17;  // no CDB that long: not judged
    put32(r.block, 60, 2);
    EXPECT_FALSE(scsiBlockShort(r.block.data(), 64));
}

TEST(ItReplyFill, TheLengthsSCSIAnswersGiveThemselves) {
    std::vector<uint8_t> d(600, 0);
    const struct {
        const char* name;
        std::vector<uint8_t> cdb;
        size_t lengthAt;
        uint32_t lengthValue, lengthWidth, asked, needed;
    } cases[] = {
        {"standard INQUIRY: its fixed part", {0x12, 0, 0, 0, 128, 0}, 4, 91, 1, 128, 36},
        {"standard INQUIRY shorter than its fixed part", {0x12, 0, 0, 0, 128, 0}, 4, 26, 1, 128, 31},
        {"standard INQUIRY cut by its allocation", {0x12, 0, 0, 0, 24, 0}, 4, 91, 1, 128, 24},
        {"VPD page", {0x12, 1, 0x83, 0, 128, 0}, 2, 60, 2, 255, 64},
        {"REPORT LUNS", {0xA0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0}, 0, 16, 4, 16, 16},
        {"REPORT LUNS, the whole list", {0xA0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 0, 0}, 0, 32, 4, 40, 40},
        {"RECEIVE DIAGNOSTIC RESULTS", {0x1C, 1, 2, 0x08, 0, 0}, 2, 20, 2, 2048, 24},
        {"MODE SENSE(6)", {0x1A, 0x08, 0x19, 0, 64, 0}, 0, 11, 1, 64, 12},
        {"MODE SENSE(10)", {0x5A, 0, 0x19, 0, 0, 0, 0, 0, 64, 0}, 0, 14, 2, 64, 16},
        {"LOG SENSE", {0x4D, 0, 0x2F, 0, 0, 0, 0, 0, 64, 0}, 2, 8, 2, 64, 12},
        {"READ CAPACITY(10)", {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 0, 0, 8, 8},
        {"READ CAPACITY(16)", {0x9E, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 32, 0, 0}, 0, 0, 0, 32, 32},
        {"ATA IDENTIFY", {0xA1, 0x08, 0x0B, 0, 0, 0, 0, 0, 0, 0xEC, 0, 0}, 0, 0, 0, 128, 128},
        {"not judged", {0x28, 0, 0, 0, 0, 0, 0, 0, 1, 0}, 0, 0, 0, 512, 0},
    };
    for (const auto& c : cases) {
        std::fill(d.begin(), d.end(), 0);
        for (uint32_t i = 0; i < c.lengthWidth; ++i)
            d[c.lengthAt + i] = static_cast<uint8_t>(c.lengthValue >> 8 * (c.lengthWidth - 1 - i));
        EXPECT_EQ(c.needed,
                  scsiAnswerNeeded(c.cdb.data(), static_cast<uint8_t>(c.cdb.size()), d.data(), c.asked, c.asked))
            << c.name;
    }
    // A reply that stopped inside its length field needs that field.
    const uint8_t vpd[6] = {0x12, 1, 0x80, 0, 255, 0};
    d[2] = 0;
    d[3] = 200;
    EXPECT_EQ(4u, scsiAnswerNeeded(vpd, 6, d.data(), 3, 255));
    EXPECT_TRUE(scsiAnswerShort(vpd, 6, d.data(), 3, 255));
    EXPECT_FALSE(scsiAnswerShort(vpd, 6, d.data(), 204, 255));
}

TEST(ItReplyFill, TheDriveListsCountIsJudgedAgainstTheSizeItGives) {
    std::vector<uint8_t> list(6152, 0);
    QxLibCmdParam p = makeLibPacket(QX_CMDTYPE_CONTROLLER, 4, 0, list.data(), static_cast<uint32_t>(list.size()));
    const struct {
        const char* name;
        uint32_t size, count;
        bool filled;
    } cases[] = {
        {"empty, written not at all", 0, 0, true},
        {"as built", 32 + 24 * 7, 7, true},
        {"the count beyond the size", 8 + 24 * 3, 7, false},
        // More than the buffer holds: the buffer is filled to its end.
        {"beyond the buffer", 32 + 24 * 300, 300, true},
        {"a size inside the head", 4, 1, false},
    };
    for (const auto& c : cases) {
        const ItReplyCheck check(&p, false);
        ASSERT_TRUE(check.judged());
        put32(list, 0, c.size);
        put32(list, 4, c.count);
        EXPECT_EQ(c.filled, check.filled()) << c.name;
    }
}

TEST(ItReplyFill, TheExtendedEnclosureListsEntriesMustLieWithinItsSize) {
    std::vector<uint8_t> list(200, 0);
    // Two entries of 54 and 32 bytes.
    auto build = [&](uint32_t total, uint32_t count, uint32_t secondLength) {
        std::fill(list.begin(), list.end(), 0);
        put32(list, 0, total);
        put32(list, 4, count);
        put32(list, 8, 54);
        put32(list, 62, secondLength);
    };
    const struct {
        const char* name;
        uint32_t capacity, total, count, second;
        bool ir3, filled;
    } cases[] = {
        {"whole", 200, 94, 2, 32, false, true},
        {"whole, IR3", 200, 94, 2, 32, true, true},
        {"the first answer of 40 bytes, asked again whole", 40, 94, 2, 32, false, true},
        {"a count beyond the size", 200, 62, 2, 32, false, false},
        {"an entry beyond the size", 200, 90, 2, 32, false, false},
        {"an entry too short for its fields", 200, 94, 2, 4, false, false},
        {"empty", 200, 40, 0, 0, false, true},
    };
    for (const auto& c : cases) {
        QxLibCmdParam p = makeLibPacket(QX_CMDTYPE_CONTROLLER, 5, 0, list.data(), c.capacity);
        p.cmdParam_1b[c.ir3 ? 8 : 0] = 1;
        const ItReplyCheck check(&p, c.ir3);
        ASSERT_TRUE(check.judged()) << c.name;
        build(c.total, c.count, c.second);
        EXPECT_EQ(c.filled, check.filled()) << c.name;
        // The other library reads its selector elsewhere: the same packet is its fixed list.
        EXPECT_FALSE(ItReplyCheck(&p, !c.ir3).judged()) << c.name;
    }
}

}  // namespace
