// The enclosure-fault comparison: one table of the element changes that become events.
#include "qxcore/QxEnclFault.h"

namespace qxcore {

namespace {

const uint32_t kCountsAt = 5;
const uint32_t kEntriesAt = 132;
const uint32_t kEntrySize = 8;
const uint32_t kStatusByte = 3;

enum Test : uint8_t { kBecameSet, kBecameClear, kChanged, kSetNow };

struct ElementRule {
    Test test;
    uint8_t mask;
    uint16_t code;
    int8_t eventClass;
};

struct TypeRule {
    uint8_t type;
    bool counted;  // count changes give inserted/removed events and skip the element checks
    uint16_t inserted, removed;
    int8_t insertedClass, removedClass;
    ElementRule elements[5];
    uint32_t elementCount;
};

const TypeRule kRules[] = {
    {2,
     true,
     172,
     173,
     0,
     1,
     {{kBecameSet, 0x40, 171, 2},
      {kBecameClear, 0x10, 205, 0},
      {kBecameSet, 0x10, 204, 1},
      {kBecameClear, 0x02, 207, 0},
      {kBecameSet, 0x02, 206, 1}},
     5},
    {3, true, 169, 170, 0, 1, {{kBecameSet, 0x40, 168, 2}, {kBecameClear, 0x10, 208, 0}, {kChanged, 0x07, 243, 0}}, 3},
    {4,
     false,
     0,
     0,
     0,
     0,
     {{kSetNow, 0x01, 177, 1},
      {kSetNow, 0x02, 178, 2},
      {kSetNow, 0x04, 179, 1},
      {kSetNow, 0x08, 180, 2},
      {kBecameClear, 0x0F, 233, 0}},
     5},
    {17, false, 0, 0, 0, 0, {{kBecameSet, 0x01, 166, 2}, {kBecameClear, 0x01, 167, 0}}, 2},
};

uint32_t countOf(const uint8_t* record, uint32_t type) { return record[kCountsAt + type]; }

// Status byte of element k of a type, 0 when the record does not hold it.
uint8_t statusOf(const uint8_t* record, uint32_t type, uint32_t k) {
    uint32_t before = 0;
    for (uint32_t t = 1; t < type; ++t) before += countOf(record, t);
    uint32_t at = kEntriesAt + kEntrySize * (before + k) + kStatusByte;
    return at < kEnclStatusExBytes ? record[at] : 0;
}

bool holds(const ElementRule& r, uint8_t was, uint8_t now) {
    switch (r.test) {
        case kBecameSet:
            return (was & r.mask) == 0 && (now & r.mask) != 0;
        case kBecameClear:
            return (was & r.mask) != 0 && (now & r.mask) == 0;
        case kChanged:
            return (was & r.mask) != (now & r.mask);
        case kSetNow:
            return (now & r.mask) != 0;
    }
    return false;
}

}  // namespace

void CompareEnclStatusEx(const uint8_t* previous, const uint8_t* current, EnclChangeSink sink, void* context) {
    for (const TypeRule& t : kRules) {
        uint32_t was = countOf(previous, t.type), now = countOf(current, t.type);
        if (t.counted && was != now) {
            for (uint32_t k = now; k < was; ++k) sink(context, t.removed, t.removedClass, k);
            for (uint32_t k = was; k < now; ++k) sink(context, t.inserted, t.insertedClass, k);
            continue;
        }
        for (uint32_t k = 0; k < now; ++k) {
            uint8_t before = statusOf(previous, t.type, k), after = statusOf(current, t.type, k);
            for (uint32_t r = 0; r < t.elementCount; ++r)
                if (holds(t.elements[r], before, after)) sink(context, t.elements[r].code, t.elements[r].eventClass, k);
        }
    }
}

}  // namespace qxcore
