// The simulated controller's configuration rules: drives per span of each RAID level, strip
// sizes and the drive mix an array may have.
#pragma once

#include <cstdint>
#include <vector>

#include "firmware/CtrlInfo.h"
#include "platform/simfw/Model.h"

namespace simfw {

// Fills the per-level span words (bits 0-3 the minimum, 4-15 the maximum drives) when the
// profile leaves them all zero.
void putDefaultSpanLimits(VX_CTRL_INFO& info);

// The firmware's status for an LD of primary level prl over spans arrays of drives each, with
// strip exponent strip; 0 when the controller builds it. With uneven spans (supportUnevenSpan) the
// controller builds RAID 1E over spans of mirrored pairs.
uint32_t checkLdLayout(const VX_CTRL_INFO& info, uint8_t prl, uint32_t spans, uint32_t drives, uint8_t strip);

// 0 when the drives (device ids) may form one array: one interface and one media unless the
// controller allows the mix, and one sector size.
uint32_t checkDriveMix(const json& ctrl, const VX_CTRL_INFO& info, const std::vector<uint16_t>& deviceIds);

// Whether a drive may be configured: unconfigured good (a failed row also takes an unconfigured
// bad one), in no array and holding no foreign configuration.
bool isFreeDrive(const json& ctrl, const json& drive, bool failedRow = false);
// 0 when the drive's state lets it join an array: unconfigured good (or a hot spare, with
// spareMayJoin), in no array, holding no foreign configuration. 11 for a drive in use, foreign or
// a JBOD (also the drive an LD shows as one); 38 for an unconfigured bad one.
uint32_t checkJoinerState(const json& ctrl, const json& drive, bool spareMayJoin = false);
// 0 when the drive may join the array: its state as checkJoinerState says, then 38 for a drive
// whose coerced size is below the array's size per drive or whose interface, media or sector
// size differs from its present members' where the controller does not allow the mix. Every
// road a drive joins an array by asks this; a drive named twice is 11. With wholeSize the drive's
// whole size is compared, as an add compares a drive of an array new in its record.
uint32_t checkJoiner(const json& ctrl, const VX_CTRL_INFO& info, const json& array, const json& drive,
                     bool spareMayJoin = false, bool wholeSize = false);
// 0 when the drive may be a spare dedicated to the array whose LDs are of primary level prl: 30
// when they have no redundancy, else what checkJoiner gives.
uint32_t checkDedicatedSpare(const json& ctrl, const VX_CTRL_INFO& info, const json& array, uint8_t prl,
                             const json& drive, bool wholeSize = false);

// The target ids whose cache data the controller holds (pinned cache).
std::vector<uint32_t> pinnedTargets(const json& ctrl);
// Drops a target id from the pinned list.
void dropPinned(json& ctrl, uint32_t targetId);

// SSD-cache associations live on the SSD-cache VD ("sscTargetIds"); an ordinary VD answers with
// the list of the cache pool that holds it. The SSD-cache VD whose list answers for target id t:
// t itself when it is an SSD-cache VD, else the one listing t, else the first SSD-cache VD (also
// for 255); null when there is none or t is no LD.
json* sscPoolOf(json& ctrl, uint32_t targetId);
// The ids of an SSD-cache VD's association list (at most 255).
std::vector<uint8_t> sscIds(const json& cacheLd);
// A deleted LD leaves every association list.
void dropSscAssociation(json& ctrl, uint32_t targetId);

// A rebuild or copyback running on the drives of removed arrays (or spares) stops, as a user's stop
// would, each logged: the caller does this before it logs the removal, then releases them.
void stopOnDrives(json& ctrl, const json& entries);
// Drives of removed arrays and spares go back to unconfigured good; a failed member to
// unconfigured bad, which it stays until a user makes it good. A drive whose rebuild stopped logs
// its change to the state it ends in.
void releaseDrives(json& ctrl, const json& entries);
// The spares dedicated to an array serve it no longer (it is gone, or its LDs have no redundancy
// left); one that serves no array then is no spare but an unconfigured good drive.
void releaseDedicatedSpares(json& ctrl, uint32_t ref);

}  // namespace simfw
