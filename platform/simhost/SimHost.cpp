// The simulated host: its default path, the validation of its state, its fault rules and trace.
#include "platform/simhost/SimHost.h"

#include "firmware/PdInfo.h"
#include "firmware/QxLibCmd.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace simhost {

using simcore::isUnsigned;

namespace {

// Where the simulated clock stood after the last run (SimHost::startClock).
const char* const kClockPosition = "simClockPosition";

std::string checkNumberMember(const json& object, const char* member, const std::string& where) {
    if (!object.contains(member)) return std::string();
    uint64_t n;
    if (!readNumber(object[member], &n)) return where + ": \"" + member + "\" is not a number";
    return std::string();
}

}  // namespace

const DriveStateName driveStateNames[] = {
    {"unconfiguredGood", kPdUnconfiguredGood},
    {"unconfiguredBad", kPdUnconfiguredBad},
    {"hotSpare", kPdHotSpare},
    {"offline", kPdOffline},
    {"failed", kPdFailed},
    {"rebuild", kPdRebuild},
    {"online", kPdOnline},
    {"copyback", kPdCopyback},
    {"jbod", kPdSystem},
};
const uint32_t driveStateNameCount = sizeof(driveStateNames) / sizeof(driveStateNames[0]);

bool driveStateCode(const std::string& name, uint16_t* code) {
    // The names with their lengths, measured once.
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> v;
        for (const DriveStateName& s : driveStateNames) v.emplace_back(s.name);
        return v;
    }();
    const std::string_view wanted(name);
    for (uint32_t i = 0; i < driveStateNameCount; ++i)
        if (names[i].size() == wanted.size() && names[i][0] == wanted[0] && names[i] == wanted) {
            *code = driveStateNames[i].code;
            return true;
        }
    return false;
}

const char* driveStateName(uint16_t code) {
    for (const DriveStateName& s : driveStateNames)
        if (s.code == code) return s.name;
    return "unconfiguredGood";
}

