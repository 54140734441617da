// Type descriptor headers of an SES configuration record.
#include "qxcore/QxSes.h"

namespace qxcore {

uint32_t SesTypeHeaderCount(const uint8_t* record, uint32_t declared) {
    uint32_t at = SesFirstTypeHeader(record);
    uint32_t room = at < kSesRecordSize ? (kSesRecordSize - at) / 4 : 0;
    return declared < room ? declared : room;
}

uint32_t SesElementOffset(const uint8_t* record, uint32_t headers, uint8_t type, uint32_t index) {
    const uint8_t* h = record + SesFirstTypeHeader(record);
    uint32_t before = 0;
    for (uint32_t i = 0; i < headers; ++i, h += 4) {
        if (h[0] == type) return 4 * (i + before + index + 3);
        before += h[1];
    }
    return 0;
}

}  // namespace qxcore
