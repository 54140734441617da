// The span-data interface behind the Span element.
#pragma once

#include <cstdint>

#include "model/RaidElementData.h"

class SpanData : public RaidElementData {
public:
    SpanData(Controller* controller, RaidElementId* id) : RaidElementData(controller, id) {}
    ~SpanData() override {}
    // The span's first block on its array and its length, in blocks.
    virtual int32_t getStartBlock(uint64_t* out) = 0;
    virtual int32_t getNumBlocks(uint64_t* out) = 0;
};