namespace {

// A number member no wider than `max`; absent members pass.
std::string checkRange(const json& object, const char* member, uint64_t max, const std::string& where,
                       const char* what = "") {
    const json* found = simcore::findMember(object, member);
    uint64_t n;
    if (found == nullptr || (readNumber(*found, &n) && n <= max)) return std::string();
    return where + what + ": \"" + member + "\" is not a number from 0 to " + std::to_string(max);
}

const json& listIn(const json& object, const char* member) {
    static const json empty = json::array();
    const json* found = simcore::findMember(object, member);
    return found != nullptr ? *found : empty;
}

// The configuration of one controller: drives, arrays, logical drives and spares that name
// each other consistently.
std::string validateConfiguration(const json& c, const std::string& where) {
    std::set<uint64_t> drives, members, arrays, targets, spares;
    for (const json& d : listIn(c, "drives")) {
        const json* deviceId = simcore::findMember(d, "deviceId");
        if (deviceId == nullptr) return where + ": a drive without a \"deviceId\"";
        std::string fault = checkRange(d, "deviceId", 0xFFFE, where, " drive");
        for (const char* member : {"seqNum", "enclosure"})
            if (fault.empty()) fault = checkRange(d, member, 0xFFFF, where, " drive");
        if (fault.empty()) fault = checkRange(d, "slot", 0xFF, where, " drive");
        if (!fault.empty()) return fault;
        uint64_t id = 0;
        readNumber(*deviceId, &id);
        if (!drives.insert(id).second) return where + ": drive " + std::to_string(id) + " is listed twice";
        uint16_t code;
        const json* state = simcore::findMember(d, "state");
        if (state != nullptr && (!state->is_string() || !driveStateCode(state->get_ref<const std::string&>(), &code)))
            return where + ": drive " + std::to_string(id) + " has an unknown \"state\"";
    }
    for (const json& a : listIn(c, "arrays")) {
        if (!a.is_object() || !a.contains("ref") || !a.contains("drives") || !a["drives"].is_array())
            return where + ": an array without \"ref\" and \"drives\"";
        std::string fault = checkRange(a, "ref", 0xFFFF, where, " array");
        if (!fault.empty()) return fault;
        uint64_t ref = 0;
        readNumber(a["ref"], &ref);
        if (!arrays.insert(ref).second) return where + ": array " + std::to_string(ref) + " is listed twice";
        if (a["drives"].empty() || a["drives"].size() > 32)
            return where + ": array " + std::to_string(ref) + " has no drives or more than 32";
        for (const json& e : a["drives"]) {
            if (e.is_object() && e.contains("missing") && e["missing"] == true) continue;
            uint64_t id;
            if (!e.is_object() || !e.contains("deviceId") || !readNumber(e["deviceId"], &id) || drives.count(id) == 0)
                return where + ": array " + std::to_string(ref) + " names a drive that is not listed";
            if (!members.insert(id).second) return where + ": drive " + std::to_string(id) + " is in two arrays";
        }
    }
    for (const json& ld : listIn(c, "logicalDrives")) {
        if (!ld.is_object() || !ld.contains("targetId") || !ld.contains("spans") || !ld["spans"].is_array())
            return where + ": a logical drive without \"targetId\" and \"spans\"";
        std::string fault = checkRange(ld, "targetId", 0xFF, where, " logical drive");
        if (fault.empty()) fault = checkRange(ld, "seqNum", 0xFFFF, where, " logical drive");
        if (!fault.empty()) return fault;
        uint64_t target = 0;
        readNumber(ld["targetId"], &target);
        if (!targets.insert(target).second) return where + ": target id " + std::to_string(target) + " is used twice";
        if (ld["spans"].empty() || ld["spans"].size() > 8)
            return where + ": logical drive " + std::to_string(target) + " has no spans or more than 8";
        uint8_t naa[16];
        const json* naaId = simcore::findMember(ld, "naaId");
        if (naaId != nullptr && (!naaId->is_string() || !fromHex(naaId->get<std::string>(), naa, sizeof(naa))))
            return where + ": logical drive " + std::to_string(target) + " has an \"naaId\" of other than 16 bytes";
        for (const json& span : ld["spans"]) {
            uint64_t ref;
            if (!span.is_object() || !span.contains("array") || !readNumber(span["array"], &ref) ||
                arrays.count(ref) == 0)
                return where + ": logical drive " + std::to_string(target) + " lies on an array that is not listed";
        }
    }
    for (const json& s : listIn(c, "spares")) {
        uint64_t id;
        if (!s.is_object() || !s.contains("deviceId") || !readNumber(s["deviceId"], &id) || drives.count(id) == 0)
            return where + ": a spare names a drive that is not listed";
        if (members.count(id) != 0 || !spares.insert(id).second)
            return where + ": drive " + std::to_string(id) + " is a spare and configured otherwise";
        const json& to = listIn(s, "dedicatedTo");
        if (!to.is_array() || to.size() > 16)
            return where + ": spare " + std::to_string(id) + " serves too many arrays";
        for (const json& ref : to) {
            uint64_t n;
            if (!readNumber(ref, &n) || arrays.count(n) == 0)
                return where + ": spare " + std::to_string(id) + " serves an array that is not listed";
        }
    }
    return std::string();
}

// Foreign configurations: each names the controller's drives consistently, and none of those
// drives is configured by the controller itself.
std::string validateForeignConfigurations(const json& c, const std::string& where) {
    if (!c.contains("foreignConfigs")) return std::string();
    if (!c["foreignConfigs"].is_array()) return where + ": \"foreignConfigs\" is not an array";
    std::set<uint64_t> own;
    for (const char* list : {"arrays", "spares"})
        for (const json& item : listIn(c, list)) {
            uint64_t id;
            if (item.contains("deviceId") && readNumber(item["deviceId"], &id)) own.insert(id);
            for (const json& e : listIn(item, "drives"))
                if (e.is_object() && e.contains("deviceId") && readNumber(e["deviceId"], &id)) own.insert(id);
        }
    size_t n = 0;
    for (const json& f : c["foreignConfigs"]) {
        std::string at = where + " foreign configuration " + std::to_string(n++);
        if (!f.is_object()) return at + " is not an object";
        json view = {{"drives", listIn(c, "drives")}};
        for (const char* list : {"arrays", "logicalDrives", "spares"}) {
            if (f.contains(list) && !f[list].is_array()) return at + ": \"" + list + "\" is not an array";
            view[list] = listIn(f, list);
        }
        std::string fault = validateConfiguration(view, at);
        if (!fault.empty()) return fault;
        for (const char* list : {"arrays", "spares"})
            for (const json& item : listIn(f, list)) {
                uint64_t id;
                if (item.contains("deviceId") && readNumber(item["deviceId"], &id) && own.count(id) != 0)
                    return at + ": drive " + std::to_string(id) + " is configured by the controller";
                for (const json& e : listIn(item, "drives"))
                    if (e.contains("deviceId") && readNumber(e["deviceId"], &id) && own.count(id) != 0)
                        return at + ": drive " + std::to_string(id) + " is configured by the controller";
            }
    }
    return std::string();
}

// Members the firmware reads as one type, which a member of another type would stop.
// A plain array: a write-back at the process's end still reads it.
const simcore::TypedMember typedMembers[] = {
    {"alarm", "present", simcore::MemberType::Boolean},
    {"profile", "laneSpeedReboot", simcore::MemberType::Boolean},
    {"profile", "spdmResetAfterChange", simcore::MemberType::Boolean},
    {"profile", "autoParamsAfterReboot", simcore::MemberType::Boolean},
    {"profile", "oobAfterReboot", simcore::MemberType::Boolean},
    {"profile.lanes[]", "disabled", simcore::MemberType::Boolean},
    {"profile.diagResults[]", nullptr, simcore::MemberType::Object},
    {"profile.diagResults[]", "failed", simcore::MemberType::Boolean},
    {"profile.linkConfig.configs[].widths[]", nullptr, simcore::MemberType::Number},
    {"spdmSlots.*", "sealed", simcore::MemberType::Boolean},
    {"spdmSlots.*", "csrPending", simcore::MemberType::Boolean},
    {"", "security", simcore::MemberType::Object},
    {"security", "ekm", simcore::MemberType::Boolean},
    {"spares[]", "revertible", simcore::MemberType::Boolean},
    {"spares[]", "enclosureAffinity", simcore::MemberType::Boolean},
    {"spares[]", "coercedBlocks", simcore::MemberType::Number},
    {"arrays[].drives[]", "coercedBlocks", simcore::MemberType::Number},
    {"foreignConfigs[].spares[]", "revertible", simcore::MemberType::Boolean},
    {"foreignConfigs[].spares[]", "enclosureAffinity", simcore::MemberType::Boolean},
    {"drives[]", "revertTo", simcore::MemberType::Object},
    {"drives[].revertTo", "replaced", simcore::MemberType::Boolean},
    {"drives[].revertTo", "spare", simcore::MemberType::Object},
    {"drives[].revertTo.spare", "revertible", simcore::MemberType::Boolean},
    {"drives[].revertTo.spare", "enclosureAffinity", simcore::MemberType::Boolean},
    {"drives[].revertTo.spare", "coercedBlocks", simcore::MemberType::Number},
    {"logicalDrives[]", "recon", simcore::MemberType::Object},
    {"logicalDrives[].recon.drives[]", nullptr, simcore::MemberType::Number},
    {"snapdumps[].time[]", nullptr, simcore::MemberType::Number},
    {"battery.gasGauge.*", nullptr, simcore::MemberType::Number},
};

}  // namespace

