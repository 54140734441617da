// Fetches what detection needs about one controller of a library family.
#pragma once

#include <cstdint>

class CddpData;
class ControllerId;

class ControllerDetectorDataProvider {
public:
    // New data, or null.
    virtual CddpData* getDetectData(ControllerId* id) = 0;
    // Fills bus, device, function and domain of a 112-byte PCI record; status.
    virtual int32_t getPciInfo(ControllerId* id, uint8_t* record) = 0;
    virtual ~ControllerDetectorDataProvider();
};
