// Makes model elements by type code.
#include "model/RaidElementFactory.h"

// Keeps a list of creators per type code, and create asks them in registration order until one
// returns an element. Lists are allocated on first registration and freed with the process-wide
// instance.
RaidElementFactory* RaidElementFactory::getInstance() {
    static RaidElementFactory instance;
    return &instance;
}

RaidElementFactory::~RaidElementFactory() {
    for (ArrayList<Creator>*& list : creators) {
        delete list;
        list = nullptr;
    }
}

int32_t RaidElementFactory::registerCreator(uint8_t type, const Creator& creator) {
    if (type >= kTypeSlots || creator.isEmpty()) return -1;
    if (!creators[type]) creators[type] = new ArrayList<Creator>(4);
    creators[type]->add(creator);
    return 0;
}

RaidElement* RaidElementFactory::create(uint8_t type, RaidElementData* data, Controller* controller) {
    if (type >= kTypeSlots || !creators[type]) return nullptr;
    for (uint16_t i = 0; i < creators[type]->getCount(); ++i) {
        RaidElement* element = creators[type]->get(i)(data, controller);
        // A null answer means the creator declined this data, so the next one is tried.
        if (element) return element;
    }
    return nullptr;
}
