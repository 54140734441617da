// Drive operations in the simulated state: the progress record and the allowed-operation bits.
#include "platform/simfw/DriveOps.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/simfw/Background.h"
#include "platform/simfw/EventLog.h"
#include "platform/simfw/Model.h"

namespace simfw {

namespace {

// An operation of "ops": its bit in the progress record and the offset of its entry.
struct OpSlot {
    const char* name;
    uint32_t bit;
    size_t entry;
};
const OpSlot kOps[] = {
    {"patrolRead", 0x02, 8}, {"clear", 0x04, 12}, {"copyback", 0x08, 4}, {"erase", 0x10, 12}, {"sanitize", 0x40, 12},
};

// The operations that run in time, in the order they are brought on.
const char* const kTimedOps[] = {"rebuild", "copyback", "clear", "erase", "sanitize", "patrolRead"};

const json* opOf(const json& drive, const char* op) {
    const json* ops = simcore::findMember(drive, "ops");
    return ops != nullptr ? simcore::findMember(*ops, op) : nullptr;
}

bool paused(const json* op) {
    if (op == nullptr || !op->is_object() || !op->contains("paused")) return false;
    const json& p = (*op)["paused"];
    return p.is_boolean() ? p.get<bool>() : num(*op, "paused") != 0;
}

void put16(uint8_t* at, uint64_t v) {
    uint16_t u = static_cast<uint16_t>(v);
    std::memcpy(at, &u, 2);
}

}  // namespace

bool driveRuns(const json& drive, const char* op) { return opOf(drive, op) != nullptr; }

bool opPaused(const json& drive, const char* op) { return paused(opOf(drive, op)); }

uint32_t driveAllowedOps(const json& ctrl, const json& drive) {
    if (drive.contains("allowedOps")) return static_cast<uint32_t>(num(drive, "allowedOps"));
    const uint16_t state = driveFwState(drive);
    const uint32_t id = static_cast<uint32_t>(num(drive, "deviceId"));
    // The drive of an LD exposed as a JBOD is operated as the JBOD it is shown as.
    const bool member = arrayOfDrive(ctrl, id) != nullptr && !inExposedLd(ctrl, id);
    uint32_t word = 0;
    auto allow = [&word](int bit, bool yes) {
        if (yes) word |= 1u << bit;
    };
    allow(0, member && state == kPdOffline);
    allow(1, member && state == kPdOnline);
    allow(2, member);
    allow(3, state == kPdUnconfiguredGood);
    allow(4, state == kPdUnconfiguredBad || state == kPdSystem);
    allow(5, state == kPdUnconfiguredGood);
    allow(6, state == kPdHotSpare);
    allow(7, state == kPdUnconfiguredGood);
    allow(8, member && state == kPdOffline);
    allow(9, member && (state == kPdOffline || state == kPdFailed));
    allow(10, state == kPdRebuild);
    allow(11, true);
    allow(12, state == kPdUnconfiguredGood && !driveRuns(drive, "clear"));
    // Drive erase may start on a drive that is not in use and stop while it runs.
    allow(24, (state == kPdUnconfiguredGood || state == kPdUnconfiguredBad) && !driveRuns(drive, "erase"));
    allow(25, driveRuns(drive, "erase"));
    allow(26, true);
    return word;
}

void applyDriveOpFlags(const json& ctrl, const json& drive, _VX_PD_INFO* info) {
    const uint16_t state = driveFwState(drive);
    // The drive of an LD exposed as a JBOD is copied as a JBOD is: not at all.
    const uint32_t id = static_cast<uint32_t>(num(drive, "deviceId"));
    const bool member = arrayOfDrive(ctrl, id) != nullptr && !inExposedLd(ctrl, id);
    const json* copyback = opOf(drive, "copyback");
    const json* rebuild = opOf(drive, "rebuild");
    if (member && state == kPdOnline && copyback == nullptr) info->copybackFlags |= 0x40;
    if (copyback != nullptr) info->copybackFlags |= 0x80;
    if (state == kPdRebuild) info->operationFlags |= paused(rebuild) ? 0x20 : 0x10;
    if (copyback != nullptr) info->operationFlags |= paused(copyback) ? 0x80 : 0x40;
    // A drive that can be reprovisioned (a secure erase) reports it until it has been.
    if (num(drive, "reprovision") != 0) info->operationFlags |= 0x02;
    // A JBOD that can encrypt may be secured while the controller holds a lock key.
    const uint64_t security = num(drive, "securityFlags");
    if (state == kPdSystem && (security & 0x01) != 0 && (security & 0x04) == 0 && ctrl.contains("security") &&
        ctrl["security"].is_object())
        info->removalFlags |= 0x10;
}

const json* copybackSourceOf(const json& ctrl, const json& drive) {
    if (driveFwState(drive) != kPdCopyback || !ctrl.contains("drives") || !ctrl["drives"].is_array()) return nullptr;
    for (const json& d : ctrl["drives"]) {
        const json* op = opOf(d, "copyback");
        if (op != nullptr && num(*op, "target", 0xFFFF) == num(drive, "deviceId")) return &d;
    }
    return nullptr;
}

void buildDriveProgress(const json& ctrl, const json& drive, uint8_t record[32]) {
    std::memset(record, 0, 32);
    uint32_t active = 0, pausedBits = 0;
    const json* source = copybackSourceOf(ctrl, drive);
    for (const OpSlot& s : kOps) {
        const json* op = opOf(drive, s.name);
        if (op == nullptr && source != nullptr && std::string(s.name) == "copyback") op = opOf(*source, s.name);
        if (op == nullptr) continue;
        if (paused(op))
            pausedBits |= s.bit;
        else
            active |= s.bit;
        put16(record + s.entry, num(*op, "progress"));
        put16(record + s.entry + 2, num(*op, "seconds"));
    }
    std::memcpy(record, &active, 4);
    std::memcpy(record + 16, &pausedBits, 4);
}

void changeDriveState(json& ctrl, json& drive, uint16_t to, bool byUser) {
    const uint16_t from = driveFwState(drive);
    drive["state"] = driveStateName(to);
    drive["seqNum"] = (num(drive, "seqNum") + 1) & 0xFFFF;
    logDriveState(ctrl, drive, from, to, byUser);
}

void startDriveOp(const json& ctrl, json& drive, const char* op) { startDriveOp(drive, op, startTiming(ctrl, op)); }

void startDriveOp(json& drive, const char* op, const json& timing) {
    if (!drive.contains("ops") || !drive["ops"].is_object()) drive["ops"] = json::object();
    drive["ops"][op] = {{"progress", 0}, {"seconds", num(timing, "secondsFrom")}, {"timing", timing}};
}

void endDriveOp(json& drive, const char* op) {
    if (drive.contains("ops") && drive["ops"].is_object()) drive["ops"].erase(op);
}

void setDriveOpPaused(json& drive, const char* op, bool pause) {
    if (!drive.contains("ops") || !drive["ops"].is_object()) drive["ops"] = json::object();
    json& entry = drive["ops"][op];
    if (!entry.is_object()) entry = json::object();
    entry["paused"] = pause;
    if (!entry.contains("timing") || !entry["timing"].is_object()) return;
    if (pause)
        pauseTiming(entry["timing"], static_cast<uint16_t>(num(entry, "progress")),
                    static_cast<uint16_t>(num(entry, "seconds")));
    else
        resumeTiming(entry["timing"]);
}

bool driveOpsMove(const json& drive) {
    for (const char* name : kTimedOps) {
        const json* op = opOf(drive, name);
        if (op != nullptr && op->contains("timing") && !paused(op)) return true;
    }
    return false;
}

std::vector<std::string> advanceDriveOps(const json& ctrl, json& drive, uint64_t now, bool pointInTime) {
    std::vector<std::string> ended;
    // A rebuild of an older state (its percent only) goes on from where it stood.
    if (driveFwState(drive) == kPdRebuild &&
        !(opOf(drive, "rebuild") != nullptr && drive["ops"]["rebuild"].contains("timing"))) {
        const uint64_t from = std::min<uint64_t>(num(drive, "rebuildPercent"), 100) * 65535 / 100;
        const bool wasPaused = opPaused(drive, "rebuild");
        if (!drive.contains("ops") || !drive["ops"].is_object()) drive["ops"] = json::object();
        drive["ops"]["rebuild"] = {{"progress", from},
                                   {"seconds", 0},
                                   {"paused", wasPaused},
                                   {"timing", continueTiming(ctrl, "rebuild", from, 0)}};
        if (wasPaused) pauseTiming(drive["ops"]["rebuild"]["timing"], static_cast<uint16_t>(from), 0);
        drive.erase("rebuildPercent");
    }
    if (!drive.contains("ops") || !drive["ops"].is_object()) return ended;
    // A rebuild is the drive's state: one the drive left (its array deleted) has nothing to end.
    if (driveFwState(drive) != kPdRebuild && drive["ops"].contains("rebuild") &&
        drive["ops"]["rebuild"].contains("timing"))
        drive["ops"].erase("rebuild");
    for (const char* name : kTimedOps) {
        if (!drive["ops"].contains(name)) continue;
        json& op = drive["ops"][name];
        if (!op.is_object() || !op.contains("timing") || paused(&op)) continue;
        const TimedProgress t = timedProgress(op["timing"], now, pointInTime);
        op["progress"] = t.progress;
        op["seconds"] = t.seconds;
        if (t.done) ended.push_back(name);
    }
    return ended;
}

}  // namespace simfw
