// The SES diagnostic pages an enclosure services device answers: supported pages (00h),
// configuration (01h), enclosure status (02h) and element descriptors (07h).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/simhost/SimHost.h"

namespace simfw {

// The whole page from the enclosure's state; *known false for a page it does not have. With
// drives (the controller's list, by "enclosure" and "slot"), a slot none of them is in reports
// not installed.
std::vector<uint8_t> sesPage(const simhost::json& enclosure, uint8_t code, bool* known,
                             const simhost::json* drives = nullptr);

}  // namespace simfw