std::string validateController(const json& c, const std::string& where) {
    if (!c.is_object()) return where + " is not an object";
    // Library controller ids are 32-bit.
    if (!c.contains("id") || !isUnsigned(c["id"]) || c["id"].get<uint64_t>() > 0xFFFFFFFFu)
        return where + ": \"id\" is not an unsigned 32-bit number";
    std::string fault = checkRange(c, "oemId", 0xFF, where);
    if (!fault.empty()) return fault;
    if (c.contains("pci")) {
        if (!c["pci"].is_object()) return where + ": \"pci\" is not an object";
        for (const char* member :
             {"vendorId", "deviceId", "subVendorId", "subDeviceId", "bus", "device", "function", "domain"}) {
            fault = checkNumberMember(c["pci"], member, where + " pci");
            if (!fault.empty()) return fault;
        }
    }
    if (c.contains("driver")) {
        const json& d = c["driver"];
        if (!d.is_object()) return where + ": \"driver\" is not an object";
        for (const char* member : {"name", "version"})
            if (d.contains(member) && !d[member].is_string())
                return where + ": driver \"" + member + "\" is not a text";
    }
    if (c.contains("profile")) {
        const json& p = c["profile"];
        if (!p.is_object()) return where + ": \"profile\" is not an object";
        uint64_t layout;
        if (p.contains("arrayLayout") && (!readNumber(p["arrayLayout"], &layout) || (layout != 288 && layout != 544)))
            return where + ": \"arrayLayout\" is neither 288 nor 544";
        for (const char* member : {"forwardCompatibility", "backwardCompatibility"}) {
            fault = checkRange(p, member, 0xFFFF, where + " profile");
            if (!fault.empty()) return fault;
        }
    }
    for (const char* list : {"enclosures", "drives", "arrays", "logicalDrives", "spares", "events"}) {
        if (c.contains(list) && !c[list].is_array()) return where + ": \"" + list + "\" is not an array";
    }
    fault = simcore::checkMemberTypes(c, typedMembers, sizeof(typedMembers) / sizeof(typedMembers[0]), where);
    if (!fault.empty()) return fault;
    fault = validateConfiguration(c, where);
    if (!fault.empty()) return fault;
    return validateForeignConfigurations(c, where);
}

