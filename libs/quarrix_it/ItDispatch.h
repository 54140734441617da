// The entry point's command table, as data for the dispatcher and its tests.
#pragma once

#include <cstdint>

#include "quarrix_it/QuarrixIt.h"

namespace qxit {

typedef uint32_t (*ItHandler)(QxLibCmdParam* packet);

struct ItCommandRow {
    uint8_t type;
    uint8_t cmd;
    const char* name;
    bool beforeInit;
    bool locked;
    ItHandler handler;
};

const ItCommandRow* itCommandTable(uint32_t* count);
// The row of a command, or null.
const ItCommandRow* findItCommand(uint8_t type, uint8_t cmd);

}  // namespace qxit
