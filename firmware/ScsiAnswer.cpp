// The lengths SCSI answers give themselves, by operation code.
#include "firmware/ScsiAnswer.h"

namespace {

uint32_t be(const uint8_t* p, uint32_t width) {
    uint32_t v = 0;
    for (uint32_t i = 0; i < width; ++i) v = v << 8 | p[i];
    return v;
}

// Where an answer keeps its own length: the field, its width, and the bytes before what it counts.
struct LengthField {
    uint8_t at;
    uint8_t width;
    uint8_t before;
};

// Where the CDB keeps its allocation length.
struct Allocation {
    uint8_t at;
    uint8_t width;
};

struct AnswerRule {
    uint8_t opcode;
    Allocation allocation;
    LengthField length;  // width 0: the answer's fixed size is `before`, or the whole allocation when 0
};

const AnswerRule kRules[] = {
    {0x1A, {4, 1}, {0, 1, 1}},    // MODE SENSE(6)
    {0x1C, {3, 2}, {2, 2, 4}},    // RECEIVE DIAGNOSTIC RESULTS
    {0x25, {0, 0}, {0, 0, 8}},    // READ CAPACITY(10)
    {0x4D, {7, 2}, {2, 2, 4}},    // LOG SENSE
    {0x5A, {7, 2}, {0, 2, 2}},    // MODE SENSE(10)
    {0x85, {0, 0}, {0, 0, 0}},    // ATA PASS-THROUGH(16)
    {0x9E, {10, 4}, {0, 0, 32}},  // READ CAPACITY(16)
    {0xA0, {6, 4}, {0, 4, 8}},    // REPORT LUNS
    {0xA1, {0, 0}, {0, 0, 0}},    // ATA PASS-THROUGH(12)
};

// INQUIRY: a VPD page counts 16 bits at 2 after its 4-byte head; standard data 8 bits at 4 after 5.
const LengthField kVpdPage = {2, 2, 4};
const LengthField kStandardInquiry = {4, 1, 5};
// Standard data past its first 36 bytes (vendor, product, revision) is vendor specific: a reply
// that carries those is whole to every reader.
const uint32_t kStandardInquiryFixed = 36;
const Allocation kInquiryAllocation = {3, 2};

}  // namespace

uint32_t scsiAnswerNeeded(const uint8_t* cdb, uint8_t cdbLength, const uint8_t* data, uint32_t filled, uint32_t asked) {
    if (cdb == nullptr || cdbLength == 0 || data == nullptr) return 0;
    Allocation allocation = {0, 0};
    LengthField length = {0, 0, 0};
    if (cdb[0] == 0x12) {
        allocation = kInquiryAllocation;
        length = cdbLength > 1 && (cdb[1] & 1) != 0 ? kVpdPage : kStandardInquiry;
    } else {
        const AnswerRule* rule = nullptr;
        for (const AnswerRule& r : kRules)
            if (r.opcode == cdb[0]) rule = &r;
        if (rule == nullptr) return 0;
        allocation = rule->allocation;
        length = rule->length;
    }
    uint32_t room = asked;
    if (allocation.width != 0 && allocation.at + allocation.width <= cdbLength) {
        const uint32_t allowed = be(cdb + allocation.at, allocation.width);
        if (allowed < room) room = allowed;
    }
    const bool standardInquiry = cdb[0] == 0x12 && (cdbLength < 2 || (cdb[1] & 1) == 0);
    uint64_t needed = length.before;
    if (length.width == 0 && length.before == 0) needed = room;
    if (length.width != 0) {
        const uint32_t fieldEnd = length.at + length.width;
        // A reply that stopped inside its length field gives no length: the field itself is needed.
        needed =
            fieldEnd > filled ? fieldEnd : static_cast<uint64_t>(length.before) + be(data + length.at, length.width);
    }
    if (standardInquiry && needed > kStandardInquiryFixed) needed = kStandardInquiryFixed;
    return needed < room ? static_cast<uint32_t>(needed) : room;
}

bool scsiBlockShort(const uint8_t* block, uint32_t asked) {
    const uint32_t head = 64, cdbAt = 12, cdbLengthAt = 11, countAt = 60;
    if (block == nullptr || block[cdbLengthAt] > 16) return false;
    const uint32_t moved = static_cast<uint32_t>(block[countAt] | block[countAt + 1] << 8 | block[countAt + 2] << 16 |
                                                 static_cast<uint32_t>(block[countAt + 3]) << 24);
    return scsiAnswerShort(block + cdbAt, block[cdbLengthAt], block + head, moved < asked ? moved : asked, asked);
}
