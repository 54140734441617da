// A row of the processor table bound to its class: the class must be defined where the
// bindings are made, so a row whose class does not exist does not compile.
#pragma once

#include "dispatch/CpRegistration.h"
#include "dispatch/CpSubRegistration.h"
#include "dispatch/ProcessorRegistrations.h"

namespace cprow {

template <class T, CpRegistry R>
void registerRow() {
    if constexpr (R == CpRegistry::VERB) {
        CpRegistration<T> registration;
    } else {
        CpSubRegistration<T> registration;
    }
}

template <class T>
CpRowClass describe() {
    return CpRowClass{bindFunction<CpCreator>(&T::createCp),
                      [] { return static_cast<ArrayList<unsigned short>*>(T::getTokenIdList()); }};
}

template <class T, CpRegistry R>
constexpr CpRowBinding binding() {
    return CpRowBinding{&registerRow<T, R>, &describe<T>};
}

}  // namespace cprow
