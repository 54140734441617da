// The simulated IOC of one adapter: IOC facts, the configuration-page store and IO unit control,
// answering message-interface frames from the adapter's part of the driver state.
#pragma once

#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

namespace iocsim {

using json = nlohmann::json;

// IOC statuses the simulated IOC answers.
enum : uint16_t {
    kIocSuccess = 0x0000,
    kIocInvalidFunction = 0x0001,
    kIocInvalidField = 0x0004,
    kIocRetryLater = 0x0008,
    kIocConfigInvalidAction = 0x0020,
    kIocConfigInvalidType = 0x0021,
    kIocConfigInvalidPage = 0x0022,
    kIocConfigInvalidData = 0x0023,
    kIocScsiDeviceNotThere = 0x0043,
};

// SAS IO unit control operations.
enum : uint8_t {
    kIoUnitLinkReset = 0x06,
    kIoUnitHardReset = 0x07,
    kIoUnitClearErrorLog = 0x08,
    kIoUnitPhyLoopback = 0x83,
};

// Attribute bits of a page (high nibble of its page type).
enum : uint8_t { kPageReadOnly = 0x00, kPageChangeable = 0x10, kPagePersistent = 0x20 };

// Buffers of one exchange, as the driver found them; sizes are the capacities the request gave.
struct Exchange {
    const uint8_t* frame;
    uint32_t frameSize;
    uint8_t* reply;
    uint32_t replySize;
    uint8_t* dataIn;
    uint32_t dataInSize;
    const uint8_t* dataOut;
    uint32_t dataOutSize;
    // The request's sense (SCSI IO) or error response (NVMe) buffer.
    uint8_t* sense = nullptr;
    uint32_t senseSize = 0;
};

class Ioc {
public:
    explicit Ioc(json& adapter) : adapter(adapter) {}

    // Executes one request frame; the reply is written within replySize. Sets *changed when the
    // adapter's state changed. False when the frame is too short to be a request at all.
    bool execute(const Exchange& x, bool* changed);
    // Answers the request with an IOC status and nothing else; false when it is too short.
    bool refuse(const Exchange& x, uint16_t status);
    // A hard reset: current pages reload from their NVRAM copies.
    void hardReset();

    // The page's record in the state, or null (extType only for extended pages).
    json* findPage(uint8_t type, uint8_t extType, uint8_t number, uint32_t address);
    // A phy's negotiated rate byte in SAS IO unit page 0; 0 when the page doesn't hold it.
    uint8_t negotiatedRate(uint32_t phy);

private:
    uint16_t iocFacts(const Exchange& x);
    uint16_t config(const Exchange& x, bool* changed);
    uint16_t ioUnitControl(const Exchange& x, bool* changed);
    // SAS phy page 1 of a phy: its four error counters; false for another page or phy.
    bool phyErrorPage(uint32_t address, uint8_t extType, uint8_t number, std::vector<uint8_t>* page) const;
    void clearPhyErrors(uint8_t phy);
    // The phy loopback diagnostic over every phy; its IOC status.
    uint16_t phyLoopback(bool* changed);
    uint16_t fwUpload(const Exchange& x);
    // SAS IO unit page 0 follows the phy flags of a written SAS IO unit page 1.
    void syncPhyStates(const std::vector<uint8_t>& page1);

    json& adapter;
};

// RAID physical disk page 0 of an IR3 adapter's unconfigured drive, derived from the topology;
// false when the adapter or the address has none.
bool ir3PhysDiskPage(const json& adapter, uint32_t address, std::vector<uint8_t>* page);
// RAID pages generated from an IR3 adapter's "raid" object; false when it has none or no such page.
bool ir3RaidPage(json& adapter, uint8_t type, uint8_t extType, uint8_t number, uint32_t address,
                 std::vector<uint8_t>* page);
// A RAID action on an IR3 adapter's "raid" object; false when the adapter has none.
bool ir3RaidAction(json& adapter, const Exchange& x, bool* changed, uint16_t* status);

}  // namespace iocsim
