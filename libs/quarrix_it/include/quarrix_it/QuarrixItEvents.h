// What the IT library exports of its event catalogue to the other adapter library.
#pragma once

#include <cstdint>

namespace qxit {

// The description format text of an event code's catalogue row; "" above the table.
const char* EventDescriptionText(uint32_t code);

}  // namespace qxit
