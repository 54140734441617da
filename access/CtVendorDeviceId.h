// One supported PCI vendor and device id pair.
#pragma once

#include <cstdint>

class CtVendorDeviceId {
public:
    CtVendorDeviceId(uint32_t vendorId, uint32_t deviceId) : vendorId(vendorId), deviceId(deviceId) {}
    virtual ~CtVendorDeviceId();
    uint32_t getVendorId() const { return vendorId; }
    uint32_t getDeviceId() const { return deviceId; }

private:
    uint32_t vendorId;
    uint32_t deviceId;
};

template <typename T>
class ArrayList;

// Moves the table's entries to the process-wide list and deletes the table object.
void addVendorDeviceIds(ArrayList<CtVendorDeviceId*>* table);
// Null until the first merge.
ArrayList<CtVendorDeviceId*>* getVendorDeviceList();
