// Fixed-capacity list of class type codes.
#include "access/ControllerTypeList.h"

ControllerTypeList::ControllerTypeList(uint16_t capacity)
    : capacity(capacity), count(0), codes(capacity ? new uint16_t[capacity]() : nullptr) {}

ControllerTypeList::~ControllerTypeList() { delete[] codes; }

void ControllerTypeList::add(uint16_t code) {
    if (count < capacity) codes[count++] = code;
}

uint16_t ControllerTypeList::get(uint16_t position) const {
    if (position < count) return codes[position];
    return kNone;
}
