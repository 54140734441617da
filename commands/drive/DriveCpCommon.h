// Helpers shared by the drive processors: drive path texts, firmware texts and the
// run's drive list.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/ArrayList.h"

class PhysicalDevice;
class DriveListCp;

namespace drivecp {

const uint16_t kNoEnclosure = 0xFFFF;

// "/c%d/s%d" without an enclosure (0xFFFF), else "/c%d/e%d/s%d".
std::string pathText(uint8_t ctrl, uint16_t enclId, uint8_t slot);

// The drive's enclosure id, slot and path in one place.
struct DriveAddress {
    uint16_t enclId = kNoEnclosure;
    uint8_t slot = 0;
    std::string path;
};
DriveAddress addressOf(uint8_t ctrl, PhysicalDevice* pd);

// The firmware status text of a code ("-" for 0 and codes outside 1 to 254).
std::string fwText(DriveListCp& cp, int code);

// A failing code as the 8-bit result: its low byte, or 255 when that byte is 0, so that a
// failure never reads as success.
inline uint8_t failByte(int code) {
    return code == 0 ? 0 : (static_cast<uint8_t>(code) != 0 ? static_cast<uint8_t>(code) : 255);
}

// The resource catalogue text of id, its placeholders in the run's wording.
std::string catalogue(uint32_t id);

// "Hot Spare", or "Spare" under the OEM wording.
std::string spareWord();
// "Drive Group", or "Array" under the OEM wording.
std::string groupWord();

using DriveList = std::unique_ptr<ArrayList<PhysicalDevice*>>;
inline DriveList newDriveList() { return DriveList(new ArrayList<PhysicalDevice*>(4)); }

}  // namespace drivecp
