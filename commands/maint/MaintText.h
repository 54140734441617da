// Texts the maintenance processors share.
#pragma once

#include <string>

namespace maint {

// The firmware status text of code (1 to 254), in the controller's terminology; empty otherwise.
std::string fwErrorText(int code);

}  // namespace maint
