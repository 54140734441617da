// Look-up in the legacy message-id tables: group id / 256, index id % 256.
#pragma once

#include <cstddef>
#include <cstdint>

struct LegacyIdText {
    uint16_t id;
    const char* text;
};

// At most 8 groups of 32 texts: other ids, and ids without a row, give the empty text.
template <size_t N>
const char* legacyLookUp(const LegacyIdText (&table)[N], uint16_t id) {
    if (id > 2047 || id % 256 > 31) return "";
    for (const LegacyIdText& row : table)
        if (row.id == id) return row.text;
    return "";
}
