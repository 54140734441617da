// Foreign configurations held on the drives: scan, display, preview of an import, import and
// clear. A configuration locked by a foreign key can be seen but not imported until its drives
// are unlocked (through the escrow key).
#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "firmware/ConfigData.h"
#include "firmware/DcmdOpcodes.h"
#include "firmware/FwStatus.h"
#include "firmware/PdInfo.h"
#include "platform/simfw/Clock.h"
#include "platform/simfw/ConfigRules.h"
#include "platform/simfw/EventLog.h"
#include "platform/simfw/ForeignModel.h"
#include "platform/simfw/Handlers.h"
#include "platform/simfw/Index.h"
#include "platform/simfw/Model.h"

namespace simfw {

namespace {

const uint32_t kStatObjectMissing = 35;     // "object does not exist"
const uint32_t kStatSecurityNotValid = 78;  // the drive's security properties refuse the operation
const uint8_t kAllForeign = 255;
const uint32_t kMaxArrayRefs = 0xFFFF;

const json& listIn(const json& object, const char* member) {
    static const json empty = json::array();
    return object.is_object() && object.contains(member) && object[member].is_array() ? object[member] : empty;
}

bool isMissing(const json& entry) { return entry.contains("missing") && entry["missing"] == true; }

// The device ids of a configuration's present array members and spares.
std::vector<uint32_t> drivesOf(const json& config) {
    std::vector<uint32_t> ids;
    for (const json& a : listIn(config, "arrays"))
        for (const json& e : listIn(a, "drives"))
            if (!isMissing(e)) ids.push_back(static_cast<uint32_t>(num(e, "deviceId", 0xFFFF)));
    for (const json& s : listIn(config, "spares")) ids.push_back(static_cast<uint32_t>(num(s, "deviceId", 0xFFFF)));
    return ids;
}

bool isLockedDrive(const json& ctrl, uint32_t deviceId) {
    const json* d = findDrive(ctrl, deviceId);
    return d != nullptr && (num(*d, "securityFlags") & kDriveLocked) != 0;
}

// The configurations a mailbox index names: one, or all; false for an index beyond the count.
bool selected(const json& ctrl, uint8_t index, std::vector<size_t>* out) {
    size_t count = listIn(ctrl, "foreignConfigs").size();
    if (index == kAllForeign) {
        for (size_t i = 0; i < count; ++i) out->push_back(i);
        return true;
    }
    if (index >= count) return false;
    out->push_back(index);
    return true;
}

// The primary level of the configuration's LDs on its array `ref` (0 without any).
uint8_t levelIn(const json& config, uint64_t ref) {
    for (const json& ld : listIn(config, "logicalDrives"))
        for (const json& span : listIn(ld, "spans"))
            if (num(span, "array", 0xFFFF) == ref) return static_cast<uint8_t>(num(memberOf(ld, "raid"), "primary"));
    return 0;
}

// The sizes per drive of the configuration's arrays a spare of it may serve: those it is dedicated
// to, every one for a global spare.
std::vector<uint64_t> servedSizes(const json& config, const json& spare) {
    std::vector<uint64_t> sizes;
    const json& to = listIn(spare, "dedicatedTo");
    for (const json& a : listIn(config, "arrays")) {
        bool serves = to.empty();
        for (const json& ref : to) {
            uint64_t n = 0;
            serves = serves || (simhost::readNumber(ref, &n) && n == num(a, "ref", 0xFFFF));
        }
        if (serves) sizes.push_back(num(a, "sizeBlocks"));
    }
    return sizes;
}

// The controller as an import meets it: its own configuration, without the foreign ones its
// drives carry. The view holds the controller's own lists while it stands, then gives them back.
class OwnView {
public:
    explicit OwnView(json& ctrl) {
        for (size_t i = 0; i < kLists; ++i) {
            json& slot = own[kLent[i].name];
            json* held = ctrl.is_object() && ctrl.contains(kLent[i].name) ? &ctrl[kLent[i].name] : nullptr;
            if (held != nullptr && held->type() == kLent[i].type) {
                slot.swap(*held);
                lent[i] = held;
            } else {
                slot = json(kLent[i].type);
            }
        }
    }
    ~OwnView() {
        for (size_t i = 0; i < kLists; ++i)
            if (lent[i] != nullptr) lent[i]->swap(own[kLent[i].name]);
    }
    OwnView(const OwnView&) = delete;
    OwnView& operator=(const OwnView&) = delete;

