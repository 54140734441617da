// Texts and rows the maintenance processors share.
#include "commands/maint/MaintText.h"

#include "dispatch/ControllerAccess.h"
#include "document/OemTerminology.h"

namespace maint {

std::string fwErrorText(int code) {
    if (code < 1 || code > 254) return std::string();
    const char* found = cpaccess::firmwareStatusText(static_cast<unsigned>(code), isOemTerminology());
    return found != nullptr ? found : std::string();
}

void methodResultRow(uint8_t ctrlIndex, int status, const std::string& method, const std::string& text,
                     json::Object& row) {
    row = json::Object();
    row["Ctrl"] = json::Integer(ctrlIndex);
    row["Method"] = json::String(method);
    if (status == 0) {
        row["Result"] = json::String(text);
        return;
    }
    row["Result"] = json::String("-");
    row["ErrMsg"] = json::String(text);
    row["ErrCd"] = json::Integer(status);
}

}  // namespace maint
