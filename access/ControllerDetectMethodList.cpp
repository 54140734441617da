// Detect registry of one controller class.
#include "access/ControllerDetectMethodList.h"

#include "access/ControllerDetectMethodListContainer.h"

namespace {
uint16_t answerDefault(CddpData*) { return 6; }
}  // namespace

ControllerDetectMethodList::ControllerDetectMethodList()
    : count(0), defaultMethod(bindFunction<DetectMethod>(&answerDefault)) {}

ControllerDetectMethodList::~ControllerDetectMethodList() {}

void ControllerDetectMethodList::add(const DetectMethod& method) {
    if (count < kCapacity) methods[count++] = method;
}

uint16_t ControllerDetectMethodList::detect(CddpData* data) const {
    for (uint8_t i = 0; i < count; ++i) {
        uint16_t code = methods[i](data);
        if (code != kNoClass) return code;
    }
    return kNoClass;
}

const DetectMethod& ControllerDetectMethodList::getMethod(uint8_t index) const {
    return index < count && index < kCapacity ? methods[index] : defaultMethod;
}

void ControllerDetectMethodList::addTo(ControllerDetectMethodList*& slot, const DetectMethod& method) {
    if (slot == nullptr) {
        slot = new ControllerDetectMethodList();
        ControllerDetectMethodListContainer::getInstance()->add(slot);
    }
    slot->add(method);
}
