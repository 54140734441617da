// Error texts of the legacy front end.
#include "log/CmdToolErrorStrings.h"

#include "log/LegacyIdText.h"

namespace {

const LegacyIdText kErrorStrings[] = {
    {0x001, "Fatal error - Command Tool invoked with wrong parameters"},
    {0x101, "Error - Invalid option %s specified"},
};

}  // namespace

const char* CmdToolErrorStrings::get(uint16_t id) { return legacyLookUp(kErrorStrings, id); }
