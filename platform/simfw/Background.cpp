// The simulated controller's operations over time: their timing and one pass per run that brings
// them to the host clock.
#include "platform/simfw/Background.h"

#include <algorithm>
#include <string>
#include <vector>

#include "firmware/CtrlInfo.h"
#include "firmware/PdInfo.h"
#include "platform/simfw/DriveOps.h"
#include "platform/simfw/EventLog.h"
#include "platform/simfw/HotSpares.h"
#include "platform/simfw/Index.h"
#include "platform/simfw/Model.h"

namespace simfw {

namespace {

const uint64_t kComplete = 65535;

// Patrol read ends when none of its drives reads any more: the pass counts as one iteration.
bool finishPatrolRead(json& ctrl) {
    if (!ctrl.contains("patrolReadStatus") || num(ctrl["patrolReadStatus"], "state") != 2) return false;
    for (const json& d : ctrl["drives"])
        if (d.contains("ops") && d["ops"].is_object() && d["ops"].contains("patrolRead") &&
            d["ops"]["patrolRead"].contains("timing"))
            return false;
    json& s = ctrl["patrolReadStatus"];
    if (!s.contains("passDrives")) return false;
    s["state"] = 0;
    s["iterations"] = num(s, "iterations") + 1;
    s.erase("passDrives");
    logControllerEvent(ctrl, kEvtPatrolReadDone, 0, "Patrol read complete");
    return true;
}

bool advanceDrives(json& ctrl, uint64_t now, bool pointInTime) {
    if (!ctrl.contains("drives") || !ctrl["drives"].is_array()) return false;
    bool changed = false;
    // Completions change the drive list's members, so they follow the pass over it by device id.
    std::vector<std::pair<uint32_t, std::string>> ended;
    for (json& d : ctrl["drives"]) {
        if (!d.contains("ops") && driveFwState(d) != kPdRebuild) continue;
        const json before = d.contains("ops") ? d["ops"] : json();
        const std::vector<std::string> names = advanceDriveOps(ctrl, d, now, pointInTime);
        if (!d.contains("ops") || d["ops"] != before) changed = true;
        for (const std::string& n : names) ended.emplace_back(static_cast<uint32_t>(num(d, "deviceId")), n);
    }
    for (const auto& e : ended) {
        json* d = findDrive(ctrl, e.first);
        if (d == nullptr) continue;
        if (e.second == "rebuild") {
            finishRebuild(ctrl, *d);
        } else if (e.second == "copyback") {
            finishCopyback(ctrl, *d);
        } else if (e.second == "patrolRead") {
            endDriveOp(*d, "patrolRead");
            json& s = ctrl["patrolReadStatus"];
            s["done"] = num(s, "done") + 1;
        } else {
            endDriveOp(*d, e.second.c_str());
            logDriveEvent(ctrl, *d, kEvtDriveErased, 0,
                          e.second == "clear" ? "initialization complete" : e.second + " complete");
        }
        changed = true;
    }
    if (finishPatrolRead(ctrl)) changed = true;
    return changed;
}

// Whether anything of the controller can move: a patrol-read pass, an LD operation, a drive
// operation or rebuild, a spare that stood in for a member.
bool hasOperations(const json& ctrl) {
    if (memberOf(ctrl, "patrolReadStatus").contains("passDrives")) return true;
    if (ctrl.contains("logicalDrives") && ctrl["logicalDrives"].is_array())
        for (const json& ld : ctrl["logicalDrives"])
            if (ld.contains("progress") && (num(ld["progress"], "activeOps") | num(ld["progress"], "pausedOps")) != 0)
                return true;
    if (ctrl.contains("drives") && ctrl["drives"].is_array())
        for (const json& d : ctrl["drives"])
            if (d.contains("ops") || d.contains("revertTo") || driveFwState(d) == kPdRebuild) return true;
    return false;
}

}  // namespace

std::vector<simcore::MemberName> operationMembers() {
    // What hasOperations looks at.
    return {{"passDrives", false}, {"activeOps", false}, {"pausedOps", false},
            {"ops", false},        {"revertTo", false},  {"rebuild", false}};
}

uint64_t operationSeconds(const json& ctrl, const char* kind) {
    const uint64_t seconds = num(memberOf(profileOf(ctrl), "operationSeconds"), kind, kDefaultOperationSeconds);
    return seconds != 0 ? seconds : 1;
}

json startTiming(const json& ctrl, const char* kind, uint64_t from, uint64_t secondsFrom) {
    return json{{"startedAt", simhost::sessionNow()},
                {"from", from},
                {"secondsFrom", secondsFrom},
                {"duration", operationSeconds(ctrl, kind)}};
}

TimedProgress timedProgress(const json& timing, uint64_t now, bool pointInTime, bool wholePercents) {
    TimedProgress t;
    const uint64_t from = std::min<uint64_t>(num(timing, "from"), kComplete);
    const uint64_t secondsFrom = std::min<uint64_t>(num(timing, "secondsFrom"), 0xFFFF);
    const uint64_t duration = std::max<uint64_t>(num(timing, "duration", kDefaultOperationSeconds), 1);
    const uint64_t started = num(timing, "startedAt", now);
    const uint64_t elapsed = timing.contains("startedAt") && now > started ? now - started : 0;
    uint64_t progress;
    if (wholePercents) {
        const uint64_t percent =
            std::min<uint64_t>((from * 100 + kComplete / 2) / kComplete + elapsed * 100 / duration, 100);
        progress = percent * kComplete / 100;
        t.done = percent >= 100;
    } else {
        // Rounded up, so that a quarter of the time is a quarter of the work.
        const uint64_t gained = elapsed >= duration ? kComplete : (elapsed * kComplete + duration - 1) / duration;
        progress = std::min<uint64_t>(from + gained, kComplete);
        t.done = progress >= kComplete;
    }
    t.progress = static_cast<uint16_t>(progress);
    if (elapsed == 0)
        t.seconds = static_cast<uint16_t>(secondsFrom);
    else if (pointInTime)
        t.seconds = static_cast<uint16_t>(
            progress * 100 / kComplete >= 1 ? std::min<uint64_t>((duration + 50) / 100, 0xFFFF) : 0);
    else
        t.seconds = static_cast<uint16_t>(std::min<uint64_t>(secondsFrom + elapsed, 0xFFFF));
    return t;
}

void pauseTiming(json& timing, uint16_t progress, uint16_t seconds) {
    timing["from"] = progress;
    timing["secondsFrom"] = seconds;
    timing.erase("startedAt");
}

void resumeTiming(json& timing) { timing["startedAt"] = simhost::sessionNow(); }

bool pointInTimeProgress(const json& ctrl) {
    return ctrlInfoBit(buildCtrlInfo(ctrl), kCtrlInfo_supportPointInTimeProgress);
}

void advanceHost(simhost::SimHost& host) {
    dropIndexes();
    json& doc = host.state();
    if (!doc.contains("controllers") || !doc["controllers"].is_array()) return;
    const uint64_t now = host.now();
    for (json& ctrl : doc["controllers"]) {
        if (!hasOperations(ctrl)) continue;
        const bool pointInTime = pointInTimeProgress(ctrl);
        bool changed = advanceLdOperations(ctrl, now, pointInTime);
        if (advanceDrives(ctrl, now, pointInTime)) changed = true;
        if (followCopybacks(ctrl)) changed = true;
        if (changed) host.markChanged();
    }
}

}  // namespace simfw
