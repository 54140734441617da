// The IT event catalogue: one row per event code. The IT library maps its events with it, the
// IR3 library's monitors take their description texts from it.
#pragma once

#include <cstdint>

namespace qxcore {

struct EventDescriptionRow {
    uint32_t code;
    uint16_t locale;
    int8_t eventClass;
    uint8_t flags;
    uint32_t argType;
    const char* text;
};

const uint32_t kEventCodes = 633;

extern const EventDescriptionRow EventDescription[kEventCodes];

// The row of a code, or null above the table.
const EventDescriptionRow* EventRow(uint32_t code);

// The description format text of a code's row; "" above the table or for a reserved code.
const char* EventDescriptionText(uint32_t code);

}  // namespace qxcore
