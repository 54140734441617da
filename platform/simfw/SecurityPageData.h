// The platform security-protocol pages of the simulated controllers.
#pragma once

#include <cstdint>

#include "platform/simfw/Model.h"

namespace simfw {

// Fills length bytes of page 49, 50, 51 or 52 from the profile's "securityPages"; false for
// other pages and for a controller without them. What does not fit the length is left out.
bool fillSecurityPage(const json& ctrl, uint8_t page, uint8_t* data, uint32_t length);

}  // namespace simfw
