// Associating a VD with the controller's SSD cache, or dissociating it, reached through the entry
// the program installs (the creation group's processor).
#pragma once

#include <cstdint>

class CpController;

namespace ssdcaching {

// 0, or the failure status; the failure's text is left in the shared error text.
typedef int (*Switch)(uint16_t controllerType, uint8_t targetId, uint8_t enable, CpController* controller,
                      uint8_t cacheId);

void install(Switch entry);
// The installed entry's result; -1 when none is installed.
int enblDsbl(uint16_t controllerType, uint8_t targetId, uint8_t enable, CpController* controller, uint8_t cacheId);

}  // namespace ssdcaching
