// The names of the IOC status codes both libraries print in their flash logs.
#pragma once

#include <cstdint>

namespace qxcore {

// The name of an IOC status, "" for a code without one. Code 0x4A is named by the caller's
// own text, the one wording in which the two libraries differ.
const char* IocStatusName(uint32_t code, const char* taskManagementFailed);

}  // namespace qxcore
