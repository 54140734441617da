// The array-data interface behind the Array element.
#pragma once

#include <cstdint>

#include "model/RaidElementData.h"

class ArrayData : public RaidElementData {
public:
    ArrayData(Controller* controller, RaidElementId* id) : RaidElementData(controller, id) {}
    ~ArrayData() override {}
    // Sizes in blocks of the member drives.
    virtual int32_t getSize(uint64_t* out) = 0;
    virtual int32_t getArrayRef(uint16_t* out) = 0;
    virtual int32_t getMaxLdPerArray(uint8_t* out) = 0;
    // 1 when the controller has no record of the array.
    virtual int32_t isMissing(uint8_t* out) = 0;
    virtual int32_t setSize(uint64_t size) = 0;
};
