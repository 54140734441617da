// Texts the maintenance processors share.
#include "commands/maint/MaintText.h"

#include "dispatch/ControllerAccess.h"
#include "dispatch/OemTerminology.h"

namespace maint {

std::string fwErrorText(int code) {
    if (code < 1 || code > 254) return std::string();
    const char* found = cpaccess::firmwareStatusText(static_cast<unsigned>(code), isOemTerminology());
    return found != nullptr ? found : std::string();
}

}  // namespace maint
