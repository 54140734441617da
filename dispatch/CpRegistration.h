// Registers a processor class's creator in the verb registry under each id of its list.
#pragma once

#include "base/ArrayList.h"
#include "dispatch/CpFactory.h"

// T provides: static T* createCp(uint16_t typeCode) and
// static ArrayList<unsigned short>* getTokenIdList() (a new list the caller deletes).
template <typename T>
class CpRegistration {
public:
    CpRegistration() {
        CpCreator creator = bindFunction<CpCreator>(&T::createCp);
        CpFactory* registry = CpFactory::getInstance();
        ArrayList<unsigned short>* ids = T::getTokenIdList();
        if (ids == nullptr) return;
        // An 8-bit walk: a key list holds at most 255 ids.
        for (uint8_t i = 0; i < ids->getCount() && i < 255; ++i) registry->registerCreator(ids->get(i), creator);
        delete ids;
    }
    virtual ~CpRegistration() {}
};
