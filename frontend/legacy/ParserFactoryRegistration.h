// Registers a parser class's creator under each first token the class serves.
#pragma once

#include "frontend/legacy/ParserFactory.h"

template <typename ParserClass>
class ParserFactoryRegistration {
public:
    ParserFactoryRegistration() {
        ParserFactory::Creator creator = bindFunction<ParserFactory::Creator>(&ParserClass::create);
        ParserFactory* factory = ParserFactory::getInstance();
        if (factory == nullptr) {
            return;
        }
        ArrayList<unsigned short>* ids = ParserClass::getTokenIdList();
        if (ids == nullptr) {
            return;
        }
        for (uint16_t i = 0; i < ids->getCount(); ++i) {
            factory->registerCreator(ids->get(i), creator);
        }
        delete ids;
    }
    virtual ~ParserFactoryRegistration() {}
};
