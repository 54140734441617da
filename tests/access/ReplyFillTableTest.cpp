// The fill table against the opcode vocabulary, and what each row asks of a reply.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "access/ReplyFillTable.h"
#include "firmware/DcmdOpcodes.h"
#include "firmware/DcmdVocabulary.h"

namespace {

// A DCMD that carries data back: a read, or a request whose buffer the reply comes back in.
bool isFirmwareRead(const DcmdOpcodeRow& row) {
    return row.table != DcmdTable::Driver &&
           (row.direction == DcmdDirection::Read || row.direction == DcmdDirection::Both);
}

const DcmdOpcodeRow* vocabularyRead(uint32_t opcode) {
    for (uint32_t i = 0; i < dcmdVocabularyCount; ++i)
        if (dcmdVocabulary[i].opcode == opcode && isFirmwareRead(dcmdVocabulary[i])) return &dcmdVocabulary[i];
    return nullptr;
}

void put(std::vector<uint8_t>& reply, uint32_t at, uint32_t width, uint64_t value) {
    for (uint32_t i = 0; i < width && at + i < reply.size(); ++i) reply[at + i] = static_cast<uint8_t>(value >> 8 * i);
}

TEST(ReplyFillTable, EveryFirmwareReadHasOneRuleAndEveryRuleIsARead) {
    for (uint32_t i = 0; i < dcmdVocabularyCount; ++i) {
        const DcmdOpcodeRow& v = dcmdVocabulary[i];
        if (!isFirmwareRead(v)) continue;
        // Whatever the mailbox, some row holds.
        for (int mbox = 0; mbox < 256; ++mbox)
            EXPECT_NE(nullptr, findReplyFill(v.opcode, static_cast<uint8_t>(mbox))) << v.name << " mbox " << mbox;
        // A record of the vocabulary's fixed length is a size.
        if (v.rule == DcmdLengthRule::Fixed) {
            EXPECT_EQ(ReplyFill::Whole, findReplyFill(v.opcode, 0)->fill) << v.name;
        }
    }
    std::set<std::pair<uint32_t, int>> seen;
    for (size_t i = 0; i < replyFillRowCount; ++i) {
        const ReplyFillRow& row = replyFillRows[i];
        const DcmdOpcodeRow* v = vocabularyRead(row.opcode);
        EXPECT_NE(nullptr, v) << std::hex << row.opcode << " is no firmware read";
        EXPECT_TRUE(seen.insert({row.opcode, row.mboxByte0}).second) << std::hex << row.opcode << " twice";
        // A row for one mailbox value stands before the opcode's row for any, or it would never be found.
        if (row.mboxByte0 >= 0) {
            EXPECT_EQ(0u, seen.count({row.opcode, -1})) << std::hex << row.opcode;
        }
        // The reply's own bytes of data both ways lie inside the opcode's length; a read has no request.
        if (v != nullptr && v->direction == DcmdDirection::Read) {
            EXPECT_EQ(0, row.replyAt + row.replyEnd) << std::hex << row.opcode;
        } else if (v != nullptr && v->length != 0) {
            EXPECT_LT(row.replyAt, row.replyEnd != 0 ? row.replyEnd : v->length) << std::hex << row.opcode;
            EXPECT_LE(row.replyEnd, v->length) << std::hex << row.opcode;
        }
        if (row.fill != ReplyFill::Counted) {
            for (const FillTerm& t : row.terms) EXPECT_EQ(0, t.countWidth) << std::hex << row.opcode;
            continue;
        }
        EXPECT_NE(0, row.terms[0].countWidth) << std::hex << row.opcode << " counts nothing";
        for (const FillTerm& t : row.terms)
            EXPECT_TRUE(t.countWidth == 0 || t.countWidth == 1 || t.countWidth == 2 || t.countWidth == 4)
                << std::hex << row.opcode;
    }
}

// A counted row asks for its head and the entries its counts give, at most the length, and for
// the count fields themselves; a whole row for the length; an open row for nothing.
TEST(ReplyFillTable, EachRowAsksForWhatTheReplyCounts) {
    const uint32_t big = 1u << 20;
    for (size_t i = 0; i < replyFillRowCount; ++i) {
        const ReplyFillRow& row = replyFillRows[i];
        const uint32_t length = row.headReadLength != 0 ? row.headReadLength : big;
        std::vector<uint8_t> reply(length, 0);
        if (row.fill == ReplyFill::Open) {
            EXPECT_EQ(0u, replyFillNeeded(row, reply.data(), length)) << std::hex << row.opcode;
            continue;
        }
        if (row.fill == ReplyFill::Whole) {
            // To the length, or to where the request after the reply's own bytes starts.
            const uint32_t end = row.replyEnd != 0 ? row.replyEnd : length;
            EXPECT_EQ(end, replyFillNeeded(row, reply.data(), length)) << std::hex << row.opcode;
            continue;
        }
        // Counts 1, 2, 3 and entry sizes 40, 48, 56 where the reply gives them.
        uint64_t expected = row.head, fields = 0;
        for (int k = 0; k < 3; ++k) {
            const FillTerm& t = row.terms[k];
            if (t.countWidth == 0) continue;
            uint32_t entry = t.entry;
            if (entry == 0) {
                entry = 40 + 8 * k;
                put(reply, t.entryAt, 2, entry);
                fields = std::max<uint64_t>(fields, t.entryAt + 2u);
            }
            put(reply, t.countAt, t.countWidth, k + 1);
            fields = std::max<uint64_t>(fields, t.countAt + t.countWidth);
            expected += static_cast<uint64_t>(k + 1) * entry;
        }
        expected = std::max(expected, fields);
        EXPECT_EQ(std::min<uint64_t>(expected, length), replyFillNeeded(row, reply.data(), length))
            << std::hex << row.opcode;
        // Counts of nothing: the head and the count fields.
        std::vector<uint8_t> empty(length, 0);
        EXPECT_EQ(std::min<uint64_t>(std::max<uint64_t>(row.head, fields), length),
                  replyFillNeeded(row, empty.data(), length))
            << std::hex << row.opcode;
        // A reply that stopped inside its count fields leaves their last byte preset: what it is then
        // asked for reaches beyond what it wrote.
        std::vector<uint8_t> cut = reply;
        std::fill(cut.begin() + (fields - 1), cut.end(), 0xA5);
        EXPECT_LE(fields, replyFillNeeded(row, cut.data(), length)) << std::hex << row.opcode;
        if (row.headReadLength != 0) {
            EXPECT_EQ(length + 72, replyFillNeeded(row, std::vector<uint8_t>(length + 72).data(), length + 72))
                << std::hex << row.opcode << ": a read of another length is whole";
        }
    }
}

TEST(ReplyFillTable, TheReadsOfTheReports) {
    struct Case {
        uint32_t opcode;
        uint8_t mbox;
        ReplyFill fill;
    } cases[] = {
        {VX_DCMD_PD_GET_INFO, 0, ReplyFill::Whole},      {VX_DCMD_LD_GET_INFO, 0, ReplyFill::Whole},
        {VX_DCMD_PD_GET_LIST, 0, ReplyFill::Counted},    {VX_DCMD_ENCL_GET_LIST, 0, ReplyFill::Whole},
        {VX_DCMD_ENCL_GET_LIST, 1, ReplyFill::Counted},  {VX_DCMD_CFG_READ, 0, ReplyFill::Counted},
        {VX_DCMD_BBU_GET_STATUS, 0, ReplyFill::Whole},   {VX_DCMD_CTRL_PROPERTIES_GET, 0, ReplyFill::Whole},
        {VX_DCMD_CTRL_EVENT_GET, 0, ReplyFill::Counted}, {VX_DCMD_CTRL_TTY_READ, 0, ReplyFill::Open},
    };
    for (const Case& c : cases) EXPECT_EQ(c.fill, findReplyFill(c.opcode, c.mbox)->fill) << std::hex << c.opcode;
    // The drive list: 8 bytes of head, 24 per drive.
    const ReplyFillRow& list = *findReplyFill(VX_DCMD_PD_GET_LIST, 0);
    std::vector<uint8_t> reply(968, 0);
    put(reply, 4, 4, 40);
    EXPECT_EQ(968u, replyFillNeeded(list, reply.data(), 968));
    EXPECT_EQ(32u, replyFillNeeded(list, reply.data(), 32));
    put(reply, 4, 4, 0);
    EXPECT_EQ(8u, replyFillNeeded(list, reply.data(), 32));
}

// The commands whose one buffer carries the request and brings the reply back, by the numbers of
// their opcodes: where the reply's own bytes start and end, and which mailbox forms act.
TEST(ReplyFillTable, TheReadsBothWaysAndTheirReplyBytes) {
    struct Case {
        const char* name;
        uint32_t opcode;
        uint8_t mbox;
        ReplyFill fill;
        uint16_t replyAt, replyEnd;
        bool act;
    } cases[] = {
        {"SAS configuration page", 0x07040000, 1, ReplyFill::Whole, 31, 0, false},
        {"stored SAS configuration page", 0x07040000, 6, ReplyFill::Whole, 31, 0, false},
        {"manufacturing extended page", 0x01400100, 0, ReplyFill::Whole, 31, 0, false},
        {"flash information", 0x010F0600, 1, ReplyFill::Whole, 0, 0, false},
        {"flash erase", 0x010F0600, 0, ReplyFill::Whole, 0, 0, true},
        {"flash erase, other form", 0x010F0600, 2, ReplyFill::Whole, 0, 0, true},
        {"span list", 0x03020200, 0, ReplyFill::Whole, 4, 16, false},
        {"automatic configuration, current", 0x04070100, 0, ReplyFill::Whole, 0, 0, false},
        {"automatic configuration, supported", 0x04070100, 3, ReplyFill::Whole, 0, 0, false},
        {"automatic configuration, written", 0x04070100, 1, ReplyFill::Open, 0, 0, false},
        {"automatic configuration, written and kept", 0x04070100, 2, ReplyFill::Open, 0, 0, false},
        {"spin-up", 0x020D0200, 0, ReplyFill::Open, 0, 0, false},
        {"signing request", 0x01300100, 0, ReplyFill::Counted, 280, 0, true},
        {"snapshot query", 0x030F0300, 0, ReplyFill::Whole, 0, 0, false},
    };
    std::set<uint32_t> opcodes;
    for (const Case& c : cases) {
        opcodes.insert(c.opcode);
        const ReplyFillRow* row = findReplyFill(c.opcode, c.mbox);
        ASSERT_NE(nullptr, row) << c.name;
        EXPECT_EQ(c.fill, row->fill) << c.name;
        EXPECT_EQ(c.replyAt, row->replyAt) << c.name;
        EXPECT_EQ(c.replyEnd, row->replyEnd) << c.name;
        EXPECT_EQ(c.act, row->act) << c.name;
    }
    // The signing request: its length at byte 280, the request's bytes from 288 on.
    const ReplyFillRow& csr = *findReplyFill(0x01300100, 0);
    std::vector<uint8_t> reply(1312, 0);
    put(reply, 280, 2, 300);
    EXPECT_EQ(588u, replyFillNeeded(csr, reply.data(), 1312));
    // Every opcode that carries data both ways is one of these, and no other row acts.
    for (uint32_t i = 0; i < dcmdVocabularyCount; ++i) {
        const DcmdOpcodeRow& v = dcmdVocabulary[i];
        if (v.table != DcmdTable::Driver && v.direction == DcmdDirection::Both) {
            EXPECT_EQ(1u, opcodes.count(v.opcode)) << v.name;
        }
    }
    EXPECT_EQ(8u, opcodes.size());
    for (size_t i = 0; i < replyFillRowCount; ++i) {
        if (replyFillRows[i].act) {
            EXPECT_TRUE(replyFillRows[i].opcode == 0x010F0600 || replyFillRows[i].opcode == 0x01300100)
                << std::hex << replyFillRows[i].opcode;
        }
    }
}

}  // namespace
