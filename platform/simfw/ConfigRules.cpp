// The simulated controller's configuration rules.
#include "platform/simfw/ConfigRules.h"

#include <string>

#include "firmware/FwStatus.h"
#include "firmware/PdInfo.h"
#include "platform/simfw/DriveOps.h"
#include "platform/simfw/EventLog.h"
#include "platform/simfw/ForeignModel.h"
#include "platform/simfw/HotSpares.h"

namespace simfw {

namespace {

// Span-word index of a level as the controller info orders them: 0/00, 1, 5, 1E, 6, 10, 50, 60.
struct LevelLimit {
    uint8_t word;
    // Ends up in four bits, so 15 is the largest value that survives packing. For words 5 to 7 it
    // counts the drives of two spans, while max counts those of one: checkLdLayout halves only the
    // minimum.
    uint8_t min;
    uint8_t max;
};
// The default words; the spanned levels' minimum nibble is twice the drives per span.
const LevelLimit kDefaultLimits[] = {
    {0, 1, 32}, {1, 2, 32}, {2, 3, 32}, {3, 3, 32}, {4, 4, 32}, {5, 4, 32}, {6, 6, 32}, {7, 8, 32},
};

// The minimum takes the low four bits and the maximum the bits above: word(8, 32) gives 32 * 16 +
// 8 = 520, or 0x208.
uint16_t word(uint8_t min, uint8_t max) { return static_cast<uint16_t>((max << 4) | (min & 0x0F)); }

}  // namespace

void putDefaultSpanLimits(VX_CTRL_INFO& info) {
    // One non-zero word keeps the whole table as the profile gave it. A level whose word then
    // stays 0 has a maximum of 0, and checkLdLayout refuses every drive count above 0 for it.
    for (uint16_t w : info.spanDriveLimits)
        if (w != 0) return;
    for (const LevelLimit& l : kDefaultLimits) info.spanDriveLimits[l.word] = word(l.min, l.max);
}

// The strip is tested first, then the span count, the level and last the drives, so a layout with
// several faults reports the earliest. The drives argument counts one span, not the whole LD.
uint32_t checkLdLayout(const VX_CTRL_INFO& info, uint8_t prl, uint32_t spans, uint32_t drives, uint8_t strip) {
    if (strip < info.minStripSize || strip > info.maxStripSize) return VX_STAT_INVALID_ARGUMENTS;
    // A controller info that gives no span limit allows a single span.
    const uint32_t maxSpans = info.maxSpansPerVd != 0 ? info.maxSpansPerVd : 1;
    if (spans == 0 || spans > maxSpans) return VX_STAT_WRONG_RAID_LEVEL;
    uint8_t index;
    switch (prl) {
        case 0:
            index = 0;
            break;
        case 1:
            // More than one span moves a level to its spanned word, RAID 1 to that of RAID 10.
            // RAID 0 has one word for both forms.
            index = spans > 1 ? 5 : 1;
            break;
        case 5:
            index = spans > 1 ? 6 : 2;
            break;
        case 6:
            index = spans > 1 ? 7 : 4;
            break;
        case 0x11:
            // The enhanced layouts span mirrored pairs as RAID 10 does.
            index = spans > 1 && ctrlInfoBit(info, kCtrlInfo_supportUnevenSpan) ? 5 : 3;
            break;
        default:
            return VX_STAT_WRONG_RAID_LEVEL;
    }
    const uint16_t limits = info.spanDriveLimits[index];
    // RAID 60 with the default word 0x208 unpacks to 8 and 32; over two spans the minimum becomes
    // 4, so each span takes 4 to 32 drives.
    uint32_t min = limits & 0x0F, max = limits >> 4;
    // A spanned level's minimum counts the drives of two spans.
    if (spans > 1 && index >= 5) min /= 2;
    // The arm limit can only lower the maximum, and 0 means no such limit.
    if (info.maxArmsPerVd != 0 && max > info.maxArmsPerVd) max = info.maxArmsPerVd;
    if (drives < min || drives > max) return VX_STAT_WRONG_RAID_LEVEL;
    return VX_STAT_OK;
}

// The first drive sets the reference and the later ones are compared with it alone, which is
// enough because the tests are for equality. An empty list passes.
uint32_t checkDriveMix(const json& ctrl, const VX_CTRL_INFO& info, const std::vector<uint16_t>& deviceIds) {
    const bool interfaceMix = ctrlInfoBit(info, kCtrlInfo_allowMixInLd);
    const bool mediaMix = ctrlInfoBit(info, kCtrlInfo_allowHddSsdMix);
    std::string interface, media;
    uint64_t blockSize = 0;
    for (size_t i = 0; i < deviceIds.size(); ++i) {
        const json* d = findDrive(ctrl, deviceIds[i]);
        if (d == nullptr) return VX_STAT_DEVICE_NOT_FOUND;
        const std::string ownInterface = text(*d, "interface"), ownMedia = text(*d, "media");
        // A drive without a recorded sector size counts as 512. No controller setting relaxes this
        // comparison, unlike interface and media.
        const uint64_t ownBlockSize = num(*d, "blockSize", 512);
        if (i == 0) {
            interface = ownInterface;
            media = ownMedia;
            blockSize = ownBlockSize;
            continue;
        }
        // Drives without the attributes the array's others have.
        if ((!interfaceMix && ownInterface != interface) || (!mediaMix && ownMedia != media) ||
            ownBlockSize != blockSize)
            return VX_STAT_PD_ATTRIBUTES;
    }
    return VX_STAT_OK;
}

bool isFreeDrive(const json& ctrl, const json& drive, bool failedRow) {
    const uint16_t state = driveFwState(drive);
    const uint32_t id = static_cast<uint32_t>(num(drive, "deviceId", 0xFFFF));
    return (state == kPdUnconfiguredGood || (failedRow && state == kPdUnconfiguredBad)) &&
           arrayOfDrive(ctrl, id) == nullptr && !isForeignDrive(ctrl, id);
}

uint32_t checkJoinerState(const json& ctrl, const json& drive, bool spareMayJoin) {
    const uint16_t state = driveFwState(drive);
    const uint32_t id = static_cast<uint32_t>(num(drive, "deviceId", 0xFFFF));
    // Use is tested before the bad state, so an unconfigured bad drive that holds a foreign
    // configuration reports in use, not an attribute mismatch.
    if (isForeignDrive(ctrl, id) || arrayOfDrive(ctrl, id) != nullptr || reconstructionNames(ctrl, id))
        return VX_STAT_RESOURCE_IN_USE;
    if (state == kPdUnconfiguredBad) return VX_STAT_PD_ATTRIBUTES;
    if (state == kPdUnconfiguredGood || (spareMayJoin && state == kPdHotSpare)) return VX_STAT_OK;
    return VX_STAT_RESOURCE_IN_USE;
}

uint32_t checkJoiner(const json& ctrl, const VX_CTRL_INFO& info, const json& array, const json& drive,
                     bool spareMayJoin, bool wholeSize) {
    const uint32_t state = checkJoinerState(ctrl, drive, spareMayJoin);
    if (state != VX_STAT_OK) return state;
    // The choice of size matters for a drive whose coerced size falls below the array's size per
    // drive while its whole size does not: it joins only with wholeSize.
    const uint64_t blocks = wholeSize ? num(drive, "sizeBlocks") : coercedBlocks(ctrl, drive);
    if (blocks < num(array, "sizeBlocks")) return VX_STAT_PD_ATTRIBUTES;
    std::vector<uint16_t> ids;
    const json& rows = memberOf(array, "drives");
    // Rows without a device id name no drive and are left out, so a missing member does not fail
    // the mix check.
    for (size_t i = 0; rows.is_array() && i < rows.size(); ++i)
        if (rows[i].contains("deviceId")) ids.push_back(static_cast<uint16_t>(num(rows[i], "deviceId", 0xFFFF)));
    // The joiner goes last, so the first present member is the reference. With no member present
    // it is compared with nothing and passes.
    ids.push_back(static_cast<uint16_t>(num(drive, "deviceId", 0xFFFF)));
    return checkDriveMix(ctrl, info, ids);
}

uint32_t checkDedicatedSpare(const json& ctrl, const VX_CTRL_INFO& info, const json& array, uint8_t prl,
                             const json& drive, bool wholeSize) {
    const json& rows = memberOf(array, "drives");
    // Redundancy is judged from all rows, including those without a device id. It comes before the
    // drive's own checks, so its status wins.
    if (membersTolerated(prl, rows.is_array() ? static_cast<uint32_t>(rows.size()) : 0) == 0)
        return VX_STAT_WRONG_RAID_LEVEL;
    // Passing false for spareMayJoin means a drive that is already a hot spare is refused as in
    // use.
    return checkJoiner(ctrl, info, array, drive, false, wholeSize);
}

std::vector<uint32_t> pinnedTargets(const json& ctrl) {
    std::vector<uint32_t> ids;
    const json& list = memberOf(ctrl, "pinnedTargetIds");
    if (!list.is_array()) return ids;
    for (const json& id : list)
        if (id.is_number_unsigned()) ids.push_back(id.get<uint32_t>());
    return ids;
}

void dropPinned(json& ctrl, uint32_t targetId) {
    if (!ctrl.contains("pinnedTargetIds") || !ctrl["pinnedTargetIds"].is_array()) return;
    json& list = ctrl["pinnedTargetIds"];
    // The index moves only when nothing was erased, since the next entry slides into the freed
    // place. Repeated entries of the id all go.
    for (size_t i = 0; i < list.size();)
        if (list[i].is_number_unsigned() && list[i].get<uint32_t>() == targetId)
            list.erase(i);
        else
            ++i;
}

namespace {

bool isCacheLd(const json& ld) { return num(ld, "sscdType") != 0; }

bool lists(const json& cacheLd, uint32_t targetId) {
    for (uint8_t id : sscIds(cacheLd))
        if (id == targetId) return true;
    return false;
}

}  // namespace

std::vector<uint8_t> sscIds(const json& cacheLd) {
    std::vector<uint8_t> ids;
    const json& list = memberOf(cacheLd, "sscTargetIds");
    if (!list.is_array()) return ids;
    for (const json& id : list) {
        if (ids.size() == 255) break;
        // The range is tested on the wide value before narrowing; otherwise 256 would turn into id
        // 0.
        if (id.is_number_unsigned() && id.get<uint64_t>() <= 0xFF)
            ids.push_back(static_cast<uint8_t>(id.get<uint32_t>()));
    }
    return ids;
}

// With LD 0 ordinary, LD 1 a cache VD listing nothing and LD 2 a cache VD listing 0, target 0
// gives LD 2, target 1 gives LD 1, 255 gives LD 1 and 9 gives null. The pointer leads into ctrl,
// so adding or removing LDs can invalidate it.
json* sscPoolOf(json& ctrl, uint32_t targetId) {
    if (!ctrl.contains("logicalDrives") || !ctrl["logicalDrives"].is_array()) return nullptr;
    json* first = nullptr;
    json* listing = nullptr;
    bool known = targetId == 255;
    for (json& ld : ctrl["logicalDrives"]) {
        // The fallback 0x100 lies outside the one-byte ids, so an LD without a target id matches
        // none of them.
        if (num(ld, "targetId", 0x100) == targetId) {
            if (isCacheLd(ld)) return &ld;
            known = true;
        }
        if (!isCacheLd(ld)) continue;
        if (first == nullptr) first = &ld;
        if (listing == nullptr && targetId != 255 && lists(ld, targetId)) listing = &ld;
    }
    if (!known) return nullptr;
    return listing != nullptr ? listing : first;
}

void dropSscAssociation(json& ctrl, uint32_t targetId) {
    if (!ctrl.contains("logicalDrives") || !ctrl["logicalDrives"].is_array()) return;
    for (json& ld : ctrl["logicalDrives"]) {
        if (!isCacheLd(ld) || !lists(ld, targetId)) continue;
        // Starting from an empty array keeps the field an array even when the last id leaves.
        // Entries that sscIds skips are not carried over.
        json kept = json::array();
        for (uint8_t id : sscIds(ld))
            if (id != targetId) kept.push_back(id);
        ld["sscTargetIds"] = kept;
    }
}

void stopOnDrives(json& ctrl, const json& entries) {
    for (const json& e : entries) {
        json* d = e.contains("deviceId") ? findDrive(ctrl, static_cast<uint32_t>(num(e, "deviceId"))) : nullptr;
        if (d == nullptr) continue;
        if (driveRuns(*d, "copyback")) stopCopyback(ctrl, *d);
        if (driveFwState(*d) == kPdRebuild) abortRebuild(ctrl, *d);
    }
}

void releaseDrives(json& ctrl, const json& entries) {
    for (const json& e : entries) {
        json* d = e.contains("deviceId") ? findDrive(ctrl, static_cast<uint32_t>(num(e, "deviceId"))) : nullptr;
        if (d == nullptr) continue;
        endDriveOp(*d, "rebuild");
        // A spare that stood in for a member has no member left to go back for.
        d->erase("revertTo");
        // Read before the state is overwritten, because both the new state and the log entry
        // depend on it. A failed drive turns unconfigured bad without an entry here; a rebuilding
        // one turns unconfigured good and is logged.
        const uint16_t from = driveFwState(*d);
        const uint16_t to = from == kPdFailed ? kPdUnconfiguredBad : kPdUnconfiguredGood;
        (*d)["state"] = driveStateName(to);
        // The rebuild stopped: the drive's last change names the state it ends in.
        if (from == kPdRebuild) logDriveState(ctrl, *d, from, to);
    }
}

void releaseDedicatedSpares(json& ctrl, uint32_t ref) {
    if (!ctrl.contains("spares")) return;
    json& spares = ctrl["spares"];
    // As in the inner loop, the index advances only past a record that stays.
    for (size_t m = 0; spares.is_array() && m < spares.size();) {
        // A global spare has no list; indexing would add a null one the loader refuses.
        if (!spares[m].is_object() || !spares[m].contains("dedicatedTo") || !spares[m]["dedicatedTo"].is_array()) {
            ++m;
            continue;
        }
        json& to = spares[m]["dedicatedTo"];
        for (size_t k = 0; k < to.size();) {
            uint64_t n;
            if (simhost::readNumber(to[k], &n) && n == ref)
                to.erase(k);
            else
                ++k;
        }
        // A spare dedicated to 3 and 7 keeps its record when 3 goes. When 7 goes too, the list is
        // empty and the record is removed.
        if (!to.empty()) {
            ++m;
            continue;
        }
        // The device id has to be read before the erase, after which position m holds the next
        // record or none. A record whose drive is not found is still removed.
        json* d = findDrive(ctrl, static_cast<uint32_t>(num(spares[m], "deviceId")));
        if (d != nullptr) (*d)["state"] = "unconfiguredGood";
        spares.erase(m);
    }
}

}  // namespace simfw
