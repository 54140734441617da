// Registration templates of the controller classes: each does its work in its constructor.
#pragma once

#include "access/ControllerDetectMethodList.h"
#include "access/ControllerFactory.h"
#include "access/CtVendorDeviceId.h"

// Adds C's detect method to Parent's registry.
template <class C, class Parent>
class OemControllerRegistration {
public:
    OemControllerRegistration() { Parent::addDetectMethod(bindFunction<DetectMethod>(&C::detect)); }
};

// Also merges C's PCI id table and puts C's creator into the factory slot of its type code.
template <class C, class Parent>
class OemProtocolRaidBaseControllerRegistration {
public:
    OemProtocolRaidBaseControllerRegistration() {
        addVendorDeviceIds(C::getVendorDeviceIds());
        Parent::addDetectMethod(bindFunction<DetectMethod>(&C::detect));
        ControllerFactory::getInstance()->setCreator(C::kTypeCode, bindFunction<ControllerCreator>(&C::create));
    }
};
