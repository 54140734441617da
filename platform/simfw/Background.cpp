// The simulated controller's operations over time: their timing and one pass per run that brings
// them to the host clock.
#include "platform/simfw/Background.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "firmware/Battery.h"
#include "firmware/CtrlInfo.h"
#include "firmware/CtrlProps.h"
#include "firmware/PdInfo.h"
#include "platform/simfw/BatteryPack.h"
#include "platform/simfw/Clock.h"
#include "platform/simfw/DriveOps.h"
#include "platform/simfw/EventLog.h"
#include "platform/simfw/HotSpares.h"
#include "platform/simfw/Index.h"
#include "platform/simfw/Model.h"
#include "platform/simfw/PeriodSkip.h"
#include "platform/simfw/Schedules.h"

namespace simfw {

namespace {

const uint64_t kComplete = 65535;

// The properties byte of the rate that paces a kind, or -1.
int rateOffset(const std::string& kind) {
    if (kind == "rebuild") return offsetof(VX_CTLR_PROP, rebuildRate);
    if (kind == "patrolRead") return offsetof(VX_CTLR_PROP, patrolReadRate);
    if (kind == "bgi") return offsetof(VX_CTLR_PROP, bgiRate);
    if (kind == "cc") return offsetof(VX_CTLR_PROP, ccRate);
    if (kind == "recon") return offsetof(VX_CTLR_PROP, reconRate);
    return -1;
}

uint64_t durationAt(uint64_t base, int rateAt, const uint8_t prop[64]) {
    // A rate of 0 (properties never written) is the default.
    if (rateAt < 0 || prop[rateAt] == 0) return base;
    return std::max<uint64_t>(base * kDefaultOperationRate / prop[rateAt], 1);
}

// The seconds one percent takes.
uint16_t paceSeconds(uint64_t duration) {
    return static_cast<uint16_t>(std::min<uint64_t>((duration + 50) / 100, 0xFFFF));
}

// An operation running in time goes on from where it stands, `duration` seconds from 0 to its end;
// with point-in-time progress its seconds are the new pace from now on.
void retime(json& timing, uint64_t duration, uint64_t now, bool pointInTime) {
    if (!timing.is_object() || timing.contains("doneAt")) return;
    if (timing.contains("startedAt")) {
        const TimedProgress at = timedProgress(timing, now, false);
        const uint64_t started = num(timing, "startedAt");
        timing["from"] = at.progress;
        timing["secondsFrom"] = num(timing, "secondsFrom") + (now > started ? now - started : 0);
        timing["startedAt"] = now;
    }
    if (pointInTime) timing["secondsFrom"] = paceSeconds(duration);
    timing["duration"] = duration;
}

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
    logControllerEvent(ctrl, kEvtPatrolReadDone);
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
            logDriveEvent(ctrl, *d,
                          e.second == "clear"      ? kEvtClearDone
                          : e.second == "sanitize" ? kEvtSanitizeDone
                                                   : kEvtDriveEraseDone);
        }
        changed = true;
    }
    if (finishPatrolRead(ctrl)) changed = true;
    return changed;
}

// A battery learn cycle that reached its end: the learn bit goes, the time is kept.
bool finishLearn(json& ctrl, uint64_t now) {
    const json& learn = memberOf(memberOf(ctrl, "battery"), "learn");
    if (!learn.is_object() || !timedProgress(learn, now, false).done) return false;
    json& b = ctrl["battery"];
    b.erase("learn");
    b["status"] = num(b, "status") & ~uint64_t(kBbuLearnCycleActive);
    // Recharged: the pack holds its full charge, one cycle more.
    b["remainingCapacity"] = num(b, "fullChargeCapacity", num(b, "remainingCapacity"));
    b["capacity"]["cycleCount"] = num(memberOf(b, "capacity"), "cycleCount") + 1;
    uint64_t clock = 0;
    if (!controllerClock(ctrl, &clock)) clock = hostSeconds2000();
    b["lastSuccessfulLearnTime"] = clock;
    logControllerEvent(ctrl, kEvtBatteryLearnDone);
    return true;
}

const json& listOf(const json& object, const char* list) {
    static const json empty = json::array();
    const json& l = memberOf(object, list);
    return l.is_array() ? l : empty;
}

