// A drive's id on a RAID-family controller: enclosure index, slot, device id, enclosure device id.
#pragma once

#include <cstdint>

#include "model/RaidElementId.h"

// 255 (8-bit parts) or 0xFFFF (16-bit parts) stand for a part not given.
class PdIdMfi : public PhysicalDeviceId {
public:
    PdIdMfi(uint8_t enclIndex, uint8_t slot, uint16_t deviceId, uint16_t enclDeviceId)
        : enclIndex(enclIndex), slot(slot), deviceId(deviceId), enclDeviceId(enclDeviceId) {}
    uint8_t getEnclIndex() const { return enclIndex; }
    uint8_t getSlot() const { return slot; }
    uint16_t getDeviceId() const { return deviceId; }
    uint16_t getEnclDeviceId() const { return enclDeviceId; }

private:
    uint8_t enclIndex;
    uint8_t slot;
    uint16_t deviceId;
    uint16_t enclDeviceId;
};
