// Registers a processor class's creator in the verb registry under each id of its list.
#pragma once

#include "base/ArrayList.h"
#include "dispatch/CpFactory.h"

// T as for registerProcessorClass.
template <typename T>
class CpRegistration {
public:
    CpRegistration() { registerProcessorClass<CpFactory, T>(); }
    virtual ~CpRegistration() {}
};
