// The spare-data interface behind the Spare element.
#pragma once

#include <cstdint>

#include "model/RaidElementData.h"

class SpareData : public RaidElementData {
public:
    SpareData(Controller* controller, RaidElementId* id) : RaidElementData(controller, id) {}
    ~SpareData() override {}
    virtual int32_t isEnclAffinity(uint8_t* out) = 0;
    virtual int32_t isRevertible(uint8_t* out) = 0;
};
