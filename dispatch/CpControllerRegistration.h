// Registers a wrapper class's creator in the wrapper factory under the class's type code.
#pragma once

#include "dispatch/CpControllerFactory.h"

// T provides: static CpController* create(Controller*, CmdObject*).
template <typename T>
class CpControllerRegistration {
public:
    explicit CpControllerRegistration(uint16_t typeCode) {
        CpControllerFactory::getInstance()->registerCreator(typeCode, bindFunction<CpControllerCreator>(&T::create));
    }
    virtual ~CpControllerRegistration() {}
};