    const json& view() const { return own; }

private:
    struct Lent {
        const char* name;
        json::value_t type;
    };
    static constexpr size_t kLists = 5;
    static constexpr Lent kLent[kLists] = {{"profile", json::value_t::object},
                                           {"drives", json::value_t::array},
                                           {"arrays", json::value_t::array},
                                           {"logicalDrives", json::value_t::array},
                                           {"spares", json::value_t::array}};

    json own = json::object();
    // The controller's members the view holds, given back as it ends.
    json* lent[kLists] = {};
};

// What an import refuses a configuration for: the status, the drive that cannot join (0xFFFF:
// none of the controller's) and why.
struct Refusal {
    uint32_t status = VX_STAT_OK;
    uint32_t deviceId = 0xFFFF;
    const char* reason = "";
};

Refusal missingDrive() {
    Refusal r;
    r.status = VX_STAT_DEVICE_NOT_FOUND;
    r.reason = "is not there";
    return r;
}

// Why a drive of the configuration cannot join, as the import's event says it.
Refusal refusal(uint32_t status, const json& drive, const json& array) {
    Refusal r;
    r.status = status;
    r.deviceId = static_cast<uint32_t>(num(drive, "deviceId", 0xFFFF));
    if (status == VX_STAT_RESOURCE_IN_USE)
        r.reason = "is in use";
    else if (status == VX_STAT_WRONG_RAID_LEVEL)
        r.reason = "is dedicated to an array without redundancy";
    else if (status != VX_STAT_PD_ATTRIBUTES)
        r.reason = "cannot join";
    else if (driveFwState(drive) == kPdUnconfiguredBad)
        r.reason = "is unconfigured bad";
    else if (array.is_object() && num(drive, "sizeBlocks") < num(array, "sizeBlocks"))
        r.reason = "is smaller than its array";
    else
        r.reason = "is not of the kind of its array's drives";
    return r;
}

// What an import of the configuration answers: every present drive joins its array as a drive of
// an array new in a configuration add does (held to its whole size: the array keeps its size per
// drive), every spare is made as such a spare is.
Refusal checkImport(const json& own, const VX_CTRL_INFO& info, const json& config) {
    for (const json& a : listIn(config, "arrays"))
        for (const json& e : listIn(a, "drives")) {
            if (isMissing(e)) continue;
            const json* d = findDrive(own, static_cast<uint32_t>(num(e, "deviceId", 0xFFFF)));
            if (d == nullptr) return missingDrive();
            const uint32_t status = checkJoiner(own, info, a, *d, false, true);
            if (status != VX_STAT_OK) return refusal(status, *d, a);
        }
    for (const json& s : listIn(config, "spares")) {
        const json* d = findDrive(own, static_cast<uint32_t>(num(s, "deviceId", 0xFFFF)));
        if (d == nullptr) return missingDrive();
        uint32_t status = checkJoinerState(own, *d);
        const json* at = nullptr;
        for (const json& ref : listIn(s, "dedicatedTo")) {
            uint64_t n = 0;
            simhost::readNumber(ref, &n);
            for (const json& a : listIn(config, "arrays"))
                if (status == VX_STAT_OK && num(a, "ref", 0xFFFF) == n) {
                    status = checkDedicatedSpare(own, info, a, levelIn(config, n), *d, true);
                    at = &a;
                }
        }
        if (status != VX_STAT_OK) return refusal(status, *d, at != nullptr ? *at : json());
    }
    return Refusal();
}

// The chosen configurations an import takes, why it refuses the others, and the status of the
// first it refuses (0: none).
struct ImportChoice {
    std::vector<size_t> taken;
    std::vector<Refusal> refused;
    uint32_t status = VX_STAT_OK;
};

ImportChoice importChoice(json& ctrl, const std::vector<size_t>& chosen) {
    ImportChoice choice;
    const VX_CTRL_INFO info = buildCtrlInfo(ctrl);
    const json& configs = listIn(ctrl, "foreignConfigs");
    const OwnView own(ctrl);
    for (size_t i : chosen) {
        const Refusal r = checkImport(own.view(), info, configs[i]);
        if (r.status == VX_STAT_OK) {
            choice.taken.push_back(i);
            continue;
        }
        choice.refused.push_back(r);
        if (choice.status == VX_STAT_OK) choice.status = r.status;
    }
    return choice;
}

// How a configuration stands in the merged view: as its drives record it (the display), imported
// (its drives online members with the size they join with, its spares hot spares), or left foreign
// by the import (its drives as they are, its LDs offline).
enum class Standing { Recorded, Imported, Left };

// The array references and LD target ids a configuration takes in the merged view.
struct Place {
    std::map<uint32_t, uint32_t> refs;
    std::vector<uint32_t> targets;
};

// The chosen configurations merged into one, array references made unique (and, for the
// preview or an import, clear of the controller's own), LD target ids likewise.
class Merge {
public:
    Merge(const json& ctrl, bool afterImport) : ctrl(ctrl) {
        if (afterImport) {
            for (const json& a : listIn(ctrl, "arrays")) refs.insert(static_cast<uint32_t>(num(a, "ref")));
            for (const json& ld : listIn(ctrl, "logicalDrives"))
                targets.insert(static_cast<uint32_t>(num(ld, "targetId")));
        }
        maxLds = buildCtrlInfo(ctrl).maxLds;
        view = {{"profile", profileOf(ctrl)},
                {"drives", listIn(ctrl, "drives")},
                {"arrays", json::array()},
                {"logicalDrives", json::array()},
                {"spares", json::array()}};
    }

