// The IT-family controller chips by PCI device id, as the adapter type rows name them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace itchip {

// One row: the text printed as it stands (some begin with a blank); rows of a chip that comes in
// two widths give the 16-phy text first.
struct ChipModel {
    uint16_t deviceId;
    const char* sixteenPhys;
    const char* otherPhys;
};
extern const ChipModel kChipModels[];
extern const size_t kChipModelCount;

// The model text of a chip by its device id and phy count; "UNKNOWN" for an id not in the table.
const char* modelName(uint16_t deviceId, uint8_t phys);

// " <model>(<revision>)" from the controller information record (device id at 2, revision at 10:
// at most two characters, fewer when a NUL comes first) and the adapter's phy count.
std::string adapterType(const uint8_t* ctrlInfo, uint8_t phys);

}  // namespace itchip
