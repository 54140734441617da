// Texts of the legacy command-tool log.
#include "log/CtAppLogDebugStrings.h"

#include "log/LegacyIdText.h"

namespace {

// Pairs each option's start text on an even id with its success text on the next odd one: 0x304
// and 0x305 both belong to CfgDisplay.
const LegacyIdText kAppLogStrings[] = {
    {0x300, "AdpAllInfo option execution started"}, {0x301, "AdpAllInfo option execution completed successfully"},
    {0x302, "AdpAlarm option execution started"},   {0x303, "AdpAlarm option execution completed successfully"},
    {0x304, "CfgDisplay option execution started"}, {0x305, "CfgDisplay option execution completed successfully"},
    {0x306, "LdAdd option execution started"},      {0x307, "LdAdd option execution completed successfully"},
};

}  // namespace

// Only this table is passed to the search, so an id of the error texts, such as 0x101, has no
// entry here.
const char* CtAppLogDebugStrings::get(uint16_t id) { return legacyLookUp(kAppLogStrings, id); }
