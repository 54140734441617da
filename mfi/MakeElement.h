// The model element the factory makes of a data object.
#pragma once

#include <cstdint>

#include "model/RaidElement.h"
#include "model/RaidElementData.h"
#include "model/RaidElementFactory.h"

class Controller;

// The element of the type, owning the data object; null (and the data object freed) when the
// factory makes none of that type.
template <typename Element>
Element* makeElement(uint8_t type, RaidElementData* data, Controller* controller) {
    RaidElement* element = RaidElementFactory::getInstance()->create(type, data, controller);
    Element* typed = dynamic_cast<Element*>(element);
    if (typed == nullptr) {
        delete element;
        if (element == nullptr) delete data;
    }
    return typed;
}
