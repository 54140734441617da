// Registers a processor class's creator in the processor registry under each id of its list.
#pragma once

#include "base/ArrayList.h"
#include "dispatch/CpSubFactory.h"

// T as for registerProcessorClass.
template <typename T>
class CpSubRegistration {
public:
    CpSubRegistration() { registerProcessorClass<CpSubFactory, T>(); }
    virtual ~CpSubRegistration() {}
};
