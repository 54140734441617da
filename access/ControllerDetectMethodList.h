// Detect registry of one controller class: up to 32 detect methods asked in order.
#pragma once

#include <cstdint>

#include "base/CBFunctor.h"

class CddpData;

// Answers a type code, or 255 when it does not claim the controller.
typedef CBFunctor1wRet<CddpData*, uint16_t> DetectMethod;

class ControllerDetectMethodList {
public:
    enum : uint8_t { kCapacity = 32 };
    enum : uint16_t { kNoClass = 255 };

    ControllerDetectMethodList();
    virtual ~ControllerDetectMethodList();

    // A 33rd method is dropped.
    void add(const DetectMethod& method);
    // The first answer that is not 255.
    uint16_t detect(CddpData* data) const;
    const DetectMethod& getMethod(uint8_t index) const;
    uint8_t getCount() const { return count; }

    // Creates the class's registry in its slot on first use (handing it to the container),
    // then adds the method.
    static void addTo(ControllerDetectMethodList*& slot, const DetectMethod& method);

private:
    uint8_t count;
    DetectMethod methods[kCapacity];
    DetectMethod defaultMethod;
};
