// The IR3 library's command table as data for the dispatcher and its tests.
#pragma once

#include <cstdint>

#include "firmware/QxLibCmd.h"

namespace qxir3 {

typedef uint32_t (*Ir3Handler)(QxLibCmdParam* packet);

struct Ir3CommandRow {
    uint8_t type;
    uint8_t cmd;
    const char* name;
    uint32_t minSize;
    uint8_t nullCheck;  // 0 none, 1 after the size check, 2 before it
    Ir3Handler handler;
};

const Ir3CommandRow* ir3CommandTable(uint32_t* count);
// The row of a command, or null.
const Ir3CommandRow* findIr3Command(uint8_t type, uint8_t cmd);
// Controller commands 1.32 to 1.43 answer "not supported" at once.
const uint8_t kUnsupportedCtrlFirst = 32;
const uint8_t kUnsupportedCtrlLast = 43;

}  // namespace qxir3