// Whether anything of the controller can move: a patrol-read pass, a scheduled check, an LD
// operation, a drive operation or rebuild, a spare that stood in for a member, a learn cycle.
bool hasOperations(const json& ctrl) {
    if (memberOf(ctrl, "patrolReadStatus").contains("passDrives")) return true;
    if (memberOf(ctrl, "ccScheduleStatus").contains("passLds")) return true;
    if (memberOf(ctrl, "battery").contains("learn")) return true;
    for (const json& ld : listOf(ctrl, "logicalDrives"))
        if (const json* progress = simcore::findMember(ld, "progress"))
            if ((num(*progress, "activeOps") | num(*progress, "pausedOps")) != 0) return true;
    for (const json& d : listOf(ctrl, "drives"))
        if (simcore::hasMember(d, "ops") || simcore::hasMember(d, "revertTo") || driveFwState(d) == kPdRebuild)
            return true;
    return false;
}

// The earliest end of an operation running in time, not after `now`.
bool earliestEnd(const json& ctrl, uint64_t now, uint64_t* at) {
    bool any = false;
    auto consider = [&](const json& timing) {
        if (!timing.is_object() || !timing.contains("startedAt") || timing.contains("doneAt")) return;
        const uint64_t end = operationEnd(timing);
        if (end > now || (any && end >= *at)) return;
        *at = end;
        any = true;
    };
    for (const json& ld : listOf(ctrl, "logicalDrives")) {
        const json& timings = memberOf(memberOf(ld, "progress"), "timing");
        if (timings.is_object())
            for (const json& t : timings) consider(t);
    }
    for (const json& d : listOf(ctrl, "drives")) {
        const json& ops = memberOf(d, "ops");
        if (ops.is_object())
            for (auto op = ops.begin(); op != ops.end(); ++op)
                if (!opPaused(d, op.key().c_str())) consider(memberOf(*op, "timing"));
    }
    const json& battery = memberOf(ctrl, "battery");
    consider(memberOf(battery, "learn"));
    // A learn cycle's turn from discharging to charging is a moment of its own.
    uint64_t turn = 0;
    if (learnTurn(battery, &turn) && turn <= now && (!any || turn < *at)) {
        *at = turn;
        any = true;
    }
    return any;
}

// Brings the controller's operations to `at`: their progress and what ends by then.
bool advanceTo(json& ctrl, uint64_t at, int& pointInTime) {
    if (!hasOperations(ctrl)) return false;
    if (pointInTime < 0) pointInTime = pointInTimeProgress(ctrl) ? 1 : 0;
    bool changed = advanceLdOperations(ctrl, at, pointInTime != 0);
    if (followScheduledChecks(ctrl)) changed = true;
    if (turnLearn(ctrl, at)) changed = true;
    if (finishLearn(ctrl, at)) changed = true;
    if (advanceDrives(ctrl, at, pointInTime != 0)) changed = true;
    if (followCopybacks(ctrl)) changed = true;
    return changed;
}

// At most this many moments between two runs are played one after another; the rest happen at
// the run's own time.
const unsigned kMaxMoments = 256;

// What happened since the last run, in the order it happened: each operation's end at the time it
// reached it, each schedule's start at its start time, and what follows either at that moment.
bool advanceController(json& ctrl, uint64_t now) {
    bool changed = false;
    int pointInTime = -1;
    PeriodSkip periods(now, kMaxMoments);
    for (unsigned k = 0; k < kMaxMoments; ++k) {
        uint64_t end = 0, behind = 0;
        const bool ends = hasOperations(ctrl) && earliestEnd(ctrl, now, &end);
        const bool starts = dueScheduleStart(ctrl, &behind);
        const uint64_t start = now > behind ? now - behind : 0;
        if (!ends && !starts) break;
        const uint64_t at = ends && (!starts || end <= start) ? end : start;
        const unsigned skipped = periods.skip(ctrl, k, at, starts && start == at);
        if (skipped != 0) {
            k += skipped - 1;
            changed = true;
            continue;
        }
        const simhost::ActingAt acting(at);
        bool moved = advanceTo(ctrl, at, pointInTime);
        if (starts && start == at && runSchedules(ctrl)) moved = true;
        if (!moved) break;
        changed = true;
    }
    if (runSchedules(ctrl)) changed = true;
    if (advanceTo(ctrl, now, pointInTime)) changed = true;
    return changed;
}

}  // namespace

std::vector<simcore::MemberName> operationMembers() {
    // What hasOperations and startAgain look at.
    return {{"passDrives", false}, {"passLds", false}, {"activeOps", false}, {"pausedOps", false}, {"ops", false},
            {"revertTo", false},   {"rebuild", false}, {"learn", false},     {"shutDown", false}};
}

uint64_t operationSeconds(const json& ctrl, const char* kind) {
    const uint64_t seconds = num(memberOf(profileOf(ctrl), "operationSeconds"), kind, kDefaultOperationSeconds);
    return seconds != 0 ? seconds : 1;
}

