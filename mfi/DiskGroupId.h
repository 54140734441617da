// A drive group's id: its number in the snapshot, 0, 1, 2 ... in the order LDs bring new arrays.
#pragma once

#include <cstdint>

#include "model/RaidElementId.h"

class DiskGroupId : public RaidElementId {
public:
    explicit DiskGroupId(uint8_t number) : number(number) {}
    uint8_t getDgNumber() const { return number; }

private:
    uint8_t number;
};