    // The references and target ids the configuration takes, clear of those taken before; false
    // when no target id is left for an LD.
    bool place(const json& config, Place* at) {
        for (const json& a : listIn(config, "arrays")) {
            uint32_t ref = static_cast<uint32_t>(num(a, "ref"));
            uint32_t to = ref;
            while (refs.count(to) != 0 && to < kMaxArrayRefs) ++to;
            refs.insert(to);
            at->refs[ref] = to;
        }
        for (const json& ld : listIn(config, "logicalDrives")) {
            uint32_t target = static_cast<uint32_t>(num(ld, "targetId"));
            if (targets.count(target) != 0 || target >= maxLds) {
                target = 0;
                while (target < maxLds && targets.count(target) != 0) ++target;
                if (target >= maxLds) return false;
            }
            targets.insert(target);
            at->targets.push_back(target);
        }
        return true;
    }

    void add(const json& config, const Place& at, Standing standing) {
        std::map<uint32_t, uint32_t> newRef = at.refs;
        const bool imported = standing == Standing::Imported;
        for (const json& a : listIn(config, "arrays")) {
            json copy = a;
            copy["ref"] = newRef[static_cast<uint32_t>(num(a, "ref"))];
            json& rows = copy["drives"];
            for (size_t k = 0; rows.is_array() && k < rows.size(); ++k) {
                if (isMissing(rows[k])) continue;
                const uint32_t id = static_cast<uint32_t>(num(rows[k], "deviceId"));
                const json* d = findDrive(ctrl, id);
                if (imported && d != nullptr) rows[k] = memberRow(ctrl, num(a, "sizeBlocks"), *d);
                if (standing != Standing::Left) setState(id, imported ? "online" : text(rows[k], "state"));
            }
            view["arrays"].push_back(std::move(copy));
        }
        size_t n = 0;
        for (const json& ld : listIn(config, "logicalDrives")) {
            json copy = ld;
            copy["targetId"] = n < at.targets.size() ? at.targets[n] : num(ld, "targetId");
            ++n;
            for (json& span : copy["spans"]) span["array"] = newRef[static_cast<uint32_t>(num(span, "array"))];
            if (standing == Standing::Left) offline.push_back(view["logicalDrives"].size());
            view["logicalDrives"].push_back(std::move(copy));
        }
        for (const json& s : listIn(config, "spares")) {
            json copy = s;
            if (copy.contains("dedicatedTo"))
                for (json& ref : copy["dedicatedTo"]) {
                    uint64_t r = 0;
                    simhost::readNumber(ref, &r);
                    ref = newRef[static_cast<uint32_t>(r)];
                }
            const json* d = findDrive(ctrl, static_cast<uint32_t>(num(s, "deviceId")));
            if (imported && d != nullptr) copy[kKeptBlocks] = heldSpareBlocks(ctrl, *d, servedSizes(config, s));
            view["spares"].push_back(std::move(copy));
            if (standing != Standing::Left) setState(static_cast<uint32_t>(num(s, "deviceId")), "hotSpare");
        }
    }