uint64_t operationDuration(const json& ctrl, const char* kind) {
    uint8_t prop[sizeof(VX_CTLR_PROP)];
    loadRecord(ctrl, "properties", prop, sizeof(prop));
    return durationAt(operationSeconds(ctrl, kind), rateOffset(kind), prop);
}

void retimeOperations(json& ctrl, const uint8_t before[64]) {
    uint8_t prop[sizeof(VX_CTLR_PROP)];
    loadRecord(ctrl, "properties", prop, sizeof(prop));
    const uint64_t now = simhost::sessionNow();
    const bool pointInTime = pointInTimeProgress(ctrl);
    auto moved = [&](const std::string& kind) {
        const int at = rateOffset(kind);
        return at >= 0 && prop[at] != before[at];
    };
    for (const char* kind : {"rebuild", "patrolRead", "bgi", "cc", "recon"}) {
        if (!moved(kind)) continue;
        const uint64_t duration = operationDuration(ctrl, kind);
        if (ctrl.contains("drives") && ctrl["drives"].is_array())
            for (json& d : ctrl["drives"])
                if (d.contains("ops") && d["ops"].is_object() && d["ops"].contains(kind) &&
                    d["ops"][kind].is_object() && d["ops"][kind].contains("timing"))
                    retime(d["ops"][kind]["timing"], duration, now, pointInTime);
        if (ctrl.contains("logicalDrives") && ctrl["logicalDrives"].is_array())
            for (json& ld : ctrl["logicalDrives"])
                if (ld.contains("progress") && ld["progress"].is_object() && ld["progress"].contains("timing") &&
                    ld["progress"]["timing"].is_object() && ld["progress"]["timing"].contains(kind))
                    retime(ld["progress"]["timing"][kind], duration, now, pointInTime);
    }
}

json continueTiming(const json& ctrl, const char* kind, uint64_t from, uint64_t secondsFrom) {
    return json{{"startedAt", simhost::sessionNow()},
                {"from", from},
                {"secondsFrom", secondsFrom},
                {"duration", operationDuration(ctrl, kind)}};
}

json startTiming(const json& ctrl, const char* kind) {
    json timing = continueTiming(ctrl, kind, 0, 0);
    // Point-in-time progress reports the pace from the start.
    if (pointInTimeProgress(ctrl)) timing["secondsFrom"] = paceSeconds(num(timing, "duration"));
    return timing;
}

TimedProgress timedProgress(const json& timing, uint64_t now, bool pointInTime) {
    TimedProgress t;
    const uint64_t from = std::min<uint64_t>(num(timing, "from"), kComplete);
    const uint64_t secondsFrom = std::min<uint64_t>(num(timing, "secondsFrom"), 0xFFFF);
    const uint64_t duration = std::max<uint64_t>(num(timing, "duration", kDefaultOperationSeconds), 1);
    const uint64_t started = num(timing, "startedAt", now);
    const uint64_t elapsed = timing.contains("startedAt") && now > started ? now - started : 0;
    // Rounded down: the progress reported is never ahead of the time run.
    const uint64_t gained = elapsed >= duration ? kComplete : elapsed * kComplete / duration;
    const uint64_t progress = std::min<uint64_t>(from + gained, kComplete);
    t.done = progress >= kComplete;
    t.progress = static_cast<uint16_t>(progress);
    if (elapsed == 0)
        t.seconds = static_cast<uint16_t>(secondsFrom);
    else if (pointInTime)
        // The pace the operation runs at, once it has run (also before its first whole percent).
        t.seconds = paceSeconds(duration);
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

bool pointInTimeProgress(const json& ctrl) { return profileCapability(ctrl, kCtrlInfo_supportPointInTimeProgress); }

uint64_t operationEnd(const json& timing) {
    const uint64_t from = std::min<uint64_t>(num(timing, "from"), kComplete);
    const uint64_t duration = std::max<uint64_t>(num(timing, "duration", kDefaultOperationSeconds), 1);
    const uint64_t started = num(timing, "startedAt");
    if (from >= kComplete) return started;
    // The first second whose share of the duration covers what is left.
    return started + std::min(duration, ((kComplete - from) * duration + kComplete - 1) / kComplete);
}

void advanceHost(simhost::SimHost& host) {
    dropIndexes();
    json& doc = host.state();
    if (!doc.contains("controllers") || !doc["controllers"].is_array()) return;
    const uint64_t now = host.now();
    for (json& ctrl : doc["controllers"]) {
        if (startAgain(ctrl)) host.markChanged();
        // A copy whose partner left in an older run stops now, its target given back.
        if (settleCopybacks(ctrl)) host.markChanged();
        if (advanceController(ctrl, now)) host.markChanged();
    }
}

}  // namespace simfw
