// The installed foreign-configuration summary.
#include "commands/common/ForeignSummary.h"

namespace foreignsummary {

namespace {
Show installed = nullptr;
}

void install(Show s) { installed = s; }

int show(CpController* controller, KeyValueQuery& options) {
    return installed != nullptr ? installed(controller, options) : 0;
}

}  // namespace foreignsummary