std::string validate(const json& state) {
    if (!state.is_object()) return "the document is not an object";
    if (!state.contains("controllers") || !state["controllers"].is_array()) return "\"controllers\" is not an array";
    const json& controllers = state["controllers"];
    if (controllers.size() > kMaxControllers) return "more than " + std::to_string(kMaxControllers) + " controllers";
    std::set<uint64_t> ids;
    for (size_t i = 0; i < controllers.size(); ++i) {
        const json& c = controllers[i];
        std::string where = "controller " + std::to_string(i);
        std::string fault = validateController(c, where);
        if (!fault.empty()) return fault;
        if (!ids.insert(c["id"].get<uint64_t>()).second) return where + ": id " + c["id"].dump() + " is used twice";
    }
    if (state.contains("simClock")) {
        const json& clock = state["simClock"];
        if (!clock.is_object()) return "\"simClock\" is not an object";
        for (const char* member : {"scale", "step", "nowMs", "realMs"}) {
            std::string fault = checkNumberMember(clock, member, "simClock");
            if (!fault.empty()) return fault;
        }
        // A scale or step this large would overflow the clock within one run.
        std::string fault = checkRange(clock, "scale", 1000000, "simClock");
        if (fault.empty()) fault = checkRange(clock, "step", 0xFFFFFFFFu, "simClock");
        if (!fault.empty()) return fault;
    }
    if (state.contains(kClockPosition)) {
        const json& kept = state[kClockPosition];
        if (!kept.is_object()) return std::string("\"") + kClockPosition + "\" is not an object";
        for (const char* member : {"nowMs", "realMs", "scale"}) {
            std::string fault = checkNumberMember(kept, member, kClockPosition);
            if (!fault.empty()) return fault;
        }
        std::string fault = checkRange(kept, "scale", 1000000, kClockPosition);
        if (!fault.empty()) return fault;
    }
    if (state.contains("faults")) {
        if (!state["faults"].is_array()) return "\"faults\" is not an array";
        const json& faults = state["faults"];
        for (size_t i = 0; i < faults.size(); ++i) {
            const json& f = faults[i];
            std::string where = "fault " + std::to_string(i);
            if (!f.is_object()) return where + " is not an object";
            for (const char* member : {"type", "cmd", "ctrl", "opcode", "scsiOpcode", "count", "status", "overLength",
                                       "shortReply", "listCount", "drive"}) {
                std::string fault = checkNumberMember(f, member, where);
                if (!fault.empty()) return fault;
            }
            if (f.contains("driveState") &&
                (!f["driveState"].is_string() || !f.contains("drive") ||
                 (f["driveState"] != "failed" && f["driveState"] != "offline" && f["driveState"] != "missing")))
                return where + ": \"driveState\" is not failed, offline or missing with a \"drive\"";
        }
    }
    return std::string();
}

SimHost::SimHost()
    : file(simcore::StateFileRules{"simulated host", "QUARRIX_SIM_LOCK_WAIT", defaultHost,
                                   [] {
                                       return json{{"controllers", json::array()}};
                                   },
                                   validate, "QUARRIX_SIM_LOCK_NOTICE"}) {}

SimHost::~SimHost() { close(); }

