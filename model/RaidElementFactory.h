// Makes model elements by type code through registered creator functors.
#pragma once

#include <cstdint>

#include "base/ArrayList.h"
#include "base/CBFunctor.h"

class Controller;
class RaidElement;
class RaidElementData;

class RaidElementFactory {
public:
    // Element type codes.
    enum : uint8_t {
        kAdapter = 0,
        kPhysicalDevice = 1,
        kVirtualDisk = 2,
        kArrayHmg = 3,
        kDiskGroup = 4,
        kSpare = 5,
        kSpan = 6,
        kTypeSlots = 16
    };
    // A creator returns a new element owning the data object, or null.
    typedef CBFunctor2wRet<RaidElementData*, Controller*, RaidElement*> Creator;

    static RaidElementFactory* getInstance();
    virtual ~RaidElementFactory();
    // A code of 16 or more has no slot and is refused (-1).
    virtual int32_t registerCreator(uint8_t type, const Creator& creator);
    // The first creator of the type that answers; null when there is none.
    virtual RaidElement* create(uint8_t type, RaidElementData* data, Controller* controller);

private:
    RaidElementFactory() {}
    ArrayList<Creator>* creators[kTypeSlots] = {};  // made by the first creator of a type
};
