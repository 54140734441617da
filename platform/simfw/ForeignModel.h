// Foreign configurations the simulated drives carry: their drives, and unlocking drives locked
// by a foreign key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/simhost/SimHost.h"

namespace simfw {

using simhost::json;

// Drive-security flag bits of the drive record.
enum : uint16_t { kDriveLocked = 0x0008, kDriveLockedByForeignKey = 0x0010 };

// True when a foreign configuration of the controller names the drive (array member or spare).
bool isForeignDrive(const json& ctrl, uint32_t deviceId);
// Every drive the foreign configurations name.
std::vector<uint32_t> foreignDriveIds(const json& ctrl);

// Unlocks the drives of every foreign configuration whose lock key the text matches; false
// when none matches.
bool unlockForeignDrives(json& ctrl, const char* key, size_t room);

// An erased drive carries no configuration any more: its rows of foreign arrays are missing
// drives, its foreign spare roles go, and a configuration left without drives with them.
void forgetForeignDrive(json& ctrl, uint32_t deviceId);

// The salted verifier of a lock key, as the controller keeps it, and its comparison.
std::string lockKeyVerifier(const std::string& salt, const char* secret, size_t room);
bool sameVerifier(const std::string& a, const std::string& b);

}  // namespace simfw