namespace {

SimHost* openHost = nullptr;

uint64_t realMilliseconds() {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
}

uint64_t member(const json& object, const char* name, uint64_t otherwise) {
    uint64_t n;
    if (!object.contains(name) || !readNumber(object[name], &n)) return otherwise;
    return n;
}

}  // namespace

namespace {
const uint64_t* actingAt = nullptr;
}  // namespace

uint64_t sessionNow() {
    if (actingAt != nullptr) return *actingAt;
    return openHost != nullptr ? openHost->now() : realMilliseconds() / 1000;
}

ActingAt::ActingAt(uint64_t at) : outer(actingAt), moment(at) { actingAt = &moment; }

ActingAt::~ActingAt() { actingAt = outer; }

bool SimHost::open(const std::string& path) {
    loaded = true;
    if (!file.open(path)) return false;
    openedAtMs = realMilliseconds();
    loaded = false;
    openHost = this;
    if (!file.isPending()) load();
    return true;
}

void SimHost::load() {
    if (loaded) return;
    loaded = true;
    startClock();
}

void SimHost::close() {
    if (openHost == this) openHost = nullptr;
    loaded = true;
    file.close();
}

bool SimHost::mayActAtStart(std::vector<simcore::MemberName> more) const {
    if (loaded) return true;
    more.push_back({"faults", true});
    more.push_back({"simClock", false});
    more.push_back({kClockPosition, false});
    return simcore::mayHoldAny(file.pendingText(), more);
}

// "simClock": {"scale": n} runs n simulated seconds per real second from the time it kept
// ("nowMs", "realMs"); {"step": s} stands still but for s seconds after each progress read that
// found an operation running. Without it the host clock is the real one, read once per run.
// Beside a scale clock "simClockPosition" keeps where it stood after the last run and the pace it
// ran at, so that a simClock written anew (a changed speed without "nowMs") goes on from there,
// and a changed scale starts from the time the old one reached.
void SimHost::startClock() {
    stepPending = false;
    const uint64_t real = openedAtMs;
    json& doc = file.state();
    if (!doc.is_object()) {
        clockNow = real / 1000;
        return;
    }
    if (!doc.contains("simClock") || !doc["simClock"].is_object()) {
        // The real clock took over: a position kept from a simulated one is no longer where it stands.
        if (doc.erase(kClockPosition) != 0) file.markChanged();
        clockNow = real / 1000;
        return;
    }
    json& c = doc["simClock"];
    const json& kept = simcore::memberOf(doc, kClockPosition);
    const uint64_t pace = c.contains("step") ? 0 : member(c, "scale", 1);
    // Where the clock stood at the last run, and at what pace it has run since.
    uint64_t fromMs = real, sinceMs = real, paceSince = pace;
    if (c.contains("nowMs")) {
        fromMs = member(c, "nowMs", real);
        sinceMs = c.contains("step") ? real : member(c, "realMs", real);
        paceSince = member(kept, "scale", pace);
    } else if (kept.is_object()) {
        fromMs = member(kept, "nowMs", real);
        sinceMs = member(kept, "realMs", real);
        paceSince = member(kept, "scale", pace);
    }
    const uint64_t nowMs = fromMs + (real > sinceMs ? (real - sinceMs) * paceSince : 0);
    // Written back only when the run moves it.
    auto keep = [&](json& object, const char* name, uint64_t value) {
        if (object.contains(name) && object[name].is_number_unsigned() && object[name].get<uint64_t>() == value) return;
        object[name] = value;
        file.markChanged();
    };
    keep(c, "nowMs", nowMs);
    if (c.contains("step")) {
        // A step clock keeps its place in "nowMs" alone.
        if (doc.erase(kClockPosition) != 0) file.markChanged();
    } else {
        keep(c, "realMs", real);
        if (!doc[kClockPosition].is_object()) doc[kClockPosition] = json::object();
        keep(doc[kClockPosition], "nowMs", nowMs);
        keep(doc[kClockPosition], "realMs", real);
        keep(doc[kClockPosition], "scale", pace);
    }
    clockNow = nowMs / 1000;
}

