// The configuration: read in the controller's array layout, add (validated whole before anything
// changes; an array may come back with missing rows, its LDs degraded or offline), clear, allowed
// operations, and making and removing hot spares.
#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "firmware/ConfigData.h"
#include "firmware/CtrlProps.h"
#include "firmware/DcmdOpcodes.h"
#include "firmware/FwStatus.h"
#include "firmware/LdRecords.h"
#include "platform/simfw/ConfigEvents.h"
#include "platform/simfw/ConfigRules.h"
#include "platform/simfw/EventLog.h"
#include "platform/simfw/ForeignModel.h"
#include "platform/simfw/Handlers.h"
#include "platform/simfw/HotSpares.h"
#include "platform/simfw/Index.h"
#include "platform/simfw/Model.h"

namespace simfw {

namespace {

const uint32_t kStatSscMemoryUnavailable = 107;  // "SSC memory is unvailable to complete the operation"

uint32_t readConfig(Context& c) {
    std::vector<uint8_t> scratch;
    const std::vector<uint8_t>& record =
        keptRecord(c.ctrl, kConfigRecord, &scratch, [&] { return buildConfig(c.ctrl); });
    return c.reply(record.data(), record.size());
}

// Drives a RAID level needs per span; false for a level the controller does not build. A
// controller with the enhanced RAID 1E layouts spans them over mirrored pairs.
bool levelFits(uint8_t prl, uint32_t drives, bool enhanced1E) {
    switch (prl) {
        case 0:
            return drives >= 1;
        case 1:
            return drives >= 2 && drives % 2 == 0;
        case 5:
            return drives >= 3;
        case 6:
            return drives >= 4;
        case 0x11:
            return drives >= (enhanced1E ? 2u : 3u);
        default:
            return false;
    }
}

struct Extent {
    uint64_t start, blocks;
};

bool overlaps(const std::vector<Extent>& used, const Extent& e) {
    for (const Extent& u : used)
        if (e.start < u.start + u.blocks && u.start < e.start + e.blocks) return true;
    return false;
}

// What a cleared LD held stays on its drives ("clearedLdData"): an LD a later add lays out over the
// same rows from the same block reads it again; another add on those drives overwrites it.
const char kClearedData[] = "clearedLdData";
const char* const kDataMembers[] = {"image", "mbrStart", "mbrCount", "gptEntries", "gptLast"};
const size_t kMaxClearedData = 64;

// Where an LD's data lies: the rows of its first span's array (device ids, "missing") and the
// span's first block; null without a span on a known array.
json dataPlace(json& ctrl, const json& ld) {
    const json& spans = memberOf(ld, "spans");
    if (!spans.is_array() || spans.empty()) return json();
    const json* a = findArray(ctrl, static_cast<uint32_t>(num(spans[0], "array", 0xFFFF)));
    if (a == nullptr) return json();
    json rows = json::array();
    for (const json& e : memberOf(*a, "drives"))
        rows.push_back(e.contains("missing") ? json("missing") : json(num(e, "deviceId", 0xFFFF)));
    return json{{"drives", rows}, {"startBlock", num(spans[0], "startBlock")}};
}

// The primary level of the LDs on an array (0 without any).
uint8_t levelOnArray(const json& ctrl, uint32_t ref) {
    for (const json& ld : memberOf(ctrl, "logicalDrives"))
        for (const json& span : memberOf(ld, "spans"))
            if (num(span, "array", 0xFFFF) == ref) return static_cast<uint8_t>(num(memberOf(ld, "raid"), "primary"));
    return 0;
}

// What a configuration-add record asks for, checked against the state before it is applied.
class AddPlan {
public:
    AddPlan(json& ctrl, const uint8_t* record, ArrayLayout layout)
        : ctrl(ctrl), record(record), layout(layout), info(buildCtrlInfo(ctrl)) {
        std::memcpy(&header, record, sizeof(header));
    }

    uint32_t check() {
        uint32_t status = checkArrays();
        if (status == VX_STAT_OK) status = checkLds();
        if (status == VX_STAT_OK) status = checkDegraded();
        if (status == VX_STAT_OK) status = checkSpares();
        return status;
    }

