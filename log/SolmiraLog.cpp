// The module and level name tables.
#include "log/SolmiraLog.h"

namespace {
const char* const kModules[] = {"Solmira Monitor", "Controller Mgmt", "Vastalib Wrapper", "Command Tool",
                                "Solmira Log",     "Popup Log",       "Email Log"};
const char* const kLevels[] = {"Debug", "Info", "Warning", "Error", "Fatal"};
}  // namespace

SolmiraLog* SolmiraLog::getInstance() {
    static SolmiraLog instance;
    return &instance;
}

const char* SolmiraLog::moduleName(uint8_t module) const {
    // The bound follows the table's size, so with seven names 6 gives "Email Log" and 7 gives
    // "Unknown Module".
    return module < sizeof kModules / sizeof kModules[0] ? kModules[module] : "Unknown Module";
}

// Level 4 and all above it read as "Fatal", so the index stays inside the table.
const char* SolmiraLog::levelName(uint8_t level) const { return level < 4 ? kLevels[level] : kLevels[4]; }