bool SimHost::takeClockStep() {
    if (!stepPending) return false;
    stepPending = false;
    json& doc = state();
    if (!doc.is_object() || !doc.contains("simClock") || !doc["simClock"].is_object()) return false;
    json& c = doc["simClock"];
    if (!c.contains("step")) return false;
    const uint64_t nowMs = member(c, "nowMs", clockNow * 1000) + member(c, "step", 0) * 1000;
    c["nowMs"] = nowMs;
    clockNow = nowMs / 1000;
    file.markChanged();
    return true;
}

namespace {
json* controllerIn(json& doc, uint64_t libCtrlId) {
    const json* controllers = simcore::findMember(doc, "controllers");
    if (controllers == nullptr) return nullptr;
    for (const json& c : *controllers) {
        const json* id = simcore::findMember(c, "id");
        uint64_t n;
        if (id != nullptr && readNumber(*id, &n) && n == libCtrlId) return const_cast<json*>(&c);
    }
    return nullptr;
}
}  // namespace

json* SimHost::findController(uint32_t libCtrlId) { return controllerIn(state(), libCtrlId); }

bool SimHost::revertController(json& controller) const {
    uint64_t id;
    json saved;
    if (!readNumber(simcore::memberOf(controller, "id"), &id) || !file.savedState(&saved)) return false;
    json* kept = controllerIn(saved, id);
    if (kept == nullptr) return false;
    controller = std::move(*kept);
    return true;
}

namespace {
json* findIn(json& controller, const char* list, const char* member, uint64_t value) {
    if (!controller.contains(list)) return nullptr;
    for (json& item : controller[list]) {
        uint64_t n;
        if (item.is_object() && item.contains(member) && readNumber(item[member], &n) && n == value) return &item;
    }
    return nullptr;
}
}  // namespace

json* SimHost::findExpander(json& controller, uint64_t sasAddress) {
    return findIn(controller, "enclosures", "sasAddress", sasAddress);
}

Fault SimHost::takeFault(uint8_t type, uint8_t cmd, uint32_t ctrlId, bool hasOpcode, uint32_t opcode, int scsiOpcode) {
    Fault result;
    bool consumed = false;
    json* rule = simcore::takeRule(
        state(),
        [&](const json& r) {
            uint64_t n;
            if (r.contains("type") && (!readNumber(r["type"], &n) || n != type)) return false;
            if (r.contains("cmd") && (!readNumber(r["cmd"], &n) || n != cmd)) return false;
            if (r.contains("ctrl") && (!readNumber(r["ctrl"], &n) || n != ctrlId)) return false;
            if (r.contains("opcode") && (!hasOpcode || !readNumber(r["opcode"], &n) || n != opcode)) return false;
            if (r.contains("scsiOpcode") &&
                (scsiOpcode < 0 || !readNumber(r["scsiOpcode"], &n) || n != static_cast<uint64_t>(scsiOpcode)))
                return false;
            // A drive's change needs a packet that names a controller.
            if (r.contains("driveState") && type == QX_CMDTYPE_SYSTEM) return false;
            return true;
        },
        &consumed);
    if (consumed) file.markChanged();
    if (rule == nullptr) return result;
    result.matched = true;
    uint64_t n;
    if (rule->contains("status") && readNumber((*rule)["status"], &n)) {
        result.hasStatus = true;
        result.status = static_cast<uint32_t>(n);
    }
    if (rule->contains("overLength") && readNumber((*rule)["overLength"], &n)) {
        result.hasOverLength = true;
        result.overLength = static_cast<uint32_t>(n);
    }
    if (rule->contains("shortReply") && readNumber((*rule)["shortReply"], &n)) {
        result.hasShortReply = true;
        result.shortReply = static_cast<uint32_t>(n);
    }
    if (rule->contains("listCount") && readNumber((*rule)["listCount"], &n)) {
        result.hasListCount = true;
        result.listCount = static_cast<uint32_t>(n);
    }
    if (rule->contains("driveState") && (*rule)["driveState"].is_string() && rule->contains("drive") &&
        readNumber((*rule)["drive"], &n)) {
        result.driveState = (*rule)["driveState"].get<std::string>();
        result.drive = static_cast<uint32_t>(n);
    }
    return result;
}

void trace(const std::string& line) { simcore::trace("QUARRIX_SIM_TRACE", line); }

bool tracing() { return simcore::tracing("QUARRIX_SIM_TRACE"); }

}  // namespace simhost