    void apply() {
        for (const ConfigArray& a : newArrays) {
            json entry = {{"ref", a.arrayRef}, {"sizeBlocks", a.size}, {"drives", json::array()}};
            for (uint32_t k = 0; k < a.numDrives; ++k) {
                if (a.pd[k].deviceId == kMissingDeviceId) {
                    entry["drives"].push_back(json{{"missing", true}});
                    continue;
                }
                json* d = findDrive(ctrl, a.pd[k].deviceId);
                // The record's size per drive, whatever the coercion mode is now.
                entry["drives"].push_back(memberRow(ctrl, a.size, *d));
                (*d)["state"] = driveStateName(rowState(a.pd[k].fwState));
            }
            ctrl["arrays"].push_back(entry);
        }
        json* cleared = ctrl.contains(kClearedData) && ctrl[kClearedData].is_array() ? &ctrl[kClearedData] : nullptr;
        for (uint32_t j = 0; j < header.logDrvCount; ++j) {
            VX_LD_CONFIG cfg;
            std::memcpy(&cfg, record + configLdOffset(layout, header.arrayCount, j), sizeof(cfg));
            json ld = {
                {"targetId", cfg.properties.targetId},
                {"seqNum", cfg.properties.seqNum != 0 ? cfg.properties.seqNum : 1},
                {"raid", {{"primary", cfg.params.prl}, {"qualifier", cfg.params.rlq}, {"secondary", cfg.params.srl}}},
                {"stripSize", cfg.params.stripeSize},
                {"cachePolicy", cfg.properties.defaultCachePolicy},
                {"accessPolicy", cfg.properties.accessPolicy},
                {"diskCachePolicy", cfg.properties.diskCachePolicy},
                {"noBgi", cfg.properties.noBgi},
                {"initState", cfg.params.initState},
                {"ldFlags", cfg.properties.ldFlags},
                {"powerPolicy", cfg.properties.powerPolicy},
                {"cacheBypass", cfg.properties.cacheBypass},
                {"encryption", cfg.params.encryptionType},
                {"piEnabled", cfg.params.piEnabled},
                {"sscdType", cfg.params.sscdType},
                {"spans", json::array()}};
            // What the record adds to a plain new LD: a current cache policy of its own (a saved
            // one), the exposure as a JBOD.
            if (cfg.properties.currentCachePolicy != cfg.properties.defaultCachePolicy)
                ld["currentCachePolicy"] = cfg.properties.currentCachePolicy;
            if (cfg.params.flashVd != 0) ld["flashVd"] = cfg.params.flashVd;
            // A saved LD that was not optimal keeps the consistency it had.
            if (cfg.params.state != kLdOptimal && cfg.params.isConsistent == 0) ld["consistent"] = 0;
            simhost::putBytes(
                ld, "name",
                std::string(cfg.properties.name, strnlen(cfg.properties.name, sizeof(cfg.properties.name))));
            for (uint32_t k = 0; k < cfg.params.spanDepth; ++k)
                ld["spans"].push_back(json{{"array", cfg.span[k].arrayRef},
                                           {"startBlock", cfg.span[k].startBlock},
                                           {"blocks", cfg.span[k].numBlocks}});
            const json place = dataPlace(ctrl, ld);
            for (size_t i = 0; cleared != nullptr && !place.is_null() && i < cleared->size(); ++i) {
                json& data = (*cleared)[i];
                if (memberOf(data, "drives") != place["drives"] || num(data, "startBlock") != num(place, "startBlock"))
                    continue;
                for (const char* m : kDataMembers)
                    if (data.contains(m)) ld[m] = data[m];
                cleared->erase(i);
                break;
            }
            // Members brought back offline or failed beyond the level's tolerance leave no
            // consistent redundancy.
            if (ldState(ctrl, ld) == kLdOffline && redundantLevel(ld)) ld["consistent"] = 0;
            ctrl["logicalDrives"].push_back(ld);
        }
        // What is left on the drives this add takes is overwritten.
        for (size_t i = 0; cleared != nullptr && i < cleared->size();) {
            bool taken = false;
            for (const json& row : memberOf((*cleared)[i], "drives"))
                taken = taken || (row.is_number_unsigned() && claimed.count(row.get<uint32_t>()) != 0);
            if (taken)
                cleared->erase(i);
            else
                ++i;
        }
        if (cleared != nullptr && cleared->empty()) ctrl.erase(kClearedData);
        for (uint32_t m = 0; m < header.sparesCount; ++m) {
            VX_SPARE s;
            std::memcpy(&s, record + configSpareOffset(layout, header.arrayCount, header.logDrvCount, m), sizeof(s));
            const SpareRole role = spareRole(s);
            if (!role.spare) continue;
            json spare = {{"deviceId", s.deviceId}};
            // A global spare may serve every array the record brings, a dedicated one those it names.
            std::vector<uint64_t> served;
            for (const ConfigArray& a : newArrays) served.push_back(a.size);
            if (role.dedicated) {
                spare["dedicatedTo"] = json::array();
                served.clear();
                for (uint16_t ref : role.arrays) {
                    spare["dedicatedTo"].push_back(ref);
                    const json* a = findArray(ctrl, ref);
                    if (a != nullptr) served.push_back(num(*a, "sizeBlocks"));
                }
            }
            if (s.spareType & kSpareRevertible) spare["revertible"] = true;
            if (s.spareType & kSpareEnclAffinity) spare["enclosureAffinity"] = true;
            json& d = *findDrive(ctrl, s.deviceId);
            spare[kKeptBlocks] = heldSpareBlocks(ctrl, d, served);
            ctrl["spares"].push_back(spare);
            d["state"] = "hotSpare";
        }
    }

private:
    // The state a member takes from its row: one saved offline or failed comes back so, any
    // other as online.
    static uint16_t rowState(uint16_t fwState) {
        return fwState == kPdOffline || fwState == kPdFailed ? fwState : static_cast<uint16_t>(kPdOnline);
    }

