// Makes model elements by type code through registered creator functions.
#pragma once

#include <cstdint>
#include <vector>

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
    typedef RaidElement* (*Creator)(RaidElementData*, Controller*);

    static RaidElementFactory* getInstance();
    virtual ~RaidElementFactory() {}
    // A code of 16 or more has no slot and is refused (-1).
    virtual int32_t registerCreator(uint8_t type, Creator creator);
    // The first creator of the type that answers; null when there is none.
    virtual RaidElement* create(uint8_t type, RaidElementData* data, Controller* controller);

private:
    std::vector<Creator> creators[kTypeSlots];
};
