// Drive operations besides rebuild, locate and erase: clearing, copyback, pausing and resuming,
// marking and replacing missing drives, spin down and up, task management, reprovisioning,
// securing a JBOD and recovering a locked drive. Each command is
// checked against the drive's state and what it changes is kept.
#include <cstring>
#include <string>

#include "firmware/DcmdOpcodes.h"
#include "firmware/FwStatus.h"
#include "firmware/PdInfo.h"
#include "platform/simfw/ConfigRules.h"
#include "platform/simfw/DriveOps.h"
#include "platform/simfw/EventLog.h"
#include "platform/simfw/ForeignModel.h"
#include "platform/simfw/Handlers.h"
#include "platform/simfw/HotSpares.h"
#include "platform/simfw/Model.h"
#include "platform/simfw/OperationTable.h"

namespace simfw {

namespace {

// The drive a mailbox names by its reference (device id and sequence number, bytes 0 to 3).
json* driveOfRef(Context& c, uint32_t* status) {
    uint32_t ref = c.mboxWord(0);
    json* d = findDrive(c.ctrl, ref & 0xFFFF);
    *status = d == nullptr ? VX_STAT_DEVICE_NOT_FOUND
                           : (num(*d, "seqNum") != (ref >> 16) ? VX_STAT_INVALID_ARGUMENTS : VX_STAT_OK);
    return *status == VX_STAT_OK ? d : nullptr;
}

uint32_t clearStart(Context& c) {
    uint32_t status;
    json* d = driveOfRef(c, &status);
    if (d == nullptr) return status;
    if (driveFwState(*d) != kPdUnconfiguredGood || driveRuns(*d, "clear")) return VX_STAT_WRONG_STATE;
    startDriveOp(c.ctrl, *d, "clear");
    logDriveEvent(c.ctrl, *d, kEvtClearStarted);
    c.changed();
    return VX_STAT_OK;
}

uint32_t clearAbort(Context& c) {
    uint32_t status;
    json* d = driveOfRef(c, &status);
    if (d == nullptr) return status;
    if (!driveRuns(*d, "clear")) return VX_STAT_WRONG_STATE;
    endDriveOp(*d, "clear");
    logDriveEvent(c.ctrl, *d, kEvtClearAborted);
    c.changed();
    return VX_STAT_OK;
}

// Copyback to the drive of bytes 0-3 (unconfigured or a spare, one that may join the array) from
// the online member of bytes 4-7 (not the drive of an LD shown as a JBOD); the target is in
// copyback until it takes the member's place.
uint32_t copybackStart(Context& c) {
    uint32_t targetRef = c.mboxWord(0), sourceRef = c.mboxWord(1);
    json* target = findDrive(c.ctrl, targetRef & 0xFFFF);
    json* source = findDrive(c.ctrl, sourceRef & 0xFFFF);
    if (target == nullptr || source == nullptr) return VX_STAT_DEVICE_NOT_FOUND;
    if (num(*target, "seqNum") != (targetRef >> 16) || num(*source, "seqNum") != (sourceRef >> 16))
        return VX_STAT_INVALID_ARGUMENTS;
    const uint32_t sourceId = static_cast<uint32_t>(num(*source, "deviceId"));
    const json* array = arrayOfDrive(c.ctrl, sourceId);
    // Nothing is copied of a group whose data is lost.
    if (driveFwState(*source) != kPdOnline || array == nullptr || inExposedLd(c.ctrl, sourceId) ||
        driveRuns(*source, "copyback") || groupHoldsOfflineLd(c.ctrl, num(*array, "ref", 0xFFFF)))
        return VX_STAT_WRONG_STATE;
    const uint32_t admitted = groupAdmits(c.ctrl, num(*array, "ref", 0xFFFF), GroupStart::Copy);
    if (admitted != VX_STAT_OK) return admitted;
    const uint32_t fits = checkJoiner(c.ctrl, buildCtrlInfo(c.ctrl), *array, *target, true);
    if (fits != VX_STAT_OK) return fits;
    const uint16_t targetState = driveFwState(*target);
    startDriveOp(c.ctrl, *source, "copyback");
    (*source)["ops"]["copyback"]["target"] = num(*target, "deviceId");
    (*target)["state"] = driveStateName(kPdCopyback);
    logDriveState(c.ctrl, *target, targetState, kPdCopyback);
    logCopybackEvent(c.ctrl, *target, *source, kEvtCopybackStarted);
    c.changed();
    return VX_STAT_OK;
}

uint32_t copybackAbort(Context& c) {
    uint32_t status;
    json* d = driveOfRef(c, &status);
    if (d == nullptr) return status;
    if (!driveRuns(*d, "copyback")) return VX_STAT_WRONG_STATE;
    holdCopyback(c.ctrl, *d);
    stopCopyback(c.ctrl, *d);
    c.changed();
    return VX_STAT_OK;
}

// Byte 4: 0 pause, 1 resume.
uint32_t suspendResume(Context& c, const char* op, bool running) {
    uint32_t status;
    json* d = driveOfRef(c, &status);
    if (d == nullptr) return status;
    const uint8_t resume = c.mboxByte(4);
    if (resume > 1) return VX_STAT_INVALID_ARGUMENTS;
    if (!running) return VX_STAT_WRONG_STATE;
    if (opPaused(*d, op) == (resume == 0)) return VX_STAT_WRONG_STATE;
    setDriveOpPaused(*d, op, resume == 0);
    if (std::string(op) == "rebuild") {
        logDriveEvent(c.ctrl, *d, resume == 0 ? kEvtRebuildSuspended : kEvtRebuildResumed);
    } else if (resume == 0) {
        logDriveEvent(c.ctrl, *d, kEvtCopybackSuspended);
    } else {
        const json* target = findDrive(c.ctrl, static_cast<uint32_t>(num((*d)["ops"][op], "target", 0xFFFF)));
        if (target != nullptr) logCopybackEvent(c.ctrl, *target, *d, kEvtCopybackResumed);
    }
    c.changed();
    return VX_STAT_OK;
}

uint32_t rebuildSuspendResume(Context& c) {
    json* d = findDrive(c.ctrl, c.mboxWord(0) & 0xFFFF);
    return suspendResume(c, "rebuild", d != nullptr && driveFwState(*d) == kPdRebuild);
}

uint32_t copybackSuspendResume(Context& c) {
    json* d = findDrive(c.ctrl, c.mboxWord(0) & 0xFFFF);
    return suspendResume(c, "copyback", d != nullptr && driveRuns(*d, "copyback"));
}

// The array entry of an offline member becomes a missing drive; the drive leaves the array.
uint32_t missingMark(Context& c) {
    uint32_t status;
    json* d = driveOfRef(c, &status);
    if (d == nullptr) return status;
    const uint64_t id = num(*d, "deviceId");
    // A drive a reconstruction adds keeps its row until the reconstruction ends.
    if (driveFwState(*d) != kPdOffline || arrayOfDrive(c.ctrl, id) == nullptr || inExposedLd(c.ctrl, id) ||
        reconstructionNames(c.ctrl, static_cast<uint32_t>(id)))
        return VX_STAT_WRONG_STATE;
    for (json& a : c.ctrl["arrays"])
        for (size_t row = 0; row < a["drives"].size(); ++row) {
            json& entry = a["drives"][row];
            if (entry.contains("missing") || num(entry, "deviceId", 0xFFFF) != id) continue;
            entry = {{"missing", true}};
            logRowEvent(c.ctrl, *d, num(a, "ref"), row, kEvtMissingMarked);
        }
    (*d)["state"] = driveStateName(kPdUnconfiguredGood);
    (*d)["seqNum"] = (num(*d, "seqNum") + 1) & 0xFFFF;
    c.changed();
    return VX_STAT_OK;
}

// Bytes 4-5 the array reference, byte 6 the row: a drive that may join the array takes the place
// of the missing drive there, offline until it is rebuilt.
uint32_t missingReplace(Context& c) {
    uint32_t status;
    json* d = driveOfRef(c, &status);
    if (d == nullptr) return status;
    json* a = findArray(c.ctrl, c.mboxU16(4));
    if (a == nullptr) return VX_STAT_INVALID_ARRAY;
    const uint8_t row = c.mboxByte(6);
    if (!a->contains("drives") || row >= (*a)["drives"].size()) return VX_STAT_INVALID_ARGUMENTS;
    json& entry = (*a)["drives"][row];
    if (!entry.contains("missing") || row >= dataRows(c.ctrl, *a)) return VX_STAT_WRONG_STATE;
    const uint32_t fits = checkJoiner(c.ctrl, buildCtrlInfo(c.ctrl), *a, *d);
    if (fits != VX_STAT_OK) return fits;
    entry = memberRow(c.ctrl, num(*a, "sizeBlocks"), *d);
    logRowEvent(c.ctrl, *d, num(*a, "ref"), row, kEvtMissingReplaced);
    (*d)["state"] = driveStateName(kPdOffline);
    (*d)["seqNum"] = (num(*d, "seqNum") + 1) & 0xFFFF;
    c.changed();
    return VX_STAT_OK;
}

// Spin down (prepare for removal) an unconfigured drive or a spare; spin up undoes it: the drive
// in the slot then counts as inserted anew, a replacement of the member it was (a spare standing
// in for it copies back).
uint32_t removal(Context& c, bool prepare) {
    uint32_t status;
    json* d = driveOfRef(c, &status);
    if (d == nullptr) return status;
    const uint16_t state = driveFwState(*d);
    if (state != kPdUnconfiguredGood && state != kPdUnconfiguredBad && state != kPdHotSpare) return VX_STAT_WRONG_STATE;
    const bool down = num(*d, "powerState") != 0;
    if (down == prepare) return VX_STAT_WRONG_STATE;
    (*d)["powerState"] = prepare ? 1 : 0;
    if (!prepare) {
        logDriveEvent(c.ctrl, *d, kEvtDriveInserted);
        markReplaced(c.ctrl, static_cast<uint32_t>(num(*d, "deviceId")));
        followCopybacks(c.ctrl);
    }
    c.changed();
    return VX_STAT_OK;
}
uint32_t removalPrepare(Context& c) { return removal(c, true); }
uint32_t removalUndo(Context& c) { return removal(c, false); }

// Bytes 0-1 the device id, byte 3 the task (1 abort task set, 2 target reset, 3 LUN reset).
uint32_t taskMgmt(Context& c) {
    json* d = findDrive(c.ctrl, c.mboxU16(0));
    if (d == nullptr) return VX_STAT_DEVICE_NOT_FOUND;
    const uint8_t task = c.mboxByte(3);
    if (task < 1 || task > 3 || c.mboxByte(2) != 0) return VX_STAT_INVALID_ARGUMENTS;
    if (!d->contains("taskMgmt") || !(*d)["taskMgmt"].is_array()) (*d)["taskMgmt"] = json::array();
    (*d)["taskMgmt"].push_back(task);
    c.changed();
    return VX_STAT_OK;
}

// Reprovisioning erases a drive that offers it (its "reprovision" member) and is not in use.
uint32_t reprovision(Context& c) {
    uint32_t status;
    json* d = driveOfRef(c, &status);
    if (d == nullptr) return status;
    const uint16_t state = driveFwState(*d);
    if (num(*d, "reprovision") == 0 || (state != kPdUnconfiguredGood && state != kPdUnconfiguredBad))
        return VX_STAT_WRONG_STATE;
    (*d)["reprovision"] = 0;
    (*d)["reprovisioned"] = num(*d, "reprovisioned") + 1;
    c.changed();
    return VX_STAT_OK;
}

// Security flags of the drive record: able to encrypt, secured, locked, locked by a foreign key.
const uint64_t kDriveFdeCapable = 0x0001, kDriveSecured = 0x0004;
const uint32_t kStatSecurityOff = 66;       // "physical disk security feature not enabled"
const uint32_t kStatSecurityNotValid = 78;  // the drive's security properties refuse the operation

// A JBOD that can encrypt becomes secured with the controller's lock key.
uint32_t secureJbod(Context& c) {
    uint32_t status;
    json* d = driveOfRef(c, &status);
    if (d == nullptr) return status;
    if (driveFwState(*d) != kPdSystem) return VX_STAT_WRONG_STATE;
    if (!c.ctrl.contains("security") || !c.ctrl["security"].is_object()) return kStatSecurityOff;
    const uint64_t flags = num(*d, "securityFlags");
    if ((flags & kDriveFdeCapable) == 0 || (flags & kDriveSecured) != 0) return kStatSecurityNotValid;
    (*d)["securityFlags"] = flags | kDriveSecured;
    logDriveEvent(c.ctrl, *d, kEvtDriveSecured);
    c.changed();
    return VX_STAT_OK;
}

// A drive locked by a key the controller does not hold is erased to be used again: its data,
// its security and the foreign configuration it carried are gone.
uint32_t recoverLocked(Context& c) {
    uint32_t status;
    json* d = driveOfRef(c, &status);
    if (d == nullptr) return status;
    const uint32_t id = static_cast<uint32_t>(num(*d, "deviceId"));
    if (arrayOfDrive(c.ctrl, id) != nullptr || findSpare(c.ctrl, id) != nullptr) return VX_STAT_WRONG_STATE;
    const uint64_t flags = num(*d, "securityFlags");
    if ((flags & kDriveLocked) == 0) return kStatSecurityNotValid;
    (*d)["securityFlags"] = flags & ~static_cast<uint64_t>(kDriveSecured | kDriveLocked | kDriveLockedByForeignKey);
    d->erase("sectors");
    forgetForeignDrive(c.ctrl, id);
    logDriveEvent(c.ctrl, *d, kEvtDriveEraseDone);
    changeDriveState(c.ctrl, *d, kPdUnconfiguredGood);
    c.changed();
    return VX_STAT_OK;
}

const HandlerRow rows[] = {
    {VX_DCMD_PD_SECURE_JBOD, secureJbod},
    {VX_DCMD_PD_RECOVER_LOCKED, recoverLocked},
    {VX_DCMD_PD_CLEAR_START, clearStart},
    {VX_DCMD_PD_CLEAR_ABORT, clearAbort},
    {VX_DCMD_PD_COPYBACK_START, copybackStart},
    {VX_DCMD_PD_COPYBACK_ABORT, copybackAbort},
    {VX_DCMD_PD_REBUILD_SUSPEND_RESUME, rebuildSuspendResume},
    {VX_DCMD_PD_COPYBACK_SUSPEND_RESUME, copybackSuspendResume},
    {VX_DCMD_PD_MISSING_MARK, missingMark},
    {VX_DCMD_PD_MISSING_REPLACE, missingReplace},
    {VX_DCMD_PD_REMOVAL_PREPARE, removalPrepare},
    {VX_DCMD_PD_REMOVAL_UNDO, removalUndo},
    {VX_DCMD_PD_TASK_MGMT, taskMgmt},
    {VX_DCMD_PD_REPROVISION, reprovision},
};

}  // namespace

const HandlerFamily driveStateHandlers = {"drive state", rows, sizeof(rows) / sizeof(rows[0])};

}  // namespace simfw