    // A drive named by (device id, sequence number) that is free to be configured, and named once;
    // a failed row also takes the unconfigured bad drive its clear left.
    uint32_t checkFreeDrive(uint16_t deviceId, uint16_t seqNum, bool failedRow = false) {
        json* d = findDrive(ctrl, deviceId);
        if (d == nullptr) return VX_STAT_DEVICE_NOT_FOUND;
        if (num(*d, "seqNum") != seqNum) return VX_STAT_INVALID_ARGUMENTS;
        if (!claimed.insert(deviceId).second) return VX_STAT_RESOURCE_IN_USE;
        if (failedRow && isFreeDrive(ctrl, *d, true)) return VX_STAT_OK;
        return checkJoinerState(ctrl, *d);
    }

    uint32_t checkArrays() {
        for (uint32_t i = 0; i < header.arrayCount; ++i) {
            ConfigArray a = readConfigArray(record, layout, i);
            json* existing = findArray(ctrl, a.arrayRef);
            if (existing != nullptr) {
                // An array already configured, named again for a new LD on its free space; one a
                // reconstruction changes takes none until it ends.
                if (reconstructionOn(ctrl, a.arrayRef) != nullptr) return VX_STAT_RESOURCE_IN_USE;
                if ((*existing)["drives"].size() != a.numDrives) return VX_STAT_INVALID_ARRAY;
                sizes[a.arrayRef] = num(*existing, "sizeBlocks");
                continue;
            }
            if (a.numDrives == 0 || sizes.count(a.arrayRef) != 0) return VX_STAT_INVALID_ARRAY;
            // A missing row (a member the controller lost before the configuration was saved) is
            // taken as it stands, every row of an array too: its LDs come back offline.
            std::vector<uint16_t> members;
            for (uint32_t k = 0; k < a.numDrives && k < kMaxArrayDrives; ++k)
                if (a.pd[k].deviceId != kMissingDeviceId) members.push_back(a.pd[k].deviceId);
            missingOf[a.arrayRef] = a.numDrives - static_cast<uint32_t>(members.size());
            for (uint32_t k = 0; k < a.numDrives; ++k) {
                if (a.pd[k].deviceId == kMissingDeviceId) continue;
                uint32_t status = checkFreeDrive(a.pd[k].deviceId, a.pd[k].seqNum, a.pd[k].fwState == kPdFailed);
                if (status != VX_STAT_OK) return status;
                // A drive takes the size per drive a saved configuration gives it, whatever the
                // coercion mode is now.
                if (a.size > num(*findDrive(ctrl, a.pd[k].deviceId), "sizeBlocks")) return VX_STAT_NOT_ENOUGH_CAPACITY;
            }
            uint32_t mix = checkDriveMix(ctrl, info, members);
            if (mix != VX_STAT_OK) return mix;
            sizes[a.arrayRef] = a.size;
            drivesOf[a.arrayRef] = a.numDrives;
            newArrays.push_back(a);
        }
        return VX_STAT_OK;
    }

