// The model's element for one span of a virtual drive: a stretch of one array.
#pragma once

#include <cstdint>
#include <string>

#include "model/RaidElement.h"
#include "model/SpanData.h"

class Array;

// Owner: the virtual drive's data object (its span list). Owns its data object; the
// array is not owned.
class Span : public RaidElement {
public:
    Span(SpanData* data, Controller* controller) : RaidElement(data, controller), data(data) {}
    static RaidElement* create(RaidElementData* data, Controller* controller);

    void setArray(Array* value) { array = value; }
    // -1 before setArray.
    int32_t getArray(Array** out) {
        if (!array) return -1;
        *out = array;
        return 0;
    }
    int32_t getStartBlock(uint64_t* out) { return data ? data->getStartBlock(out) : -1; }
    int32_t getNumBlocks(uint64_t* out) { return data ? data->getNumBlocks(out) : -1; }
    std::string toString() { return std::string(); }

private:
    SpanData* data;  // the base's data object, typed
    Array* array = nullptr;
};
