// SSD-cache association of a VD, through the installed entry.
#include "commands/common/SsdCaching.h"

namespace ssdcaching {

namespace {
Switch installed = nullptr;
}  // namespace

void install(Switch entry) { installed = entry; }

int enblDsbl(uint16_t controllerType, uint8_t targetId, uint8_t enable, CpController* controller, uint8_t cacheId) {
    return installed != nullptr ? installed(controllerType, targetId, enable, controller, cacheId) : -1;
}

}  // namespace ssdcaching
