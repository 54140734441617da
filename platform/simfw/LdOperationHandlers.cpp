// Logical-drive operations: allowed operations, background operations (consistency check,
// initialization, erase, reconstruction) with progress that advances by one step per run, and
// the sector image behind READ(10) to a logical drive.
#include <cstring>

#include "firmware/DcmdOpcodes.h"
#include "firmware/FwStatus.h"
#include "firmware/LdRecords.h"
#include "platform/simfw/Handlers.h"
#include "platform/simfw/LdBlocks.h"
#include "platform/simfw/Model.h"

namespace simfw {

namespace {

const uint32_t kProgressStep = 16384;

json& progressOf(json& ld) {
    if (!ld.contains("progress") || !ld["progress"].is_object()) ld["progress"] = json::object();
    return ld["progress"];
}

const char* entryOf(uint32_t bit) {
    switch (bit) {
        case kLdOpCc:
        case kLdOpErase:
            return "cc";
        case kLdOpBgi:
            return "bgi";
        case kLdOpFgi:
            return "fgi";
        default:
            return "recon";
    }
}

// Starts an operation; one already running (or an offline LD) refuses.
uint32_t start(Context& c, uint32_t bit) {
    json* ld = nullptr;
    uint32_t status = ldByReference(c, &ld);
    if (status != VX_STAT_OK) return status;
    if (ldState(c.ctrl, *ld) == kLdOffline) return VX_STAT_WRONG_STATE;
    json& p = progressOf(*ld);
    if (num(p, "activeOps") & (kLdOpCc | kLdOpFgi | kLdOpRecon | kLdOpErase)) return VX_STAT_RESOURCE_IN_USE;
    p["activeOps"] = num(p, "activeOps") | bit;
    p[entryOf(bit)] = 0;
    c.changed();
    return VX_STAT_OK;
}

uint32_t stop(Context& c, uint32_t bit) {
    json* ld = nullptr;
    uint32_t status = ldByReference(c, &ld);
    if (status != VX_STAT_OK) return status;
    json& p = progressOf(*ld);
    if (!(num(p, "activeOps") & bit)) return VX_STAT_WRONG_STATE;
    p["activeOps"] = num(p, "activeOps") & ~uint64_t(bit);
    p["pausedOps"] = num(p, "pausedOps") & ~uint64_t(bit);
    c.changed();
    return VX_STAT_OK;
}

uint32_t allowedOps(Context& c) {
    json* ld = findLd(c.ctrl, c.mboxByte(0));
    if (ld == nullptr) return VX_STAT_DEVICE_NOT_FOUND;
    uint8_t words[8] = {};
    uint32_t ops = static_cast<uint32_t>(num(*ld, "allowedOps", 0xFFFFFFFFu & ~(1u << 24)));
    std::memcpy(words, &ops, 4);
    // The second read (8 bytes) is the extended word.
    if (c.request.length >= 8) {
        std::memset(words, 0, sizeof(words));
        words[4] = static_cast<uint8_t>(num(*ld, "allowedOpsExt"));
    }
    return c.reply(words, c.request.length >= 8 ? 8 : 4);
}

uint32_t ccStart(Context& c) { return start(c, kLdOpCc); }
uint32_t ccAbort(Context& c) { return stop(c, kLdOpCc); }
uint32_t initAbort(Context& c) { return stop(c, kLdOpFgi); }
uint32_t eraseAbort(Context& c) { return stop(c, kLdOpErase); }

// Byte 4: 0 fast (done at once, the data area cleared), 1 full (a foreground initialization).
uint32_t initStart(Context& c) {
    if (c.mboxByte(4) == 1) return start(c, kLdOpFgi);
    json* ld = nullptr;
    uint32_t status = ldByReference(c, &ld);
    if (status != VX_STAT_OK) return status;
    (*ld)["image"] = "blank";
    c.changed();
    return VX_STAT_OK;
}

// Byte 4 the erase type, bytes 5 and 6 the patterns; the patterns are kept.
uint32_t eraseStart(Context& c) {
    uint32_t status = start(c, kLdOpErase);
    if (status != VX_STAT_OK) return status;
    json* ld = findLd(c.ctrl, c.mboxByte(0));
    (*ld)["erase"] = {{"type", c.mboxByte(4)}, {"patternA", c.mboxByte(5)}, {"patternB", c.mboxByte(6)}};
    return VX_STAT_OK;
}

uint32_t reconStart(Context& c) {
    uint8_t record[136];
    if (!c.take(record, sizeof(record))) return VX_STAT_INVALID_ARGUMENTS;
    uint32_t ref;
    std::memcpy(&ref, record, 4);
    if (ref != c.mboxWord(0)) return VX_STAT_INVALID_ARGUMENTS;
    uint8_t count = record[6];
    if (count > 32) return VX_STAT_INVALID_ARGUMENTS;
    json drives = json::array();
    for (uint8_t i = 0; i < count; ++i) {
        uint16_t id = static_cast<uint16_t>(record[8 + 4 * i] | (record[9 + 4 * i] << 8));
        if (findDrive(c.ctrl, id) == nullptr) return VX_STAT_DEVICE_NOT_FOUND;
        drives.push_back(id);
    }
    uint32_t status = start(c, kLdOpRecon);
    if (status != VX_STAT_OK) return status;
    json* ld = findLd(c.ctrl, ldReferenceTarget(ref));
    (*ld)["recon"] = {{"op", record[4]}, {"newPrl", record[5]}, {"drives", drives}, {"percent", record[7]}};
    return VX_STAT_OK;
}

// Byte 4: 0 suspend, 1 resume.
uint32_t suspendResume(Context& c, uint32_t bits) {
    json* ld = nullptr;
    uint32_t status = ldByReference(c, &ld);
    if (status != VX_STAT_OK) return status;
    json& p = progressOf(*ld);
    uint64_t running = num(p, "activeOps") & bits;
    if (running == 0) return VX_STAT_WRONG_STATE;
    p["pausedOps"] = c.mboxByte(4) == 0 ? (num(p, "pausedOps") | running) : (num(p, "pausedOps") & ~running);
    c.changed();
    return VX_STAT_OK;
}

uint32_t bgopSuspendResume(Context& c) { return suspendResume(c, kLdOpCc | kLdOpBgi); }
uint32_t reconSuspendResume(Context& c) { return suspendResume(c, kLdOpRecon); }

// The progress record; every running operation that is not paused goes one step on, and one
// that reaches the end is done (an erase leaves a blank image).
uint32_t progress(Context& c) {
    json* ld = findLd(c.ctrl, c.mboxByte(0));
    if (ld == nullptr) return VX_STAT_DEVICE_NOT_FOUND;
    VX_LD_INFO info;
    buildLdInfo(c.ctrl, *ld, &info);
    uint32_t status = c.reply(&info.progress, sizeof(info.progress));
    // Nothing running: the query changes nothing.
    if ((info.progress.activeOps & ~info.progress.pausedOps) == 0) return status;
    json& p = progressOf(*ld);
    uint64_t active = num(p, "activeOps"), paused = num(p, "pausedOps");
    for (uint32_t bit : {kLdOpCc, kLdOpBgi, kLdOpFgi, kLdOpRecon, kLdOpErase}) {
        if (!(active & bit) || (paused & bit)) continue;
        uint64_t next = num(p, entryOf(bit)) + kProgressStep;
        if (next >= 65535) {
            active &= ~uint64_t(bit);
            p[entryOf(bit)] = 0;
            if (bit == kLdOpErase || bit == kLdOpFgi) (*ld)["image"] = "blank";
        } else {
            p[entryOf(bit)] = next;
        }
    }
    p["activeOps"] = active;
    c.changed();
    return status;
}

const HandlerRow rows[] = {
    {VX_DCMD_LD_ALLOWED_OPS_GET, allowedOps},
    {VX_DCMD_LD_CC_START, ccStart},
    {VX_DCMD_LD_CC_ABORT, ccAbort},
    {VX_DCMD_LD_INIT_START, initStart},
    {VX_DCMD_LD_INIT_ABORT, initAbort},
    {VX_DCMD_LD_SECURE_ERASE_START, eraseStart},
    {VX_DCMD_LD_SECURE_ERASE_ABORT, eraseAbort},
    {VX_DCMD_LD_RECON_START, reconStart},
    {VX_DCMD_LD_BGOP_SUSPEND_RESUME, bgopSuspendResume},
    {VX_DCMD_LD_RECON_SUSPEND_RESUME, reconSuspendResume},
    {VX_DCMD_LD_GET_PROGRESS, progress},
};

}  // namespace

const HandlerFamily ldOperationHandlers = {"logical-drive operation", rows, sizeof(rows) / sizeof(rows[0])};

}  // namespace simfw
