// The SES configuration record both libraries keep of an enclosure: a 16-byte header, then SES
// page 1 as read. Its type descriptor headers and the element offsets they give.
#pragma once

#include <cstdint>

namespace qxcore {

const uint32_t kSesRecordSize = 2048;
const uint32_t kSesRecordHeader = 16;

// Record offset of the first type descriptor header: past the page's 12-byte head and the
// enclosure descriptor (its length at page byte 11).
inline uint32_t SesFirstTypeHeader(const uint8_t* record) {
    return kSesRecordHeader + 12 + record[kSesRecordHeader + 11];
}
// Of `declared` type descriptor headers, the number that lie within the record.
uint32_t SesTypeHeaderCount(const uint8_t* record, uint32_t declared);
// The byte offset of element `index` of `type` in SES page 2 or 5: 4 x (headers before it +
// their possible elements + index + 3), over the first `headers` type headers; 0 when the type
// is absent.
uint32_t SesElementOffset(const uint8_t* record, uint32_t headers, uint8_t type, uint32_t index);

// An enclosure's part of a controller's health record: four 16-byte groups (power supplies,
// cooling, temperature sensors, SIMs), each seven u16 counters for the SES element status codes
// 1 to 7 and two reserved bytes.
const uint32_t kSesHealthBlock = 64;
const uint32_t kSesHealthRecordLimit = 2048;
// Counts the element status codes of a plain status record (six u32 counts from byte 4 in the
// order slots, power supplies, cooling, temperature sensors, alarms, SIMs; 8-byte entries from
// byte 28, the code in their second word) of `size` bytes into `block`. A record larger than
// kSesHealthRecordLimit holds only its head and counts nothing.
void SesCountElementStates(const uint8_t* status, uint32_t size, uint8_t* block);
// Adds the element counts of the four groups as status 6 (unknown), for an unreadable enclosure.
void SesUnknownElementStates(const uint8_t counts[4], uint8_t* block);

}  // namespace qxcore
