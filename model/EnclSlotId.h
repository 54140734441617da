// The enclosure-and-slot address of a drive as the command line names it.
#pragma once

#include <cstdint>

class EnclSlotId {
public:
    EnclSlotId(uint16_t enclId, uint8_t slot) : enclId(enclId), slot(slot) {}
    virtual ~EnclSlotId() {}
    uint16_t getEnclId() const { return enclId; }
    uint8_t getSlotId() const { return slot; }

private:
    uint16_t enclId;
    uint8_t slot;
};
