// The RAID-family data provider singleton.
#include "access/QuarrixMfiDp.h"

namespace {
QuarrixMfiDp* instance = nullptr;
}

QuarrixMfiDp::QuarrixMfiDp() : QuarrixDp("quarrix", "ProcessLibCommand") {}

QuarrixMfiDp::~QuarrixMfiDp() {}

QuarrixMfiDp* QuarrixMfiDp::getInstance() {
    if (instance == nullptr) instance = new QuarrixMfiDp();
    return instance;
}

QuarrixMfiDp* QuarrixMfiDp::getInstanceForType(uint8_t type) {
    return type == ctrltype::kRaidLibrary || type == ctrltype::kAnyLibrary ? getInstance() : nullptr;
}

void QuarrixMfiDp::releaseInstance() {
    delete instance;
    instance = nullptr;
}
