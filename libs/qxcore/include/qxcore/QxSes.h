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

}  // namespace qxcore
