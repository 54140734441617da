// The foreign-configuration summary of the controller reports, through the installed entry.
#include "commands/common/ForeignSummary.h"

namespace foreignsummary {

namespace {
ShowAll installed = nullptr;
}  // namespace

void install(ShowAll entry) { installed = entry; }

int showAll(uint16_t controllerType, KeyValueQuery& options) {
    return installed != nullptr ? installed(controllerType, options) : -1;
}

}  // namespace foreignsummary
