// How much of a firmware read's data area a complete reply fills, per opcode: the whole length
// for a record of fixed size (the length is a size), or what the reply's own head counts, at most
// the length, for a list or a record that sizes itself (the length is a bound). A read whose one
// buffer also carries its request is judged only on the bytes its reply fills beyond the request.
#pragma once

#include <cstddef>
#include <cstdint>

enum class ReplyFill : uint8_t {
    Whole,    // every byte of the length
    Counted,  // the head and the entries the reply counts, at most the length
    Open,     // a bound the reply gives no count for (text, data chunks), or a command that acts: not judged
};

// One counted section: count x entry bytes. The entry size is `entry`, or, when 0, the 16-bit
// value at `entryAt` of the reply.
struct FillTerm {
    uint16_t countAt;
    uint8_t countWidth;  // 1, 2 or 4; 0: no section
    uint16_t entry;
    uint8_t entryAt;
};

struct ReplyFillRow {
    uint32_t opcode;
    int16_t mboxByte0;  // the row holds for this mailbox byte 0 only; -1: for any
    ReplyFill fill;
    uint32_t head;  // Counted: bytes before the counted sections
    FillTerm terms[3];
    // Counted: the count holds for a read of this length only (the head read of a list whose
    // second read carries the entries alone); a read of another length is Whole. 0: every read.
    uint32_t headReadLength;
    // Data both ways: the reply's own bytes run from replyAt to replyEnd (0: to the length); the
    // bytes before and after them are the caller's request. 0 and 0 for a read.
    uint16_t replyAt;
    uint16_t replyEnd;
    // A command that acts and answers in its buffer: its one reply is judged, and it is never sent
    // again (a short reply answers busy).
    bool act;
};

extern const ReplyFillRow replyFillRows[];
extern const size_t replyFillRowCount;

// The row of a read of the opcode with the mailbox's byte 0, or null when the table lacks it.
const ReplyFillRow* findReplyFill(uint32_t opcode, uint8_t mboxByte0);

// The end of the bytes a reply of `length` fills of its own (the request after them left out).
uint32_t replyAreaEnd(const ReplyFillRow& row, uint32_t length);

// The bytes a complete reply of a read of `length` fills, judged from the reply as it stands:
// for a counted read also every count field, so that a reply that stopped inside one is never
// taken as complete. 0 for an Open row.
uint32_t replyFillNeeded(const ReplyFillRow& row, const uint8_t* reply, uint32_t length);
