// Builds the controller object for a detected type code.
#include "access/ControllerFactory.h"

ControllerFactory* ControllerFactory::getInstance() {
    static ControllerFactory instance;
    return &instance;
}

ControllerFactory::~ControllerFactory() {}

void ControllerFactory::setCreator(uint16_t code, const ControllerCreator& creator) {
    if (code < kSlots) creators[code] = creator;
}

Controller* ControllerFactory::create(uint16_t code, ControllerId* id) {
    if (code >= kSlots || creators[code].isEmpty()) return nullptr;
    return creators[code](id);
}
