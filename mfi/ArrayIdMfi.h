// An array's id: the firmware's array reference (never its position in a record).
#pragma once

#include <cstdint>

#include "model/RaidElementId.h"

class ArrayId : public RaidElementId {
public:
    ~ArrayId() override = 0;
};

inline ArrayId::~ArrayId() {}

class ArrayIdMfi : public ArrayId {
public:
    explicit ArrayIdMfi(uint16_t arrayRef) : arrayRef(arrayRef) {}
    uint16_t getArrayRef() const { return arrayRef; }

private:
    uint16_t arrayRef;
};
