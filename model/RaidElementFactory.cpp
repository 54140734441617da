// Makes model elements by type code.
#include "model/RaidElementFactory.h"

RaidElementFactory* RaidElementFactory::getInstance() {
    static RaidElementFactory instance;
    return &instance;
}

int32_t RaidElementFactory::registerCreator(uint8_t type, Creator creator) {
    if (type >= kTypeSlots || !creator) return -1;
    creators[type].push_back(creator);
    return 0;
}

RaidElement* RaidElementFactory::create(uint8_t type, RaidElementData* data, Controller* controller) {
    if (type >= kTypeSlots) return nullptr;
    for (Creator creator : creators[type]) {
        RaidElement* element = creator(data, controller);
        if (element) return element;
    }
    return nullptr;
}