    uint32_t checkLds() {
        std::set<uint32_t> targets;
        for (const json& ld : ctrl["logicalDrives"]) targets.insert(static_cast<uint32_t>(num(ld, "targetId")));
        // Extents already in use on each array.
        std::map<uint32_t, std::vector<Extent>> used;
        for (const json& ld : ctrl["logicalDrives"])
            for (const json& span : ld["spans"])
                used[static_cast<uint32_t>(num(span, "array"))].push_back(
                    {num(span, "startBlock"), num(span, "blocks")});
        for (const json& a : ctrl["arrays"])
            drivesOf[static_cast<uint32_t>(num(a, "ref"))] = static_cast<uint32_t>(a["drives"].size());
        for (uint32_t j = 0; j < header.logDrvCount; ++j) {
            VX_LD_CONFIG cfg;
            std::memcpy(&cfg, record + configLdOffset(layout, header.arrayCount, j), sizeof(cfg));
            uint32_t target = cfg.properties.targetId;
            if (targets.size() >= info.maxLds) return VX_STAT_MAX_LDS_REACHED;
            if (target >= info.maxLds || !targets.insert(target).second) return VX_STAT_TARGET_IN_USE;
            if (cfg.params.spanDepth == 0 || cfg.params.spanDepth > kMaxLdSpans) return VX_STAT_INVALID_ARGUMENTS;
            // Every span of an LD has the first span's drive count, but for the enhanced RAID 1E
            // layouts of a controller with uneven spans.
            const bool enhanced1E = cfg.params.prl == 0x11 && ctrlInfoBit(info, kCtrlInfo_supportUnevenSpan);
            const uint32_t perSpan = drivesOf[cfg.span[0].arrayRef];
            for (uint32_t k = 1; k < cfg.params.spanDepth && k < kMaxLdSpans; ++k)
                if (!enhanced1E && drivesOf[cfg.span[k].arrayRef] != perSpan) return VX_STAT_INVALID_ARGUMENTS;
            uint32_t layoutStatus =
                checkLdLayout(info, cfg.params.prl, cfg.params.spanDepth, perSpan, cfg.params.stripeSize);
            if (layoutStatus != VX_STAT_OK) return layoutStatus;
            for (uint32_t k = 0; k < cfg.params.spanDepth; ++k) {
                const VX_LD_SPAN& s = cfg.span[k];
                if (sizes.count(s.arrayRef) == 0) return VX_STAT_INVALID_ARRAY;
                if (!levelFits(cfg.params.prl, drivesOf[s.arrayRef], enhanced1E)) return VX_STAT_WRONG_RAID_LEVEL;
                Extent e{s.startBlock, s.numBlocks};
                if (e.blocks == 0 || e.start > sizes[s.arrayRef] || e.blocks > sizes[s.arrayRef] - e.start)
                    return VX_STAT_BLOCK_BEYOND_CAPACITY;
                if (overlaps(used[s.arrayRef], e)) return VX_STAT_RESOURCE_IN_USE;
                used[s.arrayRef].push_back(e);
                // The LD comes back in the state its rows give it, offline beyond its level's
                // tolerance, as it was saved.
                carried.insert(s.arrayRef);
            }
            if (cfg.params.sscdType != 0)
                for (uint32_t k = 0; k < cfg.params.spanDepth; ++k)
                    newCache += cfg.span[k].numBlocks * dataDrives(cfg.params.prl, drivesOf[cfg.span[k].arrayRef]);
        }
        // The SSD cache stays within the controller's maximum (0: none set, nothing checked).
        const uint64_t maxGb = info.maxConfigurableTiervaneSize;
        if (newCache != 0 && maxGb != 0 && sscBlocks(ctrl) + newCache > maxGb * kBlocksPerGb)
            return kStatSscMemoryUnavailable;
        return VX_STAT_OK;
    }

