// The SAS links of the simulated topology as the adapter reports them: SAS phy page 0 of each
// controller phy and SAS expander pages 0 and 1. A device is attached to phy "phy" of its
// "parent": 0 for the controller, else the handle of an expander; "attachedPhy" is the device's
// own phy on that link. Devices without a "parent" member are attached nowhere.
#pragma once

#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

namespace iocsim {

using json = nlohmann::json;

const uint8_t kExtSasExpander = 0x11;
const uint8_t kExtSasPhy = 0x13;

// The page bytes; false when the page is none of these or no phy or expander answers the address.
bool sasLinkPage(const json& adapter, uint8_t extType, uint8_t number, uint32_t address, std::vector<uint8_t>* page);

// One link of a device: the parent's handle and phy, the device's own phy, the address it shows.
struct SasLink {
    uint16_t parent;
    uint32_t phy;
    uint8_t own;
    uint64_t address;
};

// The links of a device, its "parent" link (one per entry of a "phy" list) first.
std::vector<SasLink> sasLinksOf(const json& device);
// The device on phy p of the parent handle (0: the controller), or null; *link gets the link.
const json* sasAttached(const json& adapter, uint16_t parent, uint32_t phy, SasLink* link);
// The rate byte a link to d can hold at `rate`: a SATA drive's at most 6 Gbit/s in either half,
// behind an expander too.
uint8_t linkRateOf(const json& d, uint8_t rate);
// The negotiated rate byte of one of d's links: on a controller phy the rate SAS IO unit page 0
// holds for that phy (0 when it holds none), behind an expander the rate expander page 1 gives.
uint8_t sasLinkRate(json& adapter, const json& d, const SasLink& link);

}  // namespace iocsim
