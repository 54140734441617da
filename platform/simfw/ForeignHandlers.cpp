// Foreign configurations held on the drives: scan, display, preview of an import, import and
// clear. A configuration locked by a foreign key can be seen but not imported until its drives
// are unlocked (through the escrow key).
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "firmware/ConfigData.h"
#include "firmware/DcmdOpcodes.h"
#include "firmware/FwStatus.h"
#include "platform/simfw/Clock.h"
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

// The chosen configurations merged into one, array references made unique (and, for the
// preview or an import, clear of the controller's own), LD target ids likewise. The drives'
// states are those the configuration gives them: as recorded, or online once imported.
class Merge {
public:
    Merge(const json& ctrl, bool afterImport) : afterImport(afterImport) {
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

    // False when no target id is left for an LD.
    bool add(const json& config) {
        std::map<uint32_t, uint32_t> newRef;
        for (const json& a : listIn(config, "arrays")) {
            uint32_t ref = static_cast<uint32_t>(num(a, "ref"));
            uint32_t to = ref;
            while (refs.count(to) != 0 && to < kMaxArrayRefs) ++to;
            refs.insert(to);
            newRef[ref] = to;
            json copy = a;
            copy["ref"] = to;
            view["arrays"].push_back(std::move(copy));
            for (const json& e : listIn(a, "drives"))
                if (!isMissing(e))
                    setState(static_cast<uint32_t>(num(e, "deviceId")), afterImport ? "online" : text(e, "state"));
        }
        for (const json& ld : listIn(config, "logicalDrives")) {
            uint32_t target = static_cast<uint32_t>(num(ld, "targetId"));
            if (targets.count(target) != 0 || target >= maxLds) {
                target = 0;
                while (target < maxLds && targets.count(target) != 0) ++target;
                if (target >= maxLds) return false;
            }
            targets.insert(target);
            json copy = ld;
            copy["targetId"] = target;
            for (json& span : copy["spans"]) span["array"] = newRef[static_cast<uint32_t>(num(span, "array"))];
            view["logicalDrives"].push_back(std::move(copy));
        }
        for (const json& s : listIn(config, "spares")) {
            json copy = s;
            if (copy.contains("dedicatedTo"))
                for (json& ref : copy["dedicatedTo"]) {
                    uint64_t n = 0;
                    simhost::readNumber(ref, &n);
                    ref = newRef[static_cast<uint32_t>(n)];
                }
            view["spares"].push_back(std::move(copy));
            setState(static_cast<uint32_t>(num(s, "deviceId")), "hotSpare");
        }
        return true;
    }

    // The merged view, handed over: the merge is spent.
    json take() { return std::move(view); }

private:
    void setState(uint32_t deviceId, const std::string& state) {
        json* d = findDrive(view, deviceId);
        uint16_t code;
        if (d != nullptr) (*d)["state"] = driveStateCode(state, &code) ? state : std::string("online");
    }

    bool afterImport;
    uint32_t maxLds = 0;
    std::set<uint32_t> refs, targets;
    json view;
};

uint32_t mergeSelected(const json& ctrl, uint8_t index, bool afterImport, json* out) {
    std::vector<size_t> chosen;
    if (!selected(ctrl, index, &chosen)) return VX_STAT_INVALID_ARGUMENTS;
    Merge merge(ctrl, afterImport);
    for (size_t i : chosen)
        if (!merge.add(ctrl["foreignConfigs"][i])) return VX_STAT_MAX_LDS_REACHED;
    *out = merge.take();
    return VX_STAT_OK;
}

uint32_t scan(Context& c) {
    uint8_t reply[196] = {};
    uint32_t count = static_cast<uint32_t>(listIn(c.ctrl, "foreignConfigs").size());
    std::memcpy(reply, &count, sizeof(count));
    return c.reply(reply, sizeof(reply));
}

uint32_t readForeign(Context& c, bool afterImport) {
    json merged;
    uint32_t status = mergeSelected(c.ctrl, c.mboxByte(0), afterImport, &merged);
    if (status != VX_STAT_OK) return status;
    std::vector<uint8_t> record = buildConfig(merged);
    return c.reply(record.data(), record.size());
}

uint32_t display(Context& c) { return readForeign(c, false); }
uint32_t preview(Context& c) { return readForeign(c, true); }

// Removes the chosen configurations, last first so that the indexes stay valid.
void dropSelected(json& ctrl, std::vector<size_t> chosen) {
    for (size_t k = chosen.size(); k-- > 0;) ctrl["foreignConfigs"].erase(chosen[k]);
}

uint32_t importForeign(Context& c) {
    std::vector<size_t> chosen;
    if (!selected(c.ctrl, c.mboxByte(0), &chosen)) return VX_STAT_INVALID_ARGUMENTS;
    if (chosen.empty()) return kStatObjectMissing;
    for (size_t i : chosen)
        for (uint32_t id : drivesOf(c.ctrl["foreignConfigs"][i]))
            if (isLockedDrive(c.ctrl, id)) return kStatSecurityNotValid;
    json merged;
    uint32_t status = mergeSelected(c.ctrl, c.mboxByte(0), true, &merged);
    if (status != VX_STAT_OK) return status;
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
    dropSelected(c.ctrl, chosen);
    logControllerEvent(c.ctrl, kEvtForeignImported);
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
