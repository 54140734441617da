// The operating system's drive map both libraries fill (command 1.21): a count, then up to 300
// entries of a drive's device id with the first path and the UID's tail of the OS device whose VPD
// page 0x83 is the drive's own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ItPlatform;

namespace qxcore {

const uint32_t kDriveMapSize = 10804;
const uint32_t kDriveMapEntries = 300;
const uint32_t kDriveMapEntrySize = 36;
// A drive's page 0x83 as its INQUIRY gives it, and an OS device's as the platform gives it.
const uint32_t kDriveVpdSize = 96;
const uint32_t kOsVpdSize = 256;
const uint32_t kMaxDeviceUids = 1000;
const uint32_t kMaxDevicePaths = 16;
const uint32_t kDriveMapFailed = 0xFFFFFFFFu;

struct DriveVpd {
    uint16_t deviceId;
    uint8_t page[kDriveVpdSize];
};

// What the map tells its log, each with its line: the platform queries that fail, and the steps
// of the walk over the adapter's OS devices.
enum DriveMapNote {
    kNoteNoAddress,        // "bus, slot and function are 0 for hostNum: <n>"
    kNoteAddress,          // "Bus: <b>, Slot: <d>, Func: <f>", before the adapter is named
    kNoteAdapterFailed,    // "Problem gathering bus, slot and function information from OS"
    kNoteAddressOfFailed,  // the address line again, after that failure
    kNoteUidsFailed,       // "Problem gathering active Device UID information for <adapter>"
    kNoteUidCount,         // "NumDeviceUIDs = <n>"
    kNoteVpdFailed,        // "Problem gathering vpd83 info for path: <uid>"
    kNoteMatched,          // "Matched <k>": the OS device's page is that of drive k
    kNotePathsFailed,      // "Problem gathering the paths of <uid>"
    kNoteUidReleased,      // "Freeing up deviceUIDs for k=<k>", for each UID when the walk ends
};
// Gets the map's notes; each library logs those its own log gives, in its own words.
typedef void (*DriveMapLog)(DriveMapNote note, const char* line);

// The UID's last 16 characters, a shorter UID whole; the rest of the 16-byte field zero.
void PutUidTail(uint8_t* field, const std::string& uid);
// The map's next entry: id at 0, the word at 4, channel at 8, target at 12, the UID's tail at 16;
// false when the map is full.
bool AppendDriveMapEntry(uint8_t* map, uint32_t id, uint32_t word4, uint32_t channel, uint32_t target,
                         const std::string& uid);
// The active device UIDs of the adapter at bus:device.function, at most kMaxDeviceUids; false
// (logged) when it has no PCI address or the platform cannot name it or list its devices.
bool ActiveDeviceUids(ItPlatform* platform, uint32_t bus, uint32_t device, uint32_t function, uint32_t hostNumber,
                      std::vector<std::string>* uids, DriveMapLog log);
// Appends an entry (the first path's LUN, channel and target) for each OS device of the adapter
// whose page 0x83 equals a drive's: the same length byte, then that length and 4 bytes. 0, or
// kDriveMapFailed when a platform query fails (the map kept as far as it was filled).
uint32_t MapOsDrives(ItPlatform* platform, uint32_t bus, uint32_t device, uint32_t function, uint32_t hostNumber,
                     const std::vector<DriveVpd>& drives, uint8_t* map, DriveMapLog log);

}  // namespace qxcore
