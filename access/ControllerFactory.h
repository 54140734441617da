// Builds the controller object for a detected type code: 32 creator slots.
#pragma once

#include <cstdint>

#include "base/CBFunctor.h"

class Controller;
class ControllerId;

typedef CBFunctor1wRet<ControllerId*, Controller*> ControllerCreator;

class ControllerFactory {
public:
    enum : uint16_t { kSlots = 32 };

    static ControllerFactory* getInstance();
    virtual ~ControllerFactory();

    // A code of 32 or more is ignored.
    void setCreator(uint16_t code, const ControllerCreator& creator);
    // Null for a code of 32 or more or an empty slot.
    Controller* create(uint16_t code, ControllerId* id);

private:
    ControllerFactory() {}
    ControllerCreator creators[kSlots];
};
