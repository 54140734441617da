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

namespace {

// Where the simulated clock stood after the last run (SimHost::startClock).
const char* const kClockPosition = "simClockPosition";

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

SimHost::SimHost()
    : file(simcore::StateFileRules{"simulated host", "QUARRIX_SIM_LOCK_WAIT", defaultHost,
                                   [] {
                                       return json{{"controllers", json::array()}};
                                   },
                                   validate, "QUARRIX_SIM_LOCK_NOTICE",
                                   simcore::DeferredMember{"controllers", "events", validateEvents}}) {}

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

namespace {

// The controller's "events" read from its text where the parse kept it so; null when it has none.
json* readEvents(json& controller) {
    json* events = const_cast<json*>(simcore::findMember(controller, "events"));
    if (events != nullptr && events->is_binary() && openHost != nullptr) openHost->readEvents(*events);
    return events;
}

}  // namespace

const json& eventLog(json& controller) {
    static const json none = json::array();
    const json* events = readEvents(controller);
    return events != nullptr && events->is_array() ? *events : none;
}

json& eventLogToAppend(json& controller) {
    json* events = readEvents(controller);
    if (events == nullptr || !events->is_array()) {
        controller["events"] = json::array();
        events = &controller["events"];
    }
    return *events;
}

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
