// The connector table of an IR3 adapter (the reply of the emulated connector command).
#pragma once

#include <cstdint>

namespace qxir3 {

// Fills the 168-byte table from manufacturing page 7; 0x800B for a null table.
uint32_t GetControllerConnectorInfo(uint32_t ctrlId, uint8_t* connectors);

}  // namespace qxir3
