// Controller event records: the 256-byte event, the event list the firmware answers and the
// class and locale filter word of the event count and read commands.
#pragma once

#include <cstddef>
#include <cstdint>

struct VX_EVT_DETAIL {
    uint32_t seqNum;
    // Top byte 0xFF: seconds since the controller's last start in the low 24 bits;
    // otherwise seconds since 2000-01-01 00:00:00 local time.
    uint32_t timeStamp;
    uint32_t code;
    uint16_t locale;
    uint8_t reserved1;
    int8_t eventClass;
    uint8_t argType;
    uint8_t reserved2[15];
    uint8_t args[96];  // laid out by argType
    char description[128];
};
static_assert(sizeof(VX_EVT_DETAIL) == 256, "an event record is 256 bytes");
static_assert(offsetof(VX_EVT_DETAIL, eventClass) == 15, "event class at 15");
static_assert(offsetof(VX_EVT_DETAIL, args) == 32, "arguments at 32");
static_assert(offsetof(VX_EVT_DETAIL, description) == 128, "description at 128");

// The event list: a count and a reserved word, then the records.
struct VX_EVT_LIST_HEADER {
    uint32_t count;
    uint32_t reserved;
};
static_assert(sizeof(VX_EVT_LIST_HEADER) == 8, "the event-list header is 8 bytes");

const uint32_t kEvtRecordSize = 256;
const uint32_t kEvtListHeaderSize = 8;
// The list size that holds n records.
inline size_t evtListSize(size_t n) { return kEvtListHeaderSize + kEvtRecordSize * n; }

// Mailbox word 1 of the event count and read commands: locale mask at 0, class at byte 3.
inline uint32_t evtClassLocale(uint16_t locale, int8_t eventClass) {
    return static_cast<uint32_t>(locale) | (static_cast<uint32_t>(static_cast<uint8_t>(eventClass)) << 24);
}
inline uint16_t evtFilterLocale(uint32_t word) { return static_cast<uint16_t>(word & 0xFFFF); }
inline int8_t evtFilterClass(uint32_t word) { return static_cast<int8_t>(static_cast<uint8_t>(word >> 24)); }

// Event locales.
enum : uint16_t {
    kEvtLocaleLd = 0x0001,
    kEvtLocalePd = 0x0002,
    kEvtLocaleAll = 0xFFFF,
};

// Event codes the program looks for.
enum : uint32_t {
    kEvtCodeCcInconsistent = 0x3F,  // argument type 9: strip and LD reference
    kEvtCodePdBadMedia = 0x21F,     // argument type 51: a drive's bad-media summary
};

// Status of the count command when no event matches.
const uint32_t kEvtStatusNone = 35;