    // A new array with missing rows is built only under an LD of the record.
    uint32_t checkDegraded() const {
        for (const auto& m : missingOf)
            if (m.second != 0 && carried.count(m.first) == 0) return VX_STAT_DEVICE_NOT_FOUND;
        return VX_STAT_OK;
    }

    uint32_t checkSpares() {
        for (uint32_t m = 0; m < header.sparesCount; ++m) {
            VX_SPARE s;
            std::memcpy(&s, record + configSpareOffset(layout, header.arrayCount, header.logDrvCount, m), sizeof(s));
            // A copyback's target shown as a spare comes back as the drive it was before the copy.
            const SpareRole role = spareRole(s);
            if (!role.spare) continue;
            uint32_t status = checkFreeDrive(s.deviceId, s.seqNum);
            if (status != VX_STAT_OK) return status;
            for (uint16_t ref : role.arrays) {
                const json* existing = findArray(ctrl, ref);
                if (sizes.count(ref) == 0 && existing == nullptr) return VX_STAT_INVALID_ARRAY;
                const json array = existing != nullptr ? *existing : newArrayView(ref);
                // A spare of an array new in the record stands beside drives that take the record's
                // size per drive whatever the coercion mode is now: it is held to its whole size too.
                status = checkDedicatedSpare(ctrl, info, array, levelOn(ref), *findDrive(ctrl, s.deviceId),
                                             existing == nullptr);
                if (status != VX_STAT_OK) return status;
            }
        }
        return VX_STAT_OK;
    }

    // A new array of the record as the state would hold it (its size per drive and rows).
    json newArrayView(uint32_t ref) const {
        json view = {{"sizeBlocks", 0}, {"drives", json::array()}};
        for (const ConfigArray& a : newArrays) {
            if (a.arrayRef != ref) continue;
            view["sizeBlocks"] = a.size;
            for (uint32_t k = 0; k < a.numDrives && k < kMaxArrayDrives; ++k)
                view["drives"].push_back(a.pd[k].deviceId == kMissingDeviceId ? json{{"missing", true}}
                                                                              : json{{"deviceId", a.pd[k].deviceId}});
        }
        return view;
    }

    // The primary level of the LDs on an array: those of the state, else the record's.
    uint8_t levelOn(uint32_t ref) const {
        if (findArray(ctrl, ref) != nullptr) return levelOnArray(ctrl, ref);
        for (uint32_t j = 0; j < header.logDrvCount; ++j) {
            VX_LD_CONFIG cfg;
            std::memcpy(&cfg, record + configLdOffset(layout, header.arrayCount, j), sizeof(cfg));
            for (uint32_t k = 0; k < cfg.params.spanDepth && k < kMaxLdSpans; ++k)
                if (cfg.span[k].arrayRef == ref) return cfg.params.prl;
        }
        return 0;
    }

