// The battery's design-mode list, read in two steps and never walked beyond the bytes fetched.
#pragma once

#include <cstdint>
#include <vector>

#include "firmware/Battery.h"

class CpController;

namespace bbu {

// Reads the list head (12 bytes), then the whole list. secondReadWhenEmpty: read again also when
// the count is 0. A count above kBbuModeListMaxEntries is cut to the entries one read can carry;
// entries are taken only within the bytes fetched. Returns the firmware status.
int32_t readModeList(CpController* controller, std::vector<VX_BBU_MODE_ENTRY>& entries, bool secondReadWhenEmpty);

}  // namespace bbu
