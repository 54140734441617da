// Member setters and text helpers of the controller report sections.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "document/json/Json.h"

namespace ctrlsections {

inline void setText(json::Object& section, const std::string& key, const std::string& value) {
    section[key] = json::String(value);
}
inline void setInt(json::Object& section, const std::string& key, long value) { section[key] = json::Integer(value); }
inline void setHex(json::Object& section, const std::string& key, long value) {
    section[key] = json::Integer(value, json::kIntHex);
}
inline const char* yesNo(bool yes) { return yes ? "Yes" : "No"; }

// One number through a printf format ("%d sec").
inline std::string formatted(const char* format, int value) {
    char text[100];
    snprintf(text, sizeof(text), format, value);
    return text;
}

// A packed date (day in bits 0-4, month in 5-8, year count in 9-15) as "%02d/%02d/%02d" of
// month, day and year count.
inline std::string packedDateText(uint16_t packed) {
    char text[16];
    snprintf(text, sizeof(text), "%02d/%02d/%02d", (packed >> 5) & 0x0F, packed & 0x1F, (packed >> 9) & 0x7F);
    return text;
}

// A fixed firmware text field: up to its first NUL, never beyond the field.
inline std::string boundedText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// A word or key bound to one bit of a record.
struct TextBit {
    uint16_t byte;
    uint8_t mask;
    const char* text;
};

// The word of the first row whose bit is set, or `otherwise`.
inline const char* firstSetWord(const uint8_t* record, const TextBit* rows, size_t count, const char* otherwise) {
    for (size_t i = 0; i < count; ++i)
        if (record[rows[i].byte] & rows[i].mask) return rows[i].text;
    return otherwise;
}

}  // namespace ctrlsections
