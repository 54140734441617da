// The installed certificate-slot road of IT-family adapters.
#include "commands/common/ItSpdmRoad.h"

namespace itspdm {

namespace {
Road road;
bool present = false;
}  // namespace

void install(const Road& entry) {
    road = entry;
    present = true;
}

const Road* installed() { return present ? &road : nullptr; }

}  // namespace itspdm
