// Drive operations: rebuild (running in time until the drive is online, platform/simfw/
// Background.h), locate, secure erase and sanitize, the allowed-operations word, the SMART/DFF
// record and the controller's error counters per drive.
#include <algorithm>
#include <cstring>
#include <string>

#include "firmware/DcmdOpcodes.h"
#include "firmware/FwStatus.h"
#include "firmware/PdInfo.h"
#include "platform/simfw/DriveOps.h"
#include "platform/simfw/EventLog.h"
#include "platform/simfw/Handlers.h"
#include "platform/simfw/HotSpares.h"
#include "platform/simfw/Model.h"
#include "platform/simfw/OperationTable.h"

namespace simfw {

namespace {

json* driveByRef(Context& c, uint32_t ref, uint32_t* status) {
    json* d = findDrive(c.ctrl, ref & 0xFFFF);
    if (d == nullptr) {
        *status = VX_STAT_DEVICE_NOT_FOUND;
        return nullptr;
    }
    if (num(*d, "seqNum") != (ref >> 16)) {
        *status = VX_STAT_INVALID_ARGUMENTS;
        return nullptr;
    }
    *status = VX_STAT_OK;
    return d;
}

uint32_t rebuildStart(Context& c) {
    uint32_t status;
    json* d = driveByRef(c, c.mboxWord(0), &status);
    if (d == nullptr) return status;
    uint16_t state = driveFwState(*d);
    const uint32_t id = static_cast<uint32_t>(num(*d, "deviceId"));
    // A drive a reconstruction adds is rebuilt, if need be, once the LD lies on it; an array whose
    // LDs lost their data (offline, or of a level without redundancy) has nothing to rebuild from.
    const json* array = arrayOfDrive(c.ctrl, id);
    if ((state != kPdOffline && state != kPdFailed) || array == nullptr || reconstructionNames(c.ctrl, id) ||
        !rebuildable(c.ctrl, num(*array, "ref", 0xFFFF)))
        return VX_STAT_WRONG_STATE;
    const uint32_t admitted = groupAdmits(c.ctrl, num(*array, "ref", 0xFFFF), GroupStart::Rebuild);
    if (admitted != VX_STAT_OK) return admitted;
    stopCopybacksInto(c.ctrl, num(*array, "ref", 0xFFFF));
    (*d)["state"] = driveStateName(kPdRebuild);
    d->erase("rebuildPercent");
    startDriveOp(c.ctrl, *d, "rebuild");
    logDriveState(c.ctrl, *d, state, kPdRebuild);
    logDriveEvent(c.ctrl, *d, kEvtRebuildStarted);
    c.changed();
    return VX_STAT_OK;
}

uint32_t rebuildAbort(Context& c) {
    uint32_t status;
    json* d = driveByRef(c, c.mboxWord(0), &status);
    if (d == nullptr) return status;
    if (driveFwState(*d) != kPdRebuild) return VX_STAT_WRONG_STATE;
    stopRebuild(c.ctrl, *d);
    c.changed();
    return VX_STAT_OK;
}

// The drive's operations as they stand (they are brought to the host clock when the run starts).
// Patrol read of "patrolRead" ("active" or "paused") sets bit 1, also in the paused word when paused.
uint32_t progress(Context& c) {
    json* d = findDrive(c.ctrl, c.mboxU16(0));
    if (d == nullptr) return VX_STAT_DEVICE_NOT_FOUND;
    uint8_t record[32];
    buildDriveProgress(c.ctrl, *d, record);
    if (driveFwState(*d) == kPdRebuild) {
        const json& op = memberOf(memberOf(*d, "ops"), "rebuild");
        const bool paused = opPaused(*d, "rebuild");
        record[paused ? 16 : 0] |= 0x01;
        // A rebuild of an older state kept its percent only.
        const uint64_t fraction = op.contains("progress")
                                      ? num(op, "progress")
                                      : std::min<uint64_t>(num(*d, "rebuildPercent"), 100) * 65535 / 100;
        const uint16_t value = static_cast<uint16_t>(fraction), seconds = static_cast<uint16_t>(num(op, "seconds"));
        std::memcpy(record + 4, &value, 2);
        std::memcpy(record + 6, &seconds, 2);
    }
    // A copyback's target reports its source's copyback, which moves too.
    if (driveOpsMove(*d) || (record[0] & 0x08) != 0) c.host.noteRunningOperation();
    // "patrolRead": "active" or "paused" on this drive.
    const std::string patrolRead = text(*d, "patrolRead");
    if (patrolRead == "active" || patrolRead == "paused") record[0] |= 0x02;
    if (patrolRead == "paused") record[16] |= 0x02;
    return c.reply(record, sizeof(record));
}

uint32_t locate(Context& c, bool on) {
    json* d = findDrive(c.ctrl, c.mboxU16(0));
    if (d == nullptr) return VX_STAT_DEVICE_NOT_FOUND;
    (*d)["locating"] = on;
    c.changed();
    return VX_STAT_OK;
}
uint32_t locateStart(Context& c) { return locate(c, true); }
uint32_t locateStop(Context& c) { return locate(c, false); }

// Erase and sanitize (types with bit 0x40) of a drive that is not in use: the request is kept
// (type, patterns, AUSE) and the operation runs until it is stopped.
uint32_t eraseStart(Context& c) {
    uint32_t status;
    json* d = driveByRef(c, c.mboxWord(0), &status);
    if (d == nullptr) return status;
    uint16_t state = driveFwState(*d);
    if (state != kPdUnconfiguredGood && state != kPdUnconfiguredBad) return VX_STAT_WRONG_STATE;
    const uint8_t type = c.mboxByte(4);
    const bool sanitize = (type & 0xC0) == 0x40;
    if (sanitize ? (type != 0x41 && type != 0x42 && type != 0x44) : (type > 3 && (type < 0x80 || type > 0x82)))
        return VX_STAT_INVALID_ARGUMENTS;
    if (driveRuns(*d, "erase") || driveRuns(*d, "sanitize")) return VX_STAT_WRONG_STATE;
    (*d)["erase"] = {
        {"type", c.mboxByte(4)}, {"patternA", c.mboxByte(5)}, {"patternB", c.mboxByte(6)}, {"ause", c.mboxByte(7)}};
    startDriveOp(c.ctrl, *d, sanitize ? "sanitize" : "erase");
    logDriveEvent(c.ctrl, *d, sanitize ? kEvtSanitizeStarted : kEvtDriveEraseStarted);
    c.changed();
    return VX_STAT_OK;
}

uint32_t eraseAbort(Context& c) {
    uint32_t status;
    json* d = driveByRef(c, c.mboxWord(0), &status);
    if (d == nullptr) return status;
    if (!driveRuns(*d, "erase")) return VX_STAT_WRONG_STATE;
    d->erase("erase");
    endDriveOp(*d, "erase");
    logDriveEvent(c.ctrl, *d, kEvtDriveEraseAborted);
    c.changed();
    return VX_STAT_OK;
}

// The allowed-operations word of the drive in its state.
uint32_t validation(Context& c) {
    json* d = findDrive(c.ctrl, c.mboxU16(0));
    if (d == nullptr) return VX_STAT_DEVICE_NOT_FOUND;
    uint32_t word = driveAllowedOps(c.ctrl, *d);
    return c.reply(&word, sizeof(word));
}

// The drive's SMART/DFF record ("dff", 32 bytes); a drive that keeps none (a hard disk) does not
// answer the read.
uint32_t smartInfo(Context& c) {
    json* d = findDrive(c.ctrl, c.mboxU16(0));
    if (d == nullptr) return VX_STAT_DEVICE_NOT_FOUND;
    uint8_t record[32] = {};
    if (!simhost::fromHex(text(*d, "dff"), record, sizeof(record))) return VX_STAT_INVALID_OPCODE;
    return c.reply(record, sizeof(record));
}

// Counters of 16 bits after a 4-byte head: selector 1 the drive's ("linkErrors") at its device
// id, selector 2 the slot's at its slot number, kept per enclosure and slot in "slotErrors"
// (also for slots without a drive). Byte 0 = 1 resets instead of reading.
uint32_t errorStats(Context& c) {
    const uint8_t selector = c.mboxByte(1);
    if (selector != 1 && selector != 2) return VX_STAT_INVALID_ARGUMENTS;
    if (c.mboxByte(0) > 1) return VX_STAT_INVALID_ARGUMENTS;
    const bool reset = c.mboxByte(0) == 1;
    const uint16_t index = c.mboxU16(2);
    uint8_t reply[516] = {};
    if (selector == 1) {
        json* d = findDrive(c.ctrl, index);
        if (d == nullptr) return VX_STAT_DEVICE_NOT_FOUND;
        // The reply has 256 entries.
        if (index > 0xFF) return VX_STAT_INVALID_ARGUMENTS;
        if (reset) {
            (*d)["linkErrors"] = 0;
            c.changed();
            return VX_STAT_OK;
        }
        uint16_t count = static_cast<uint16_t>(num(*d, "linkErrors"));
        std::memcpy(reply + 4 + 2 * index, &count, 2);
    } else {
        const uint16_t encl = c.mboxU16(4);
        if (index > 0xFF) return VX_STAT_INVALID_ARGUMENTS;
        if (encl != 0xFFFF) {
            json* e = findEnclosure(c.ctrl, encl);
            if (e == nullptr) return VX_STAT_DEVICE_NOT_FOUND;
            if (index >= num(*e, "slots", 0)) return VX_STAT_DEVICE_NOT_FOUND;
        }
        const std::string key = std::to_string(encl) + ":" + std::to_string(index);
        json& slots = c.ctrl["slotErrors"];
        if (!slots.is_object()) slots = json::object();
        if (reset) {
            slots[key] = 0;
            c.changed();
            return VX_STAT_OK;
        }
        uint16_t count = static_cast<uint16_t>(slots.contains(key) ? num(slots, key.c_str()) : 0);
        std::memcpy(reply + 4 + 2 * index, &count, 2);
    }
    if (c.request.data == nullptr) return VX_STAT_INVALID_ARGUMENTS;
    return c.reply(reply, sizeof(reply));
}

const HandlerRow rows[] = {
    {VX_DCMD_PD_REBUILD_START, rebuildStart},
    {VX_DCMD_PD_REBUILD_ABORT, rebuildAbort},
    {VX_DCMD_PD_GET_PROGRESS, progress, kReadsOnly},
    {VX_DCMD_PD_LOCATE_START, locateStart},
    {VX_DCMD_PD_LOCATE_STOP, locateStop},
    {VX_DCMD_PD_SECURE_ERASE_START, eraseStart},
    {VX_DCMD_PD_SECURE_ERASE_ABORT, eraseAbort},
    {VX_DCMD_PD_VALIDATION_GET, validation, kKeepsConfiguration},
    {VX_DCMD_PD_GET_SMART_INFO, smartInfo, kKeepsConfiguration},
    {VX_DCMD_PD_ERROR_STATS, errorStats, kKeepsConfiguration},
};

}  // namespace

const HandlerFamily driveOpHandlers = {"drive operation", rows, sizeof(rows) / sizeof(rows[0])};

}  // namespace simfw
