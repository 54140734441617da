// Registers a processor class's creator in the processor registry under each id of its list.
#pragma once

#include "base/ArrayList.h"
#include "dispatch/CpSubFactory.h"

// T provides: static T* createCp(uint16_t typeCode) and
// static ArrayList<unsigned short>* getTokenIdList() (a new list the caller deletes).
template <typename T>
class CpSubRegistration {
public:
    CpSubRegistration() {
        CpCreator creator = bindFunction<CpCreator>(&T::createCp);
        CpSubFactory* registry = CpSubFactory::getInstance();
        ArrayList<unsigned short>* ids = T::getTokenIdList();
        if (ids == nullptr) return;
        for (uint8_t i = 0; i < ids->getCount() && i < 255; ++i) registry->registerCreator(ids->get(i), creator);
        delete ids;
    }
    virtual ~CpSubRegistration() {}
};