    json& ctrl;
    const uint8_t* record;
    ArrayLayout layout;
    VX_CTRL_INFO info;
    VX_CONFIG_HEADER header;
    std::set<uint32_t> claimed;
    std::map<uint32_t, uint64_t> sizes;      // blocks per drive of each array the record names
    std::map<uint32_t, uint32_t> drivesOf;   // drives of each array
    std::map<uint32_t, uint32_t> missingOf;  // missing rows of each new array
    std::set<uint32_t> carried;              // new arrays under an LD of the record
    uint64_t newCache = 0;                   // blocks of the record's SSD-cache LDs
    std::vector<ConfigArray> newArrays;
};

uint32_t addConfig(Context& c) {
    ArrayLayout layout = layoutOf(c.ctrl);
    if (checkConfig(c.request.data, c.request.length, layout) != ConfigCheck::Ok) return VX_STAT_INVALID_ARGUMENTS;
    for (const char* list : {"arrays", "logicalDrives", "spares"})
        if (!c.ctrl.contains(list)) c.ctrl[list] = json::array();
    AddPlan plan(c.ctrl, c.request.data, layout);
    uint32_t status = plan.check();
    if (status != VX_STAT_OK) return status;
    const ConfigSnapshot before(c.ctrl);
    plan.apply();
    before.announceAdded(c.ctrl);
    c.changed();
    return VX_STAT_OK;
}

uint32_t clearConfig(Context& c) {
    // Cache data held for an LD goes only with force (mailbox byte 0).
    if (!pinnedTargets(c.ctrl).empty()) {
        if (c.mboxByte(0) == 0) return VX_STAT_PINNED_CACHE;
        c.ctrl["pinnedTargetIds"] = json::array();
    }
    // The LDs' data stays on the drives.
    json cleared =
        c.ctrl.contains(kClearedData) && c.ctrl[kClearedData].is_array() ? c.ctrl[kClearedData] : json::array();
    if (c.ctrl.contains("logicalDrives") && c.ctrl["logicalDrives"].is_array())
        for (const json& ld : c.ctrl["logicalDrives"]) {
            if (text(ld, "image").empty() || text(ld, "image") == "blank") continue;
            json data = dataPlace(c.ctrl, ld);
            if (data.is_null()) continue;
            for (const char* m : kDataMembers)
                if (ld.contains(m)) data[m] = ld[m];
            cleared.push_back(data);
        }
    while (cleared.size() > kMaxClearedData) cleared.erase(0);
    if (!cleared.empty()) c.ctrl[kClearedData] = cleared;
    // What runs stops first, then the configuration goes and its drives are free.
    if (c.ctrl.contains("arrays"))
        for (const json& a : c.ctrl["arrays"]) stopOnDrives(c.ctrl, a["drives"]);
    logControllerEvent(c.ctrl, kEvtConfigCleared);
    if (c.ctrl.contains("arrays"))
        for (const json& a : c.ctrl["arrays"]) releaseDrives(c.ctrl, a["drives"]);
    if (c.ctrl.contains("spares")) releaseDrives(c.ctrl, c.ctrl["spares"]);
    c.ctrl["arrays"] = json::array();
    c.ctrl["logicalDrives"] = json::array();
    c.ctrl["spares"] = json::array();
    c.changed();
    return VX_STAT_OK;
}

uint32_t allowedOps(Context& c) {
    VX_CONFIG_ALLOWED_OPS ops;
    std::memset(&ops, 0, sizeof(ops));
    ops.ops = kCfgAddAllowed | kCfgClearAllowed;
    return c.reply(&ops, sizeof(ops));
}

uint32_t makeSpare(Context& c) {
    VX_SPARE s;
    if (!c.take(&s, sizeof(s)) || s.arrayCount > kMaxSpareArrays) return VX_STAT_INVALID_ARGUMENTS;
    json* d = findDrive(c.ctrl, s.deviceId);
    if (d == nullptr) return VX_STAT_DEVICE_NOT_FOUND;
    if (num(*d, "seqNum") != s.seqNum) return VX_STAT_INVALID_ARGUMENTS;
    const uint32_t state = checkJoinerState(c.ctrl, *d);
    if (state != VX_STAT_OK) return state;
    json spare = {{"deviceId", s.deviceId}};
    if (s.spareType & kSpareDedicated) {
        if (s.arrayCount == 0) return VX_STAT_INVALID_ARGUMENTS;
        spare["dedicatedTo"] = json::array();
        const VX_CTRL_INFO info = buildCtrlInfo(c.ctrl);
        for (uint32_t k = 0; k < s.arrayCount; ++k) {
            const json* a = findArray(c.ctrl, s.arrayRef[k]);
            if (a == nullptr) return VX_STAT_INVALID_ARRAY;
            // A dedicated spare can take the place of any member of each array it serves.
            const uint32_t fits = checkDedicatedSpare(c.ctrl, info, *a, levelOnArray(c.ctrl, s.arrayRef[k]), *d);
            if (fits != VX_STAT_OK) return fits;
            spare["dedicatedTo"].push_back(s.arrayRef[k]);
        }
    }
    if (s.spareType & kSpareRevertible) spare["revertible"] = true;
    if (s.spareType & kSpareEnclAffinity) spare["enclosureAffinity"] = true;
    // Its size is fixed now, as a member's is when it joins.
    spare[kKeptBlocks] = coercedBlocks(c.ctrl, *d);
    if (!c.ctrl.contains("spares")) c.ctrl["spares"] = json::array();
    c.ctrl["spares"].push_back(spare);
    (*d)["state"] = "hotSpare";
    logSpareEvent(c.ctrl, *d, spare,
                  spare.contains("dedicatedTo") ? kEvtDedicatedSpareCreated : kEvtGlobalSpareCreated);
    rebuildOntoSpares(c.ctrl);
    c.changed();
    return VX_STAT_OK;
}

uint32_t removeSpare(Context& c) {
    uint32_t ref = c.mboxWord(0);
    json* d = findDrive(c.ctrl, ref & 0xFFFF);
    if (d == nullptr) return VX_STAT_DEVICE_NOT_FOUND;
    if (num(*d, "seqNum") != (ref >> 16)) return VX_STAT_INVALID_ARGUMENTS;
    if (!c.ctrl.contains("spares")) return VX_STAT_WRONG_STATE;
    json& spares = c.ctrl["spares"];
    for (size_t i = 0; spares.is_array() && i < spares.size(); ++i)
        if (num(spares[i], "deviceId") == (ref & 0xFFFF)) {
            logSpareEvent(c.ctrl, *d, spares[i],
                          spares[i].contains("dedicatedTo") ? kEvtDedicatedSpareDisabled : kEvtGlobalSpareDisabled);
            spares.erase(i);
            (*d)["state"] = "unconfiguredGood";
            c.changed();
            return VX_STAT_OK;
        }
    return VX_STAT_WRONG_STATE;
}

// An unconfigured good drive becomes a JBOD (mailbox word 0: device id and sequence number).
uint32_t makeEpd(Context& c) {
    uint32_t ref = c.mboxWord(0);
    json* d = findDrive(c.ctrl, ref & 0xFFFF);
    if (d == nullptr) return VX_STAT_DEVICE_NOT_FOUND;
    if (num(*d, "seqNum") != (ref >> 16)) return VX_STAT_INVALID_ARGUMENTS;
    if (driveFwState(*d) != kPdUnconfiguredGood || arrayOfDrive(c.ctrl, ref & 0xFFFF) != nullptr)
        return VX_STAT_WRONG_STATE;
    if (isForeignDrive(c.ctrl, ref & 0xFFFF)) return VX_STAT_RESOURCE_IN_USE;
    (*d)["state"] = driveStateName(kPdSystem);
    (*d)["seqNum"] = (num(*d, "seqNum") + 1) & 0xFFFF;
    c.changed();
    return VX_STAT_OK;
}

// An association list (size, count, three zero bytes, the target ids from byte 11) for the target
// id of the mailbox: an SSD-cache VD's own, an ordinary VD's pool, 255 the first SSD-cache VD's.
// Each id must be an LD that is no SSD-cache VD and that no other pool holds.
uint32_t setSscdTargetIds(Context& c) {
    VX_LD_TARGETID_LIST head;
    if (!c.take(&head, sizeof(head.size) + sizeof(head.count)) || head.size > c.request.length ||
        head.size < kLdTargetIdListIds || head.count > head.size - kLdTargetIdListIds)
        return VX_STAT_INVALID_ARGUMENTS;
    const uint8_t target = c.mboxByte(0);
    if (target != 255 && findLd(c.ctrl, target) == nullptr) return VX_STAT_DEVICE_NOT_FOUND;
    json* cache = sscPoolOf(c.ctrl, target);
    if (cache == nullptr) return VX_STAT_INVALID_ARGUMENTS;
    json ids = json::array();
    for (uint32_t i = 0; i < head.count; ++i) {
        uint8_t id = c.request.data[kLdTargetIdListIds + i];
        json* ld = findLd(c.ctrl, id);
        if (ld == nullptr || num(*ld, "sscdType") != 0) return VX_STAT_INVALID_ARGUMENTS;
        const json* holder = sscPoolOf(c.ctrl, id);
        if (holder != cache) {
            const std::vector<uint8_t> held = sscIds(*holder);
            if (std::find(held.begin(), held.end(), id) != held.end()) return VX_STAT_WRONG_STATE;
        }
        ids.push_back(id);
    }
    (*cache)["sscTargetIds"] = ids;
    c.changed();
    return VX_STAT_OK;
}

// The layout of an enhanced RAID 1 over the record's drives (2n + 26 bytes: size, span count, eight
// drives-per-span bytes, then the list of n device ids from byte 26): an odd count is one span of
// every drive, an even count spans of two (at most eight). "spanListAnswer" {"spans", "drivesPerSpan"}
// replaces the counts the controller writes back.
uint32_t ldSpanList(Context& c) {
    const uint32_t kIds = 26;
    if (c.request.data == nullptr || c.request.length < kIds) return VX_STAT_INVALID_ARGUMENTS;
    std::vector<uint8_t> record(c.request.data, c.request.data + c.request.length);
    uint8_t* r = record.data();
    uint32_t size, n;
    std::memcpy(&size, r, 4);
    std::memcpy(&n, r + 20, 4);
    if (size > c.request.length || size < kIds || n == 0 || n > (size - kIds) / 2) return VX_STAT_INVALID_ARGUMENTS;
    for (uint32_t i = 0; i < n; ++i) {
        uint16_t id = static_cast<uint16_t>(r[kIds + 2 * i] | (r[kIds + 2 * i + 1] << 8));
        if (findDrive(c.ctrl, id) == nullptr) return VX_STAT_DEVICE_NOT_FOUND;
    }
    uint32_t spans = (n % 2 == 0 && n / 2 <= 8) ? n / 2 : 1;
    std::memset(r + 8, 0, 8);
    for (uint32_t s = 0; s < spans && s < 8; ++s) r[8 + s] = static_cast<uint8_t>(spans == 1 ? n : 2);
    const json& answer = memberOf(c.ctrl, "spanListAnswer");
    if (answer.is_object() && answer.contains("spans")) {
        spans = static_cast<uint32_t>(num(answer, "spans"));
        const json& per = memberOf(answer, "drivesPerSpan");
        for (size_t s = 0; per.is_array() && s < per.size() && s < 8; ++s)
            r[8 + s] = static_cast<uint8_t>(per[s].is_number_unsigned() ? per[s].get<uint32_t>() : 0);
    }
    std::memcpy(r + 4, &spans, 4);
    return c.reply(record.data(), record.size());
}

const HandlerRow rows[] = {
    {VX_DCMD_CFG_READ, readConfig, kReadsOnly},
    {VX_DCMD_CFG_ADD, addConfig},
    {VX_DCMD_CFG_CLEAR, clearConfig},
    {VX_DCMD_CFG_ALLOWED_OPS_GET, allowedOps, kReadsOnly},
    {VX_DCMD_CFG_MAKE_SPARE, makeSpare},
    {VX_DCMD_CFG_REMOVE_SPARE, removeSpare},
    {VX_DCMD_CFG_MAKE_EPD, makeEpd},
    {VX_DCMD_LD_SSCD_TARGET_IDS_SET, setSscdTargetIds},
    {VX_DCMD_LD_SPAN_LIST_GET, ldSpanList, kReadsOnly},
};

}  // namespace

const HandlerFamily configHandlers = {"configuration", rows, sizeof(rows) / sizeof(rows[0])};

}  // namespace simfw