    // The merged view, handed over: the merge is spent.
    json take() { return std::move(view); }

    // The merged view's configuration record; the LDs of a configuration left foreign read offline.
    std::vector<uint8_t> record() const {
        std::vector<uint8_t> r = buildConfig(view);
        VX_CONFIG_HEADER h;
        std::memcpy(&h, r.data(), sizeof(h));
        for (size_t j : offline) {
            const uint32_t at = configLdOffset(layoutOf(view), h.arrayCount, static_cast<uint32_t>(j));
            VX_LD_CONFIG cfg;
            std::memcpy(&cfg, r.data() + at, sizeof(cfg));
            cfg.params.state = kLdOffline;
            std::memcpy(r.data() + at, &cfg, sizeof(cfg));
        }
        return r;
    }

private:
    void setState(uint32_t deviceId, const std::string& state) {
        json* d = findDrive(view, deviceId);
        uint16_t code;
        if (d != nullptr) (*d)["state"] = driveStateCode(state, &code) ? state : std::string("online");
    }

    const json& ctrl;
    uint32_t maxLds = 0;
    std::set<uint32_t> refs, targets;
    json view;
    // The view's LDs of configurations left foreign.
    std::vector<size_t> offline;
};

// The chosen configurations merged, each standing as its entry of `standings` says; those an
// import takes are placed first, so that they hold the references and target ids it gives them.
uint32_t mergeSelected(const json& ctrl, const std::vector<size_t>& chosen, const std::vector<Standing>& standings,
                       Merge* merge) {
    std::vector<Place> places(chosen.size());
    const json& configs = listIn(ctrl, "foreignConfigs");
    for (bool first : {true, false})
        for (size_t k = 0; k < chosen.size(); ++k)
            if ((standings[k] != Standing::Left) == first && !merge->place(configs[chosen[k]], &places[k]))
                return VX_STAT_MAX_LDS_REACHED;
    for (size_t k = 0; k < chosen.size(); ++k) merge->add(configs[chosen[k]], places[k], standings[k]);
    return VX_STAT_OK;
}

uint32_t scan(Context& c) {
    uint8_t reply[196] = {};
    uint32_t count = static_cast<uint32_t>(listIn(c.ctrl, "foreignConfigs").size());
    std::memcpy(reply, &count, sizeof(count));
    return c.reply(reply, sizeof(reply));
}

// The preview shows every configuration as an import leaves it: those it takes imported, with the
// references it gives them, and those it refuses still foreign, their drives as they are and their
// LDs offline.
uint32_t readForeign(Context& c, bool afterImport) {
    std::vector<size_t> chosen;
    if (!selected(c.ctrl, c.mboxByte(0), &chosen)) return VX_STAT_INVALID_ARGUMENTS;
    std::vector<Standing> standings(chosen.size(), Standing::Recorded);
    if (afterImport) {
        const std::vector<size_t> taken = importChoice(c.ctrl, chosen).taken;
        for (size_t k = 0; k < chosen.size(); ++k)
            standings[k] =
                std::find(taken.begin(), taken.end(), chosen[k]) != taken.end() ? Standing::Imported : Standing::Left;
    }
    Merge merge(c.ctrl, afterImport);
    const uint32_t status = mergeSelected(c.ctrl, chosen, standings, &merge);
    if (status != VX_STAT_OK) return status;
    const std::vector<uint8_t> record = merge.record();
    return c.reply(record.data(), record.size());
}

uint32_t display(Context& c) { return readForeign(c, false); }
uint32_t preview(Context& c) { return readForeign(c, true); }

// Removes the chosen configurations, last first so that the indexes stay valid.
void dropSelected(json& ctrl, std::vector<size_t> chosen) {
    for (size_t k = chosen.size(); k-- > 0;) ctrl["foreignConfigs"].erase(chosen[k]);
}

// A configuration whose drives could not join its arrays is not taken and stays foreign; the others
// are imported as they would be alone, and the import answers success. Each configuration taken is
// logged, and each left foreign beside them with its drive and why; an import that takes none
// answers the first refusal's status and changes nothing.
uint32_t importForeign(Context& c) {
    std::vector<size_t> chosen;
    if (!selected(c.ctrl, c.mboxByte(0), &chosen)) return VX_STAT_INVALID_ARGUMENTS;
    if (chosen.empty()) return kStatObjectMissing;
    for (size_t i : chosen)
        for (uint32_t id : drivesOf(c.ctrl["foreignConfigs"][i]))
            if (isLockedDrive(c.ctrl, id)) return kStatSecurityNotValid;
    const ImportChoice choice = importChoice(c.ctrl, chosen);
    if (choice.taken.empty()) return choice.status;
    Merge merge(c.ctrl, true);
    const uint32_t status =
        mergeSelected(c.ctrl, choice.taken, std::vector<Standing>(choice.taken.size(), Standing::Imported), &merge);
    if (status != VX_STAT_OK) return status;
    const json merged = merge.take();
    for (const char* list : {"arrays", "logicalDrives", "spares"}) {
        if (!c.ctrl.contains(list)) c.ctrl[list] = json::array();
        for (const json& item : merged[list]) {
            json entry = item;
            if (std::strcmp(list, "logicalDrives") == 0 && num(entry, "seqNum") == 0) entry["seqNum"] = 1;
            // An LD keeps the identity it was made with; one that brings none is made now.
            if (std::strcmp(list, "logicalDrives") == 0 && !entry.contains("naaId") && !entry.contains("createdAt"))
                entry["createdAt"] = eventTimeStamp(c.ctrl);
            c.ctrl[list].push_back(entry);
        }
    }
    for (const json& a : merged["arrays"])
        for (const json& e : listIn(a, "drives")) {
            json* d = isMissing(e) ? nullptr : findDrive(c.ctrl, static_cast<uint32_t>(num(e, "deviceId")));
            if (d != nullptr) (*d)["state"] = "online";
        }
    for (const json& s : merged["spares"]) {
        json* d = findDrive(c.ctrl, static_cast<uint32_t>(num(s, "deviceId")));
        if (d != nullptr) (*d)["state"] = "hotSpare";
    }
    dropSelected(c.ctrl, choice.taken);
    for (size_t n = 0; n < choice.taken.size(); ++n) logControllerEvent(c.ctrl, kEvtForeignImported);
    for (const Refusal& left : choice.refused) {
        const json* d = findDrive(c.ctrl, left.deviceId);
        logTextEvent(c.ctrl, kEvtForeignPartlyImported,
                     " " + (d != nullptr ? driveName(*d) + " " : std::string("PD ")) + left.reason);
    }
    c.changed();
    return VX_STAT_OK;
}

uint32_t clearForeign(Context& c) {
    std::vector<size_t> chosen;
    if (!selected(c.ctrl, c.mboxByte(0), &chosen)) return VX_STAT_INVALID_ARGUMENTS;
    if (chosen.empty()) return kStatObjectMissing;
    dropSelected(c.ctrl, chosen);
    logControllerEvent(c.ctrl, kEvtForeignCleared);
    c.changed();
    return VX_STAT_OK;
}

const HandlerRow rows[] = {
    {VX_DCMD_CFG_FOREIGN_SCAN, scan, kReadsOnly},       {VX_DCMD_CFG_FOREIGN_DISPLAY, display, kReadsOnly},
    {VX_DCMD_CFG_FOREIGN_PREVIEW, preview, kReadsOnly}, {VX_DCMD_CFG_FOREIGN_IMPORT, importForeign},
    {VX_DCMD_CFG_FOREIGN_CLEAR, clearForeign},
};

}  // namespace

std::vector<uint32_t> foreignDriveIds(const json& ctrl) {
    std::vector<uint32_t> ids;
    for (const json& config : listIn(ctrl, "foreignConfigs")) {
        const std::vector<uint32_t> more = drivesOf(config);
        ids.insert(ids.end(), more.begin(), more.end());
    }
    return ids;
}

bool isForeignDrive(const json& ctrl, uint32_t deviceId) {
    if (const CtrlIndex* x = indexOf(ctrl)) return x->foreignDrives.count(deviceId) != 0;
    for (const json& config : listIn(ctrl, "foreignConfigs"))
        for (uint32_t id : drivesOf(config))
            if (id == deviceId) return true;
    return false;
}

bool unlockForeignDrives(json& ctrl, const char* key, size_t room) {
    bool any = false;
    if (!ctrl.contains("foreignConfigs")) return false;
    for (const json& config : listIn(ctrl, "foreignConfigs")) {
        const json& lock = memberOf(config, "lockKey");
        std::string salt = text(lock, "salt"), expected = text(lock, "keyVerifier");
        if (expected.empty() || !sameVerifier(lockKeyVerifier(salt, key, room), expected)) continue;
        any = true;
        for (uint32_t id : drivesOf(config)) {
            json* d = findDrive(ctrl, id);
            if (d != nullptr)
                (*d)["securityFlags"] =
                    num(*d, "securityFlags") & ~static_cast<uint64_t>(kDriveLocked | kDriveLockedByForeignKey);
        }
    }
    return any;
}

void forgetForeignDrive(json& ctrl, uint32_t deviceId) {
    if (!ctrl.contains("foreignConfigs") || !ctrl["foreignConfigs"].is_array()) return;
    json& configs = ctrl["foreignConfigs"];
    for (size_t i = 0; i < configs.size();) {
        json& config = configs[i];
        if (config.contains("arrays") && config["arrays"].is_array())
            for (json& a : config["arrays"])
                if (a.contains("drives") && a["drives"].is_array())
                    for (json& e : a["drives"])
                        if (!isMissing(e) && num(e, "deviceId", 0xFFFF) == deviceId) e = {{"missing", true}};
        if (config.contains("spares") && config["spares"].is_array()) {
            json& spares = config["spares"];
            for (size_t k = 0; k < spares.size();)
                if (num(spares[k], "deviceId", 0xFFFF) == deviceId)
                    spares.erase(k);
                else
                    ++k;
        }
        if (drivesOf(config).empty())
            configs.erase(i);
        else
            ++i;
    }
}

const HandlerFamily foreignHandlers = {"foreign", rows, sizeof(rows) / sizeof(rows[0])};

}  // namespace simfw
