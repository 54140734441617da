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

}  // namespace iocsim
