// What detection is given about one controller: the PCI ids of its information record.
#pragma once

#include <cstdint>

class CddpData {
public:
    CddpData(uint16_t deviceId, uint16_t subDeviceId, uint16_t vendorId, uint16_t subVendorId)
        : deviceId(deviceId), subDeviceId(subDeviceId), vendorId(vendorId), subVendorId(subVendorId) {}
    virtual ~CddpData();
    uint16_t getDeviceId() const { return deviceId; }
    uint16_t getSubDeviceId() const { return subDeviceId; }
    uint16_t getVendorId() const { return vendorId; }
    uint16_t getSubVendorId() const { return subVendorId; }

private:
    uint16_t deviceId;
    uint16_t subDeviceId;
    uint16_t vendorId;
    uint16_t subVendorId;
};
