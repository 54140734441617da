// A capacity in kilobytes as the report text of the controller's terminology.
#pragma once

#include <cstdint>
#include <string>

// "1.000 GB" (or "1.000 GiB" under the alternate terminology).
std::string sizeTextKb(uint64_t kilobytes);
