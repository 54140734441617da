// The one concrete array: homogeneous, redundant by its first VD's level.
#pragma once

#include "model/Array.h"

class ArrayHmg : public Array {
public:
    ArrayHmg(ArrayData* data, Controller* controller) : Array(data, controller) {}
    static RaidElement* create(RaidElementData* data, Controller* controller);
    int32_t isHomogeneous(uint8_t* out) override;
    int32_t isRedundant(uint8_t* out) override;
};
