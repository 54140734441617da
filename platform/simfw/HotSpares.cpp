// Hot-spare takeover, the end of a rebuild and copyback on the simulated controller.
#include "platform/simfw/HotSpares.h"

#include <algorithm>
#include <cstring>

#include "firmware/CtrlProps.h"
#include "firmware/FwStatus.h"
#include "firmware/LdRecords.h"
#include "firmware/PdInfo.h"
#include "platform/simfw/Background.h"
#include "platform/simfw/ConfigEvents.h"
#include "platform/simfw/ConfigRules.h"
#include "platform/simfw/DriveOps.h"
#include "platform/simfw/EventLog.h"
#include "platform/simfw/ForeignModel.h"
#include "platform/simfw/Model.h"
#include "platform/simfw/OperationTable.h"

namespace simfw {

namespace {

const json& listOf(const json& object, const char* list) {
    static const json empty = json::array();
    return object.contains(list) && object[list].is_array() ? object[list] : empty;
}

// Properties byte 19: the controller rebuilds on its own unless it is set; byte 32 bit 0:
// copyback is off.
uint8_t propertyByte(const json& ctrl, size_t at) {
    uint8_t prop[sizeof(VX_CTLR_PROP)];
    loadRecord(ctrl, "properties", prop, sizeof(prop));
    return prop[at];
}
bool autoRebuild(const json& ctrl) { return propertyByte(ctrl, 19) == 0; }
bool copybackOn(const json& ctrl) { return (propertyByte(ctrl, 32) & 0x01) == 0; }

// The array holding the drive as a member, and its row there.
json* arrayOf(json& ctrl, uint32_t deviceId, size_t* row) {
    if (!ctrl.contains("arrays") || !ctrl["arrays"].is_array()) return nullptr;
    for (json& a : ctrl["arrays"]) {
        const json& members = listOf(a, "drives");
        for (size_t i = 0; i < members.size(); ++i)
            if (!members[i].contains("missing") && num(members[i], "deviceId", 0xFFFF) == deviceId) {
                *row = i;
                return &a;
            }
    }
    return nullptr;
}

void dropSpare(json& ctrl, uint64_t deviceId) {
    if (!ctrl.contains("spares") || !ctrl["spares"].is_array()) return;
    json& spares = ctrl["spares"];
    for (size_t i = 0; i < spares.size(); ++i)
        if (num(spares[i], "deviceId", 0xFFFF) == deviceId) {
            spares.erase(i);
            return;
        }
}

uint8_t primaryOf(const json& ld) { return static_cast<uint8_t>(num(memberOf(ld, "raid"), "primary")); }

// The spare that stands in: one that may join the array (checkJoiner), dedicated to it before a
// global one, one in the enclosure of the drive that left before one elsewhere, then in the order
// of the list.
size_t chooseSpare(const json& ctrl, const json& array, const json* left, bool* found) {
    *found = false;
    const VX_CTRL_INFO info = buildCtrlInfo(ctrl);
    const uint64_t ref = num(array, "ref");
    const uint64_t enclosure = left != nullptr ? num(*left, "enclosure", 0xFFFF) : 0xFFFF;
    const json& spares = listOf(ctrl, "spares");
    int best = 4;
    size_t chosen = 0;
    for (size_t i = 0; i < spares.size(); ++i) {
        const json& to = listOf(spares[i], "dedicatedTo");
        bool dedicated = false;
        for (const json& r : to) {
            uint64_t n = 0;
            simhost::readNumber(r, &n);
            dedicated = dedicated || n == ref;
        }
        if (!to.empty() && !dedicated) continue;
        const json* d = findDrive(ctrl, static_cast<uint32_t>(num(spares[i], "deviceId", 0xFFFF)));
        if (d == nullptr || driveFwState(*d) != kPdHotSpare || checkJoiner(ctrl, info, array, *d, true) != VX_STAT_OK)
            continue;
        const int rank = (dedicated ? 0 : 2) + (num(*d, "enclosure", 0xFFFF) == enclosure ? 0 : 1);
        if (rank < best) {
            best = rank;
            chosen = i;
            *found = true;
        }
    }
    return chosen;
}

// A spare takes the place of the array's row; the drive that left (when still there) is no member.
void takeOver(json& ctrl, json& array, size_t row, const json& left, size_t spareIndex) {
    // A rebuild into the array comes first: a copy into it stops.
    stopCopybacksInto(ctrl, num(array, "ref"));
    const json spare = ctrl["spares"][spareIndex];
    json* d = findDrive(ctrl, static_cast<uint32_t>(num(spare, "deviceId")));
    // It joins with the size it was made with.
    const json taken = memberRow(ctrl, num(array, "sizeBlocks"), *d);
    dropSpare(ctrl, num(spare, "deviceId"));
    array["drives"][row] = taken;
    (*d)["revertTo"] = {{"spare", spare},
                        {"deviceId", num(left, "deviceId", 0xFFFF)},
                        {"enclosure", num(left, "enclosure", 0xFFFF)},
                        {"slot", num(left, "slot", 0xFF)}};
    logRowEvent(ctrl, *d, num(array, "ref"), row, kEvtMissingReplaced);
    changeDriveState(ctrl, *d, kPdRebuild);
    d->erase("rebuildPercent");
    startDriveOp(ctrl, *d, "rebuild");
    logDriveEvent(ctrl, *d, kEvtRebuildAutoStarted);
}

// A drive that stood in for a member becomes the spare it was again: dedicated to the arrays it
// served that are still there (global when none is), or global as it was.
void backToSpare(json& ctrl, json& drive) {
    if (!ctrl.contains("spares") || !ctrl["spares"].is_array()) ctrl["spares"] = json::array();
    json spare = drive["revertTo"]["spare"];
    if (spare.contains("dedicatedTo") && spare["dedicatedTo"].is_array()) {
        json kept = json::array();
        for (const json& ref : spare["dedicatedTo"]) {
            uint64_t n = 0;
            if (simhost::readNumber(ref, &n) && findArray(ctrl, static_cast<uint32_t>(n)) != nullptr)
                kept.push_back(ref);
        }
        if (kept.empty())
            spare.erase("dedicatedTo");
        else
            spare["dedicatedTo"] = kept;
    }
    ctrl["spares"].push_back(spare);
    drive.erase("revertTo");
    changeDriveState(ctrl, drive, kPdHotSpare);
}

bool stoodIn(const json& drive) { return drive.contains("revertTo") && drive["revertTo"].contains("spare"); }

// An array whose LDs are lost cannot be rebuilt: each rebuild into it stops and is logged. A
// spare that stood in leaves the row (a missing member then) and is a spare again; any other
// drive stays in its row, offline.
void abortLostRebuilds(json& ctrl, uint64_t arrayRef) {
    json* array = findArray(ctrl, static_cast<uint32_t>(arrayRef));
    if (array == nullptr || rebuildable(ctrl, arrayRef)) return;
    json& rows = (*array)["drives"];
    for (size_t i = 0; rows.is_array() && i < rows.size(); ++i) {
        if (rows[i].contains("missing")) continue;
        json* d = findDrive(ctrl, static_cast<uint32_t>(num(rows[i], "deviceId", 0xFFFF)));
        if (d == nullptr || driveFwState(*d) != kPdRebuild) continue;
        endDriveOp(*d, "rebuild");
        d->erase("rebuildPercent");
        logDriveEvent(ctrl, *d, kEvtRebuildFailed);
        if (stoodIn(*d)) {
            rows[i] = {{"missing", true}};
            backToSpare(ctrl, *d);
        } else {
            changeDriveState(ctrl, *d, kPdOffline);
        }
    }
}

// A spare takes the row of the drive that left (or of a missing drive); false when none may. A row a
// reconstruction adds, or holding a drive it names, takes none until it ends, nor does a row of a
// group that a reconstruction, an initialization or an erase holds.
bool takeOverRow(json& ctrl, json& array, size_t row, const json& left) {
    if (!autoRebuild(ctrl) || row >= dataRows(ctrl, array) ||
        reconstructionNames(ctrl, static_cast<uint32_t>(num(left, "deviceId", 0xFFFF))) ||
        !rebuildable(ctrl, num(array, "ref")) ||
        groupAdmits(ctrl, num(array, "ref"), GroupStart::Rebuild) != VX_STAT_OK)
        return false;
    bool found = false;
    const size_t spare = chooseSpare(ctrl, array, &left, &found);
    if (!found) return false;
    LdStateWatch watch(ctrl);
    takeOver(ctrl, array, row, left, spare);
    // The drive that left is no member any more.
    json* d = findDrive(ctrl, static_cast<uint32_t>(num(left, "deviceId", 0xFFFF)));
    if (d != nullptr) {
        endDriveOp(*d, "rebuild");
        endDriveOp(*d, "patrolRead");
        changeDriveState(ctrl, *d, driveFwState(*d) == kPdFailed ? kPdUnconfiguredBad : kPdUnconfiguredGood);
    }
    watch.log(ctrl);
    return true;
}

}  // namespace

bool rebuildable(const json& ctrl, uint64_t arrayRef) {
    bool any = false;
    for (const json& ld : listOf(ctrl, "logicalDrives")) {
        bool on = false;
        for (const json& span : listOf(ld, "spans")) on = on || num(span, "array", 0xFFFF) == arrayRef;
        if (!on) continue;
        const uint8_t prl = primaryOf(ld);
        if ((prl != 1 && prl != 0x11 && prl != 5 && prl != 6) || ldState(ctrl, ld) == kLdOffline) return false;
        any = true;
    }
    return any;
}

LdStateWatch::LdStateWatch(const json& ctrl) {
    for (const json& ld : listOf(ctrl, "logicalDrives")) before.emplace_back(num(ld, "targetId"), ldState(ctrl, ld));
}

void LdStateWatch::log(json& ctrl) const {
    if (!ctrl.contains("logicalDrives")) return;
    for (const auto& b : before) {
        json* ld = findLd(ctrl, static_cast<uint32_t>(b.first));
        if (ld == nullptr) continue;
        const uint8_t now = ldState(ctrl, *ld);
        // An LD that lost more members than it tolerates holds no consistent redundancy any more;
        // one without redundancy has none to lose.
        if (now == kLdOffline && b.second != kLdOffline && redundantLevel(*ld)) (*ld)["consistent"] = 0;
        logLdState(ctrl, *ld, b.second, now);
        followLdState(ctrl, *ld, b.second, now);
        // Nothing is copied onto a drive of a group whose LD lost its data: a copy there fails as one
        // whose source left.
        const json& spans = memberOf(*ld, "spans");
        if (now == kLdOffline && b.second != kLdOffline && spans.is_array() && !spans.empty())
            stopCopybacksInto(ctrl, num(spans[0], "array", 0xFFFF), kEvtCopybackFailed);
    }
}

void memberLeft(json& ctrl, uint32_t deviceId) {
    size_t row = 0;
    json* a = arrayOf(ctrl, deviceId, &row);
    const json* d = findDrive(ctrl, deviceId);
    if (a == nullptr || d == nullptr) return;
    const json left = *d;
    const uint64_t ref = num(*a, "ref");
    takeOverRow(ctrl, *a, row, left);
    abortLostRebuilds(ctrl, ref);
}

namespace {

// The LD that shows a drive to the host as a JBOD, and its array, go with the drive when it fails
// or is pulled: what is left is the drive itself, as a JBOD's would be.
void dropExposure(json& ctrl, uint32_t deviceId) {
    const json* a = arrayOfDrive(ctrl, deviceId);
    if (a == nullptr || !inExposedLd(ctrl, deviceId)) return;
    const uint64_t ref = num(*a, "ref", 0xFFFF);
    json& lds = ctrl["logicalDrives"];
    for (size_t i = 0; i < lds.size();) {
        bool on = false;
        for (const json& span : memberOf(lds[i], "spans")) on = on || num(span, "array", 0xFFFF) == ref;
        if (on)
            lds.erase(i);
        else
            ++i;
    }
    json& arrays = ctrl["arrays"];
    for (size_t i = 0; i < arrays.size(); ++i)
        if (num(arrays[i], "ref", 0xFFFF) == ref) {
            arrays.erase(i);
            break;
        }
    if (!ctrl.contains("spares") || !ctrl["spares"].is_array()) return;
    for (json& spare : ctrl["spares"]) {
        if (!spare.is_object() || !spare.contains("dedicatedTo") || !spare["dedicatedTo"].is_array()) continue;
        json kept = json::array();
        for (const json& n : spare["dedicatedTo"]) {
            uint64_t served;
            if (!simhost::readNumber(n, &served) || served != ref) kept.push_back(n);
        }
        spare["dedicatedTo"] = kept;
    }
}

}  // namespace

bool loseDrive(json& ctrl, uint32_t deviceId, const std::string& how) {
    json* d = findDrive(ctrl, deviceId);
    if (d == nullptr || (how != "failed" && how != "offline" && how != "missing")) return false;
    copyPartnerLeaves(ctrl, *d);
    if (how != "offline") dropExposure(ctrl, deviceId);
    LdStateWatch watch(ctrl);
    size_t row = 0;
    json* a = arrayOf(ctrl, deviceId, &row);
    if (how != "missing") {
        const uint16_t to = how == "failed" ? kPdFailed : kPdOffline;
        if (driveFwState(*d) == to) return true;
        if (a == nullptr) {
            // A spare or a free drive that fails is no spare any more.
            if (how == "failed") {
                dropSpare(ctrl, deviceId);
                changeDriveState(ctrl, *d, kPdUnconfiguredBad);
            }
            return true;
        }
        endDriveOp(*d, "rebuild");
        changeDriveState(ctrl, *d, to);
        watch.log(ctrl);
        memberLeft(ctrl, deviceId);
        return true;
    }
    // Pulled: the drive is gone, its row in an array is a missing drive, and the foreign
    // configuration it carried goes with it.
    const json left = *d;
    forgetForeignDrive(ctrl, deviceId);
    logDriveEvent(ctrl, left, kEvtDriveRemoved);
    json& drives = ctrl["drives"];
    for (size_t i = 0; i < drives.size(); ++i)
        if (num(drives[i], "deviceId", 0xFFFF) == deviceId) {
            drives.erase(i);
            break;
        }
    dropSpare(ctrl, deviceId);
    if (a != nullptr) {
        (*a)["drives"][row] = {{"missing", true}};
        watch.log(ctrl);
        const uint64_t ref = num(*a, "ref");
        takeOverRow(ctrl, *a, row, left);
        abortLostRebuilds(ctrl, ref);
    }
    return true;
}

void finishRebuild(json& ctrl, json& drive) {
    size_t row = 0;
    const json* array = arrayOf(ctrl, static_cast<uint32_t>(num(drive, "deviceId")), &row);
    if (array != nullptr && !rebuildable(ctrl, num(*array, "ref"))) {
        abortLostRebuilds(ctrl, num(*array, "ref"));
        return;
    }
    LdStateWatch watch(ctrl);
    endDriveOp(drive, "rebuild");
    drive.erase("rebuildPercent");
    logDriveEvent(ctrl, drive, kEvtRebuildDone);
    changeDriveState(ctrl, drive, kPdOnline);
    // Only a revertible spare goes back when a replacement comes.
    if (drive.contains("revertTo") &&
        !(drive["revertTo"].contains("spare") && drive["revertTo"]["spare"].value("revertible", false) == true))
        drive.erase("revertTo");
    watch.log(ctrl);
}

void finishCopyback(json& ctrl, json& source) {
    const uint32_t targetId =
        static_cast<uint32_t>(num(memberOf(memberOf(source, "ops"), "copyback"), "target", 0xFFFF));
    json* target = findDrive(ctrl, targetId);
    size_t row = 0;
    json* a = arrayOf(ctrl, static_cast<uint32_t>(num(source, "deviceId")), &row);
    const bool sourceLeft = a == nullptr || driveFwState(source) != kPdOnline;
    if (sourceLeft || target == nullptr || driveFwState(*target) != kPdCopyback) {
        // Nothing was copied: the copy's partner left before its end.
        stopCopyback(ctrl, source, sourceLeft ? kEvtCopybackFailed : kEvtCopybackAborted);
        return;
    }
    endDriveOp(source, "copyback");
    (*a)["drives"][row] = memberRow(ctrl, num(*a, "sizeBlocks"), *target);
    dropSpare(ctrl, targetId);
    logCopybackEvent(ctrl, *target, source, kEvtCopybackDone);
    changeDriveState(ctrl, *target, kPdOnline);
    // A spare that stood in goes back to its spare role; another source is free.
    if (stoodIn(source)) {
        backToSpare(ctrl, source);
    } else {
        source.erase("revertTo");
        changeDriveState(ctrl, source, kPdUnconfiguredGood);
    }
}

bool rebuildArrayOntoSpares(json& ctrl, json& array) {
    if (!array.contains("drives") || !array["drives"].is_array()) return false;
    bool started = false;
    for (size_t row = 0; row < array["drives"].size(); ++row) {
        const json& entry = array["drives"][row];
        const json* d = entry.contains("missing")
                            ? nullptr
                            : findDrive(ctrl, static_cast<uint32_t>(num(entry, "deviceId", 0xFFFF)));
        const uint16_t state = d != nullptr ? driveFwState(*d) : static_cast<uint16_t>(kPdOffline);
        if ((d == nullptr && !entry.contains("missing")) || (state != kPdOffline && state != kPdFailed)) continue;
        const json left = d != nullptr ? *d : entry;
        if (takeOverRow(ctrl, array, row, left)) started = true;
    }
    return started;
}

bool rebuildOntoSpares(json& ctrl) {
    if (!ctrl.contains("arrays") || !ctrl["arrays"].is_array()) return false;
    bool started = false;
    for (json& a : ctrl["arrays"])
        if (rebuildArrayOntoSpares(ctrl, a)) started = true;
    return started;
}

void abortRebuild(json& ctrl, json& drive) {
    drive.erase("rebuildPercent");
    // A paused rebuild keeps its word; a stopped one leaves nothing to go on from.
    if (drive.contains("ops") && drive["ops"].is_object() && drive["ops"].contains("rebuild")) {
        json& entry = drive["ops"]["rebuild"];
        for (const char* member : {"progress", "seconds", "timing"}) entry.erase(member);
    }
    logDriveEvent(ctrl, drive, kEvtRebuildAborted);
}

void stopRebuild(json& ctrl, json& drive) {
    abortRebuild(ctrl, drive);
    drive["state"] = driveStateName(kPdOffline);
    logDriveState(ctrl, drive, kPdRebuild, kPdOffline);
}

void stopCopyback(json& ctrl, json& source, uint32_t code) {
    const json* target =
        findDrive(ctrl, static_cast<uint32_t>(num(memberOf(memberOf(source, "ops"), "copyback"), "target", 0xFFFF)));
    if (target != nullptr) logCopybackEvent(ctrl, *target, source, code);
    releaseCopybackTarget(ctrl, source);
    endDriveOp(source, "copyback");
}

void copyPartnerLeaves(json& ctrl, json& drive) {
    if (driveRuns(drive, "copyback")) stopCopyback(ctrl, drive, kEvtCopybackFailed);
    if (driveFwState(drive) != kPdCopyback) return;
    const uint64_t id = num(drive, "deviceId", 0xFFFF);
    for (json& d : ctrl["drives"])
        if (driveRuns(d, "copyback") && num(memberOf(memberOf(d, "ops"), "copyback"), "target", 0xFFFF) == id) {
            stopCopyback(ctrl, d, kEvtCopybackAborted);
            return;
        }
}

bool settleCopybacks(json& ctrl) {
    if (!ctrl.contains("drives") || !ctrl["drives"].is_array()) return false;
    bool changed = false;
    for (json& d : ctrl["drives"]) {
        const uint32_t id = static_cast<uint32_t>(num(d, "deviceId", 0xFFFF));
        if (!driveRuns(d, "copyback") || (driveFwState(d) == kPdOnline && arrayOfDrive(ctrl, id) != nullptr)) continue;
        stopCopyback(ctrl, d, kEvtCopybackFailed);
        changed = true;
    }
    // A target whose copy runs no more is what it was before it.
    for (json& d : ctrl["drives"])
        if (driveFwState(d) == kPdCopyback && copybackSourceOf(ctrl, d) == nullptr) {
            const uint32_t id = static_cast<uint32_t>(num(d, "deviceId", 0xFFFF));
            changeDriveState(ctrl, d, findSpare(ctrl, id) != nullptr ? kPdHotSpare : kPdUnconfiguredGood);
            changed = true;
        }
    return changed;
}

void stopCopybacksInto(json& ctrl, uint64_t arrayRef, uint32_t code) {
    for (uint64_t ref : groupArrays(ctrl, arrayRef)) {
        const json* a = findArray(ctrl, static_cast<uint32_t>(ref));
        if (a == nullptr) continue;
        for (const json& row : listOf(*a, "drives")) {
            json* d = rowDrive(ctrl, row);
            if (d != nullptr && driveRuns(*d, "copyback")) stopCopyback(ctrl, *d, code);
        }
    }
}

void holdCopyback(json& ctrl, json& source) {
    const json* target =
        findDrive(ctrl, static_cast<uint32_t>(num(memberOf(memberOf(source, "ops"), "copyback"), "target", 0xFFFF)));
    if (!simcore::hasMember(source, "revertTo") || !source["revertTo"].is_object() || target == nullptr) return;
    json& back = source["revertTo"];
    if (num(*target, "enclosure", 0xFFFF) != num(back, "enclosure") || num(*target, "slot") != num(back, "slot"))
        return;
    // The drive in the old slot is the one the copy was stopped onto: no replacement until it is
    // inserted or made good anew.
    back["deviceId"] = num(*target, "deviceId");
    back.erase("replaced");
}

void markReplaced(json& ctrl, uint32_t deviceId) {
    if (!ctrl.contains("drives") || !ctrl["drives"].is_array()) return;
    for (json& d : ctrl["drives"])
        if (d.contains("revertTo") && d["revertTo"].is_object() && num(d["revertTo"], "deviceId", 0xFFFF) == deviceId)
            d["revertTo"]["replaced"] = true;
}

void releaseCopybackTarget(json& ctrl, const json& source) {
    const uint32_t targetId =
        static_cast<uint32_t>(num(memberOf(memberOf(source, "ops"), "copyback"), "target", 0xFFFF));
    json* target = findDrive(ctrl, targetId);
    if (target == nullptr || driveFwState(*target) != kPdCopyback) return;
    changeDriveState(ctrl, *target, findSpare(ctrl, targetId) != nullptr ? kPdHotSpare : kPdUnconfiguredGood);
}

bool followCopybacks(json& ctrl) {
    if (!ctrl.contains("drives") || !ctrl["drives"].is_array() || !copybackOn(ctrl)) return false;
    bool started = false;
    VX_CTRL_INFO info;  // built when a replacement is met
    bool built = false;
    for (json& source : ctrl["drives"]) {
        if (!source.contains("revertTo") || driveFwState(source) != kPdOnline || driveRuns(source, "copyback"))
            continue;
        const json& back = source["revertTo"];
        size_t row = 0;
        const json* a = arrayOf(ctrl, static_cast<uint32_t>(num(source, "deviceId")), &row);
        // It waits for the rebuilds, the reconstruction and the initializations of its group, and
        // copies nothing of a group whose data is lost.
        if (a == nullptr || groupAdmits(ctrl, num(*a, "ref"), GroupStart::Copy) != VX_STAT_OK ||
            groupHoldsOfflineLd(ctrl, num(*a, "ref")))
            continue;
        for (json& d : ctrl["drives"]) {
            const uint32_t id = static_cast<uint32_t>(num(d, "deviceId"));
            if (num(d, "enclosure", 0xFFFF) != num(back, "enclosure") || num(d, "slot") != num(back, "slot") ||
                (id == num(back, "deviceId") && !back.value("replaced", false)))
                continue;
            if (!built) info = buildCtrlInfo(ctrl);
            built = true;
            if (checkJoiner(ctrl, info, *a, d) != VX_STAT_OK) continue;
            startDriveOp(ctrl, source, "copyback");
            source["ops"]["copyback"]["target"] = id;
            logCopybackEvent(ctrl, d, source, kEvtCopybackAutoStarted);
            changeDriveState(ctrl, d, kPdCopyback);
            started = true;
            break;
        }
    }
    return started;
}

}  // namespace simfw
