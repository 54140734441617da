// The simulated firmware's view of one controller's state: look-ups, the drive-state table, and
// the firmware records built from the state (controller info, drive info, LD records, the
// configuration record).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "firmware/ConfigData.h"
#include "firmware/CtrlInfo.h"
#include "firmware/LdRecords.h"
#include "firmware/PdInfo.h"
#include "platform/simfw/Members.h"
#include "platform/simhost/SimHost.h"

namespace simfw {

using simhost::driveStateCode;
using simhost::driveStateName;
using simhost::json;

ArrayLayout layoutOf(const json& ctrl);

// Look-ups by firmware key; null when absent.
json* findDrive(json& ctrl, uint32_t deviceId);
const json* findDrive(const json& ctrl, uint32_t deviceId);
// The drive an array's row names; null for a missing row.
json* rowDrive(json& ctrl, const json& row);
const json* rowDrive(const json& ctrl, const json& row);
json* findEnclosure(json& ctrl, uint32_t deviceId);
json* findArray(json& ctrl, uint32_t arrayRef);
const json* findArray(const json& ctrl, uint32_t arrayRef);
json* findLd(json& ctrl, uint32_t targetId);
json* findSpare(json& ctrl, uint32_t deviceId);
const json* findSpare(const json& ctrl, uint32_t deviceId);

// The array holding the drive (as a present member), or null.
const json* arrayOfDrive(const json& ctrl, uint32_t deviceId);

// Whether the drive is the member of an LD exposed to the host as a JBOD (LD parameters' flashVd
// bit 2).
bool inExposedLd(const json& ctrl, uint32_t deviceId);

uint16_t driveFwState(const json& drive);
// The member of an array's row and of a spare record that keeps the size the drive joined the
// configuration with.
constexpr const char* kKeptBlocks = "coercedBlocks";
// The blocks of the drive the controller uses (512-byte blocks), never more than it has. A member
// or a spare keeps the size it joined the configuration with (kKeptBlocks of its row or its spare
// record; a row of an older state without it: its array's size per drive, or its own when larger
// by the unit that size was coerced to). Any other drive (and a spare of an older state) is
// coerced as the controller properties' byte 17 says now: 1 down to 128 MiB, 2 to 1 GiB, else not
// at all.
uint64_t coercedBlocks(const json& ctrl, const json& drive);
// The size a drive that is no member joins an array of perDrive blocks per drive with: its coerced
// size now, or the array's size per drive when that is less than one unit above it (the coarser
// of the mode's unit and the one the size per drive was coerced to).
uint64_t joiningBlocks(const json& ctrl, uint64_t perDrive, const json& drive);
// The row such a drive takes in the array: its device id and the size it joins with.
json memberRow(const json& ctrl, uint64_t perDrive, const json& drive);
// The size a spare of a configuration record keeps: its coerced size now, held to each size per
// drive of perDrives its whole size can hold (the arrays of the record it may serve), so that it
// stands in for their members as it could where the record was made.
uint64_t heldSpareBlocks(const json& ctrl, const json& drive, const std::vector<uint64_t>& perDrives);
// The array a copyback writes the drive into (its source's), while the drive is that copyback's
// target; null otherwise, for the array of an LD exposed as a JBOD and for one whose LDs have no
// redundancy. The configuration shows the target as a spare dedicated to that array until it takes
// the source's row.
const json* copybackArray(const json& ctrl, const json& drive);
// Byte 5 of a spare record the configuration read shows for a copyback's target that is no spare:
// an add given the record back (a saved configuration restored) leaves that drive as it is.
const uint8_t kSpareCopybackTarget = 0x01;
// Byte 5 of the record of a copyback's target that is a spare. The record names the array it copies
// into first; byte 6 says where the arrays of its own role are: n below 16, the n references after
// that one (0: a global spare); 16 + k, all sixteen slots, the other fifteen after it, the array it
// copies into being the k-th of its own. An add given the record back makes it the spare it was.
const uint8_t kSpareCopybackSpare = 0x02;
// What a spare record asks an add for: no spare (a copyback's target that was none), or a spare,
// dedicated to the arrays it names or global.
struct SpareRole {
    bool spare = true;
    bool dedicated = false;
    std::vector<uint16_t> arrays;
};
SpareRole spareRole(const VX_SPARE& record);
// The drive-type flags (member, global or dedicated spare) from the configuration.
uint8_t driveTypeFlags(const json& ctrl, const json& drive);

// An LD's state from the members its data lies on: optimal, degraded within the level's tolerance,
// else offline.
uint8_t ldState(const json& ctrl, const json& ld);
// How many members of a span of drives a level of primary level prl can lose and keep its data.
uint32_t membersTolerated(uint8_t prl, uint32_t drives);
// Blocks of the LD as the host sees them.
uint64_t ldSize(const json& ctrl, const json& ld);
// The LD whose reconstruction changes the array (its first span lies there), or null.
const json* reconstructionOn(const json& ctrl, uint64_t arrayRef);
// The rows of the array its LDs' data lies on: all of them, but while a reconstruction adds drives,
// those it had before. The rows it adds take no other drive until it ends.
uint32_t dataRows(const json& ctrl, const json& array);
// Whether a running reconstruction names the drive (one it adds or removes): the drive is in use.
bool reconstructionNames(const json& ctrl, uint32_t deviceId);
// Drives' worth of data a span of `drives` drives of primary level prl holds.
uint64_t dataDrives(uint8_t prl, uint32_t drives);
// The capacity configured as SSD cache (the SSD-cache LDs), in blocks; the info record gives it in
// GB (1 GB = kBlocksPerGb blocks).
const uint64_t kBlocksPerGb = 2097152;
uint64_t sscBlocks(const json& ctrl);

VX_CTRL_INFO buildCtrlInfo(const json& ctrl);
// A capability bit of the record as the profile gives it (its names, then its raw bytes), without
// building the record: for the bits no other member of the record sets (not the layout, battery,
// link, lock key or maintenance bits).
bool profileCapability(const json& ctrl, CtrlInfoBitId bit);
// The profile's pending image components and raw info bytes ("infoBytes"), over a built record.
void applyProfileInfo(const json& ctrl, VX_CTRL_INFO& info);
// The PCI Express link status word of the PCI information: the "pci" member's "linkWidth" (lanes,
// bits 4-9) and "linkRate" (the speed code, bits 0-3); 0 without a width. A width also sets the
// link-info bit of the info record, and the rate its link-rate byte.
uint16_t pcieLinkStatus(const json& ctrl);
void buildPdInfo(const json& ctrl, const json& drive, _VX_PD_INFO* info);
void buildEnclosurePdInfo(const json& encl, _VX_PD_INFO* info);
void buildLdConfig(const json& ctrl, const json& ld, VX_LD_CONFIG* cfg);
void buildLdInfo(const json& ctrl, const json& ld, VX_LD_INFO* info);
// The current configuration in the controller's layout.
std::vector<uint8_t> buildConfig(const json& ctrl);

// A fixed-size record kept as hexadecimal text in the profile; zeros when absent or malformed.
void loadRecord(const json& ctrl, const char* member, void* out, size_t size);
void storeRecord(json& ctrl, const char* member, const void* record, size_t size);

}  // namespace simfw
