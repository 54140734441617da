// Type descriptor headers of an SES configuration record, and the element states a health record counts.
#include "qxcore/QxSes.h"

#include "qxcore/QxBytes.h"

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

namespace {

const uint32_t kStatusHead = 28;
const uint32_t kGroupSize = 16;
const uint16_t kUnknown = 6;

void addTo(uint8_t* block, uint32_t group, uint32_t code, uint32_t n) {
    uint8_t* counter = block + kGroupSize * group + 2 * (code - 1);
    wr16(counter, 0, static_cast<uint16_t>(rd16(counter, 0) + n));
}

}  // namespace

void SesCountElementStates(const uint8_t* status, uint32_t size, uint8_t* block) {
    if (size < kStatusHead || size > kSesHealthRecordLimit) return;
    // Kinds in record order: slots, power supplies, cooling, temperature sensors, alarms, SIMs.
    const int groupOf[6] = {-1, 0, 1, 2, -1, 3};
    uint32_t at = kStatusHead;
    for (uint32_t k = 0; k < 6; ++k) {
        const uint32_t count = rd32(status, 4 + 4 * k);
        for (uint32_t i = 0; i < count && at + 8 <= size; ++i, at += 8) {
            const uint32_t code = rd32(status, at + 4);
            if (groupOf[k] >= 0 && code >= 1 && code <= 7) addTo(block, static_cast<uint32_t>(groupOf[k]), code, 1);
        }
    }
}

void SesUnknownElementStates(const uint8_t counts[4], uint8_t* block) {
    for (uint32_t g = 0; g < 4; ++g) addTo(block, g, kUnknown, counts[g]);
}

}  // namespace qxcore
