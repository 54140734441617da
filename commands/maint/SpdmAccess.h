// What the SPDM slot processor asks of a controller, by family: the RAID family through its
// Adapter; the IT family through its library's emulated firmware commands.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class Adapter;
class CpController;

class SpdmAccess {
public:
    virtual ~SpdmAccess() {}
    virtual bool isPlatformSecSupported() = 0;
    virtual int32_t getPage50(uint8_t* buffer, uint32_t length) = 0;
    virtual int32_t getSecurityPage0(uint8_t group, uint8_t slot, uint8_t* buffer, uint32_t length) = 0;
    virtual int32_t setInvalidateSlot(const uint8_t* request) = 0;
    virtual int32_t exportCSR(uint8_t* record) = 0;
    virtual int32_t importCSR(const uint8_t* record) = 0;
    virtual std::string statusText(int32_t status) = 0;
    // The status of security page 0 for a slot that holds nothing.
    virtual int32_t pageNotPresentStatus() const = 0;
};

// The access for the controller's family, or null when the family has none.
std::unique_ptr<SpdmAccess> makeSpdmAccess(CpController* controller, Adapter* adapter);
