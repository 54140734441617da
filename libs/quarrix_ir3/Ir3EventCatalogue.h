// The IR3 library's event catalogue: class, locale, argument type and description format of every
// event code the library can report, indexed directly by the code.
#pragma once

#include <cstdint>

namespace qxir3 {

// One catalogue row; classLocale holds the locale in bits 0-15, the class (signed) in bits 16-23
// and flags in bits 24-31.
struct QX_EVT_DESC_S {
    uint32_t code;
    uint32_t classLocale;
    uint32_t argType;
    const char* text;
};

const uint32_t kEventCodes = 614;
const uint32_t kDiagEventCode = 0xFFFF;

inline uint16_t RowLocale(const QX_EVT_DESC_S& row) { return static_cast<uint16_t>(row.classLocale & 0xFFFF); }
inline int8_t RowClass(const QX_EVT_DESC_S& row) { return static_cast<int8_t>((row.classLocale >> 16) & 0xFF); }
inline uint8_t RowFlags(const QX_EVT_DESC_S& row) { return static_cast<uint8_t>(row.classLocale >> 24); }

}  // namespace qxir3

extern "C" {
extern const qxir3::QX_EVT_DESC_S qxir3_EventDescription[qxir3::kEventCodes];
extern const qxir3::QX_EVT_DESC_S qxir3_DiagEvtDescription[1];
}
