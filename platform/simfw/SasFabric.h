// The SAS domain behind a simulated controller: expanders ("expanders" of the controller, each
// with its phys' links), what a SAS address is attached to, and the SMP functions an expander
// answers (REPORT GENERAL, DISCOVER, REPORT PHY ERROR LOG).
#pragma once

#include <cstdint>

#include "platform/simfw/DriveIo.h"

namespace simfw {

// What sits at a SAS address, in the terms of a phy's attached-device fields.
struct Attached {
    uint8_t type = 0;        // 0 nothing, 1 end device, 2 edge expander, 3 fanout expander
    uint8_t initiators = 0;  // bit 0 SMP, 1 STP, 2 SSP
    uint8_t targets = 0;     // bit 0 SMP, 1 STP, 2 SSP
    bool sata = false;
};

// The controller's own SAS address (profile "sasAddress").
uint64_t controllerSasAddress(const json& ctrl);
// The device at the address: an expander, a drive (either port), an enclosure services device
// or the controller itself.
Attached attachedAt(const json& ctrl, uint64_t address);
// The expander with that SAS address, or null.
json* findSasExpander(json& ctrl, uint64_t address);
const json* findSasExpander(const json& ctrl, uint64_t address);
// The phy of the expander at `address` whose link leads to controller phy `ctrlPhy`; -1 when none.
int expanderPhyToController(const json& ctrl, uint64_t address, uint32_t ctrlPhy);

// One SMP request to the expander; `port` is the controller port the request names (0xFF none).
// An expander zoned to certain ports ("smpPorts") refuses its phy error log through the others.
uint32_t expanderSmp(const json& ctrl, const json& expander, uint8_t port, DeviceIo& io);

}  // namespace simfw
