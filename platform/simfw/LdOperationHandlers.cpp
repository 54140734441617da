// Logical-drive operations: allowed operations, background operations (consistency check,
// initialization, erase, reconstruction) that run in time (platform/simfw/Background.h), and
// the array size.
#include <algorithm>
#include <cstring>
#include <string>

#include "firmware/DcmdOpcodes.h"
#include "firmware/FwStatus.h"
#include "firmware/LdRecords.h"
#include "platform/simfw/Background.h"
#include "platform/simfw/ConfigRules.h"
#include "platform/simfw/DriveOps.h"
#include "platform/simfw/EventLog.h"
#include "platform/simfw/Handlers.h"
#include "platform/simfw/HotSpares.h"
#include "platform/simfw/Model.h"
#include "platform/simfw/OperationTable.h"

namespace simfw {

namespace {

const uint32_t kAllOps = kLdOpCc | kLdOpBgi | kLdOpFgi | kLdOpRecon | kLdOpErase;

const json& listOf(const json& object, const char* list) {
    static const json empty = json::array();
    return object.contains(list) && object[list].is_array() ? object[list] : empty;
}

bool isMissingEntry(const json& entry) { return entry.contains("missing") && entry["missing"] == true; }

json& progressOf(json& ld) {
    if (!ld.contains("progress") || !ld["progress"].is_object()) ld["progress"] = json::object();
    return ld["progress"];
}

// The LD operations: the bit, the name (its member of "timing" and its kind for the operation's
// duration), the progress slot (an erase reports in the consistency-check slot), the events of its
// start, stop, pause, resume and end (0: none), and of its stop when its LD can bear it no longer.
struct LdOp {
    uint32_t bit;
    const char* name;
    const char* entry;
    uint32_t started, aborted, suspended, resumed, done, failed;
};
const LdOp kLdOps[] = {
    {kLdOpCc, "cc", "cc", kEvtCcStarted, kEvtCcAborted, kEvtCcSuspended, kEvtCcResumed, kEvtCcDone, kEvtCcFailed},
    {kLdOpBgi, "bgi", "bgi", kEvtBgiStarted, kEvtBgiAborted, kEvtBgiSuspended, kEvtBgiResumed, kEvtBgiDone,
     kEvtBgiFailed},
    {kLdOpFgi, "fgi", "fgi", kEvtFullInitStarted, kEvtInitAborted, 0, 0, kEvtInitDone, kEvtInitFailed},
    {kLdOpRecon, "recon", "recon", kEvtReconStarted, 0, kEvtReconSuspended, kEvtReconResumed, kEvtReconDone,
     kEvtReconStopped},
    {kLdOpErase, "erase", "cc", kEvtLdEraseStarted, kEvtLdEraseAborted, 0, 0, kEvtLdEraseDone, kEvtLdEraseFailed},
};

void logOp(json& ctrl, const json& ld, uint32_t code) {
    if (code != 0) logLdEvent(ctrl, ld, code);
}

const LdOp& opOf(uint32_t bit) {
    for (const LdOp& op : kLdOps)
        if (op.bit == bit) return op;
    return kLdOps[3];
}

const char* entryOf(uint32_t bit) { return opOf(bit).entry; }
const char* nameOf(uint32_t bit) { return opOf(bit).name; }

std::string secondsOf(uint32_t bit) { return std::string(entryOf(bit)) + "Seconds"; }

const uint32_t kOpBits[] = {kLdOpCc, kLdOpBgi, kLdOpFgi, kLdOpRecon, kLdOpErase};

bool hasTiming(const json& p, uint32_t bit) {
    return p.contains("timing") && p["timing"].is_object() && p["timing"].contains(nameOf(bit)) &&
           p["timing"][nameOf(bit)].is_object();
}

json& timingOf(json& p, uint32_t bit) {
    if (!p.contains("timing") || !p["timing"].is_object()) p["timing"] = json::object();
    return p["timing"][nameOf(bit)];
}

void dropTiming(json& p, uint32_t bits) {
    if (!p.contains("timing") || !p["timing"].is_object()) return;
    for (uint32_t bit : kOpBits)
        if (bits & bit) p["timing"].erase(nameOf(bit));
    if (p["timing"].empty()) p.erase("timing");
}

uint64_t runningOps(const json& p) { return num(p, "activeOps") | num(p, "pausedOps"); }

// The operations that reached their end and still report complete: they run no more.
uint64_t finishedOps(const json& p) {
    uint64_t bits = 0;
    for (uint32_t bit : kOpBits)
        if (memberOf(memberOf(p, "timing"), nameOf(bit)).contains("doneAt")) bits |= bit;
    return bits;
}

// A finished operation that still reports complete gives way to a new one.
void dropFinished(json& p) {
    const uint64_t done = finishedOps(p);
    for (uint32_t bit : kOpBits) {
        if ((done & bit) == 0) continue;
        p["activeOps"] = num(p, "activeOps") & ~uint64_t(bit);
        if (num(p, "pausedOps") & bit) p["pausedOps"] = num(p, "pausedOps") & ~uint64_t(bit);
        p[entryOf(bit)] = 0;
        p[secondsOf(bit)] = 0;
        dropTiming(p, bit);
    }
}

// What the LD's drive group runs lets an operation of the bit start beside it (a check and a
// background initialization need only the LD to themselves).
uint32_t groupAdmitsLdOp(const json& ctrl, const json& ld, uint32_t bit) {
    const json& spans = listOf(ld, "spans");
    if (spans.empty() || (bit & (kLdOpRecon | kLdOpFgi | kLdOpErase)) == 0) return VX_STAT_OK;
    return groupAdmits(ctrl, num(spans[0], "array", 0xFFFF),
                       bit == kLdOpRecon ? GroupStart::Reconstruction : GroupStart::Initialization, &ld);
}

// Takes the spares the rows of the LD's group wait for once what held them back has ended.
void rebuildGroupOntoSpares(json& ctrl, const json& ld) {
    const json& spans = listOf(ld, "spans");
    if (spans.empty()) return;
    for (uint64_t ref : groupArrays(ctrl, num(spans[0], "array", 0xFFFF)))
        if (json* a = findArray(ctrl, static_cast<uint32_t>(ref))) rebuildArrayOntoSpares(ctrl, *a);
}

}  // namespace

uint32_t runningLdOps(const json& ld) {
    const json& p = memberOf(ld, "progress");
    return static_cast<uint32_t>(runningOps(p) & ~finishedOps(p)) & kAllOps;
}

uint32_t startLdOperation(json& ctrl, json& ld, uint32_t bit) {
    const uint8_t state = ldState(ctrl, ld);
    if (state == kLdOffline) return VX_STAT_WRONG_STATE;
    // A check needs every member: a degraded LD has no redundancy to check against, and a
    // reconstruction would lay its data over the missing one.
    if ((bit == kLdOpCc || bit == kLdOpRecon) && state != kLdOptimal) return VX_STAT_WRONG_STATE;
    // One operation at a time: a background initialization is one too.
    if (runningLdOps(ld) != 0) return VX_STAT_RESOURCE_IN_USE;
    const uint32_t admitted = groupAdmitsLdOp(ctrl, ld, bit);
    if (admitted != VX_STAT_OK) return admitted;
    json& p = progressOf(ld);
    dropFinished(p);
    p["activeOps"] = num(p, "activeOps") | bit;
    p[entryOf(bit)] = 0;
    timingOf(p, bit) = startTiming(ctrl, nameOf(bit));
    p[secondsOf(bit)] = num(timingOf(p, bit), "secondsFrom");
    logOp(ctrl, ld, opOf(bit).started);
    return VX_STAT_OK;
}

namespace {

// Starts an operation; one already running or paused (or an offline LD) refuses.
uint32_t start(Context& c, uint32_t bit) {
    json* ld = nullptr;
    uint32_t status = ldByReference(c, &ld);
    if (status != VX_STAT_OK) return status;
    status = startLdOperation(c.ctrl, *ld, bit);
    if (status == VX_STAT_OK) c.changed();
    return status;
}

// Ends the operations of `bits` that run or are paused; none of them: refused.
uint32_t stop(Context& c, uint32_t bits) {
    json* ld = nullptr;
    uint32_t status = ldByReference(c, &ld);
    if (status != VX_STAT_OK) return status;
    json& p = progressOf(*ld);
    if (!(runningOps(p) & bits)) return VX_STAT_WRONG_STATE;
    for (uint32_t bit : kOpBits)
        if ((runningOps(p) & bits & bit) && !memberOf(memberOf(p, "timing"), nameOf(bit)).contains("doneAt"))
            logOp(c.ctrl, *ld, opOf(bit).aborted);
    p["activeOps"] = num(p, "activeOps") & ~uint64_t(bits);
    p["pausedOps"] = num(p, "pausedOps") & ~uint64_t(bits);
    dropTiming(p, bits);
    // A row of the group that waited for an initialization or an erase takes its spare now.
    if (bits & (kLdOpFgi | kLdOpErase)) rebuildGroupOntoSpares(c.ctrl, *ld);
    c.changed();
    return VX_STAT_OK;
}

void setBit(uint32_t& ops, uint32_t bit, bool on) { ops = on ? (ops | (1u << bit)) : (ops & ~(1u << bit)); }

// Whether another LD lies on an array of this one: the array keeps one level and its size, so
// none of its LDs is reconstructed.
bool sharesArray(const json& ctrl, const json& ld) {
    for (const json& span : listOf(ld, "spans"))
        for (const json& other : listOf(ctrl, "logicalDrives")) {
            if (num(other, "targetId") == num(ld, "targetId")) continue;
            for (const json& s : listOf(other, "spans"))
                if (num(s, "array", 0xFFFF) == num(span, "array", 0xFFFF)) return true;
        }
    return false;
}

// The allowed operations: the scenario's word, or the one the LD's operations give.
uint32_t derivedAllowedOps(const json& ctrl, const json& ld) {
    if (ld.contains("allowedOps")) return static_cast<uint32_t>(num(ld, "allowedOps"));
    const json& p = memberOf(ld, "progress");
    const uint32_t done = static_cast<uint32_t>(finishedOps(p));
    const uint32_t active = static_cast<uint32_t>(num(p, "activeOps")) & ~done;
    const uint32_t paused = static_cast<uint32_t>(num(p, "pausedOps")) & ~done;
    const uint32_t running = active | paused;
    uint32_t ops = 0xFFFFFFFFu & ~(1u << 24);
    const bool busy = (running & kAllOps) != 0;
    setBit(ops, 0, !busy);
    setBit(ops, 1, (running & kLdOpFgi) != 0);
    setBit(ops, 2, !busy && ldState(ctrl, ld) == kLdOptimal);
    setBit(ops, 3, (running & kLdOpCc) != 0);
    setBit(ops, 4,
           !busy && ldState(ctrl, ld) == kLdOptimal && !sharesArray(ctrl, ld) && listOf(ld, "spans").size() == 1);
    setBit(ops, 17, (active & (kLdOpCc | kLdOpBgi)) != 0);
    setBit(ops, 18, (paused & (kLdOpCc | kLdOpBgi)) != 0);
    setBit(ops, 21, !busy);
    setBit(ops, 22, (running & kLdOpErase) != 0);
    return ops;
}

uint32_t allowedOps(Context& c) {
    json* ld = findLd(c.ctrl, c.mboxByte(0));
    if (ld == nullptr) return VX_STAT_DEVICE_NOT_FOUND;
    uint8_t words[8] = {};
    uint32_t ops = derivedAllowedOps(c.ctrl, *ld);
    std::memcpy(words, &ops, 4);
    // The second read (8 bytes) is the extended word.
    if (c.request.length >= 8) {
        std::memset(words, 0, sizeof(words));
        words[4] = static_cast<uint8_t>(num(*ld, "allowedOpsExt"));
    }
    return c.reply(words, c.request.length >= 8 ? 8 : 4);
}

// A consistency-check abort also ends a background initialisation.
uint32_t ccAbort(Context& c) { return stop(c, kLdOpCc | kLdOpBgi); }
uint32_t ccStart(Context& c) { return start(c, kLdOpCc); }
uint32_t initAbort(Context& c) { return stop(c, kLdOpFgi); }
uint32_t eraseAbort(Context& c) { return stop(c, kLdOpErase); }

// Byte 4: 0 fast (done at once, the data area cleared), 1 full (a foreground initialization).
uint32_t initStart(Context& c) {
    if (c.mboxByte(4) == 1) return start(c, kLdOpFgi);
    json* ld = nullptr;
    uint32_t status = ldByReference(c, &ld);
    if (status != VX_STAT_OK) return status;
    if (ldState(c.ctrl, *ld) == kLdOffline) return VX_STAT_WRONG_STATE;
    if (runningLdOps(*ld) != 0) return VX_STAT_RESOURCE_IN_USE;
    status = groupAdmitsLdOp(c.ctrl, *ld, kLdOpFgi);
    if (status != VX_STAT_OK) return status;
    (*ld)["image"] = "blank";
    (*ld)["consistent"] = 1;
    logLdEvent(c.ctrl, *ld, kEvtFastInitStarted);
    logLdEvent(c.ctrl, *ld, kEvtInitDone);
    c.changed();
    return VX_STAT_OK;
}

// Byte 4 the erase type (0, 1, 2 or 0x80), bytes 5 and 6 the patterns; the patterns are kept.
uint32_t eraseStart(Context& c) {
    const uint8_t kind = c.mboxByte(4);
    if (kind != 0 && kind != 1 && kind != 2 && kind != 0x80) return VX_STAT_INVALID_ARGUMENTS;
    uint32_t status = start(c, kLdOpErase);
    if (status != VX_STAT_OK) return status;
    json* ld = findLd(c.ctrl, c.mboxByte(0));
    (*ld)["erase"] = {{"type", kind}, {"patternA", c.mboxByte(5)}, {"patternB", c.mboxByte(6)}};
    return VX_STAT_OK;
}

// Drives a level needs at least, or 0 for a level the firmware does not build.
uint32_t minimumDrives(uint8_t prl) {
    switch (prl) {
        case 0:
            return 1;
        case 1:
        case 0x11:
            return 2;
        case 5:
            return 3;
        case 6:
            return 4;
        default:
            return 0;
    }
}

// Per-drive blocks free behind the LD's span on its array.
uint64_t freeBehindSpan(json& ctrl, const json& span) {
    const uint32_t ref = static_cast<uint32_t>(num(span, "array", 0xFFFF));
    const json* a = findArray(ctrl, ref);
    if (a == nullptr) return 0;
    const uint64_t end = num(span, "startBlock") + num(span, "blocks");
    uint64_t limit = num(*a, "sizeBlocks");
    for (const json& other : listOf(ctrl, "logicalDrives"))
        for (const json& s : listOf(other, "spans"))
            if (num(s, "array", 0xFFFF) == ref && num(s, "startBlock") >= end && num(s, "startBlock") < limit)
                limit = num(s, "startBlock");
    return limit > end ? limit - end : 0;
}

// Per-drive blocks every span of the LD has free behind it: the spans grow evenly.
uint64_t freeBehind(json& ctrl, const json& ld) {
    const json& spans = listOf(ld, "spans");
    if (spans.empty()) return 0;
    uint64_t free = ~uint64_t(0);
    for (const json& span : spans) free = std::min(free, freeBehindSpan(ctrl, span));
    return free;
}

// Blocks per drive the span of a one-span LD takes to hold `held` blocks at `level` over `drives`
// drives: no fewer than it has (a level of more data drives keeps them and the LD grows).
uint64_t spanBlocksFor(const json& span, uint64_t held, uint8_t level, uint32_t drives) {
    const uint64_t data = dataDrives(level, drives);
    if (data == 0) return ~uint64_t(0);
    return std::max(num(span, "blocks"), (held + data - 1) / data);
}

// The request (136 bytes): LD reference, byte 4 op (1 add, 2 remove, 0 none), byte 5 the new
// level, byte 6 the drive count, byte 7 the percentage of the free space (op 0), then 32 entries
// of device id and sequence number.
uint32_t reconStart(Context& c) {
    uint8_t record[136];
    if (!c.take(record, sizeof(record))) return VX_STAT_INVALID_ARGUMENTS;
    uint32_t ref;
    std::memcpy(&ref, record, 4);
    if (ref != c.mboxWord(0)) return VX_STAT_INVALID_ARGUMENTS;
    const uint8_t op = record[4], level = record[5], count = record[6], percent = record[7];
    if (count > 32 || op > 2 || percent > 100) return VX_STAT_INVALID_ARGUMENTS;
    json* ld = nullptr;
    uint32_t status = ldByReference(c, &ld);
    if (status != VX_STAT_OK) return status;
    const json& spans = listOf(*ld, "spans");
    const json* a = spans.empty() ? nullptr : findArray(c.ctrl, static_cast<uint32_t>(num(spans[0], "array", 0xFFFF)));
    if (a == nullptr) return VX_STAT_INVALID_ARRAY;
    // A spanned LD keeps its spans even: it changes no level or drives (an expansion grows every span).
    if (sharesArray(c.ctrl, *ld) || (spans.size() != 1 && (op != 0 || level != num(memberOf(*ld, "raid"), "primary"))))
        return VX_STAT_WRONG_STATE;
    json drives = json::array();
    uint32_t members = static_cast<uint32_t>(listOf(*a, "drives").size());
    const VX_CTRL_INFO info = buildCtrlInfo(c.ctrl);
    for (uint8_t i = 0; i < count; ++i) {
        uint16_t id = static_cast<uint16_t>(record[8 + 4 * i] | (record[9 + 4 * i] << 8));
        uint16_t seq = static_cast<uint16_t>(record[10 + 4 * i] | (record[11 + 4 * i] << 8));
        const json* d = findDrive(c.ctrl, id);
        if (d == nullptr) return VX_STAT_DEVICE_NOT_FOUND;
        // A stale sequence number names a drive that has changed since.
        if (seq != num(*d, "seqNum")) return VX_STAT_INVALID_ARGUMENTS;
        const json* holder = arrayOfDrive(c.ctrl, id);
        if (std::find(drives.begin(), drives.end(), json(id)) != drives.end()) return VX_STAT_RESOURCE_IN_USE;
        // A drive joins the array as it would a new one: free, and fit to stand beside its members.
        if (op == 1) {
            const uint32_t fits = checkJoiner(c.ctrl, info, *a, *d);
            if (fits != VX_STAT_OK) return fits;
        }
        if (op == 2 && holder != a) return VX_STAT_INVALID_ARGUMENTS;
        drives.push_back(id);
    }
    if ((op == 1 || op == 2) && count == 0) return VX_STAT_INVALID_ARGUMENTS;
    const uint32_t after = op == 1 ? members + count : (op == 2 ? members - count : members);
    const uint32_t needed = minimumDrives(level);
    if (needed == 0 || after < needed || ((level == 1) && after != 2)) return VX_STAT_WRONG_RAID_LEVEL;
    if (op == 0 && percent > 0 && freeBehind(c.ctrl, *ld) == 0) return VX_STAT_NOT_ENOUGH_CAPACITY;
    // The new layout holds the LD's data from its first block within the array's size per drive
    // (a spanned LD keeps its level).
    const uint64_t perDrive = spanBlocksFor(spans[0], ldSize(c.ctrl, *ld), level, after);
    if (spans.size() == 1 &&
        (perDrive > num(*a, "sizeBlocks") || num(spans[0], "startBlock") > num(*a, "sizeBlocks") - perDrive))
        return VX_STAT_NOT_ENOUGH_CAPACITY;
    status = start(c, kLdOpRecon);
    if (status != VX_STAT_OK) return status;
    ld = findLd(c.ctrl, ldReferenceTarget(ref));
    (*ld)["recon"] = {{"op", op}, {"newPrl", level}, {"drives", drives}, {"percent", percent}};
    // Added drives are members from the start: online in the array, the LD's data on the rows it
    // had until the reconstruction ends.
    if (op == 1) {
        (*ld)["recon"]["rows"] = members;
        json* grown = findArray(c.ctrl, static_cast<uint32_t>(num(spans[0], "array", 0xFFFF)));
        for (const json& id : drives) {
            json& d = *findDrive(c.ctrl, id.get<uint32_t>());
            (*grown)["drives"].push_back(memberRow(c.ctrl, num(*grown, "sizeBlocks"), d));
            changeDriveState(c.ctrl, d, kPdOnline);
        }
    }
    return VX_STAT_OK;
}

// A finished reconstruction: the new level, the drives added or removed, the grown span; the array
// the LD lies on then, or null.
json* applyRecon(json& ctrl, json& ld) {
    if (!ld.contains("recon") || !ld["recon"].is_object()) return nullptr;
    const json r = ld["recon"];
    const uint64_t held = ldSize(ctrl, ld);
    ld.erase("recon");
    const uint8_t op = static_cast<uint8_t>(num(r, "op")), level = static_cast<uint8_t>(num(r, "newPrl"));
    if (!ld.contains("raid") || !ld["raid"].is_object()) ld["raid"] = json::object();
    ld["raid"]["primary"] = level;
    json& spans = ld["spans"];
    if (!spans.is_array() || spans.empty()) return nullptr;
    json* a = findArray(ctrl, static_cast<uint32_t>(num(spans[0], "array", 0xFFFF)));
    if (a == nullptr) return nullptr;
    if (op == 0) {
        // Whole strips of 2^(n-1) KB: 2^n blocks of 512 bytes.
        const uint64_t strip = uint64_t(1) << std::min<uint64_t>(num(ld, "stripSize", 7), 20);
        const uint64_t grow = freeBehind(ctrl, ld) * num(r, "percent") / 100 / strip * strip;
        for (json& span : spans) span["blocks"] = num(span, "blocks") + grow;
    }
    json& members = (*a)["drives"];
    const json none = json::array();
    for (const json& id : op != 0 ? listOf(r, "drives") : none) {
        json* d = findDrive(ctrl, id.get<uint32_t>());
        if (op == 1) {
            // A reconstruction of an older state that left its drives free takes them now, if
            // still free.
            if (d != nullptr && !r.contains("rows") && isFreeDrive(ctrl, *d)) {
                members.push_back(memberRow(ctrl, num(*a, "sizeBlocks"), *d));
                (*d)["state"] = "online";
            }
            continue;
        }
        for (size_t m = 0; m < members.size(); ++m)
            if (!isMissingEntry(members[m]) && num(members[m], "deviceId") == id.get<uint32_t>()) {
                members.erase(m);
                break;
            }
        if (d != nullptr) (*d)["state"] = "unconfiguredGood";
    }
    // The LD keeps what it held: a level of fewer data drives lays it over more blocks per drive.
    if (spans.size() == 1)
        spans[0]["blocks"] = spanBlocksFor(spans[0], held, level, static_cast<uint32_t>(members.size()));
    // A level without redundancy has nothing for a dedicated spare to stand in for.
    if (membersTolerated(level, static_cast<uint32_t>(members.size())) == 0)
        releaseDedicatedSpares(ctrl, static_cast<uint32_t>(num(*a, "ref")));
    return a;
}

// Byte 4: 0 pauses, 1 resumes; the operations move between the active and the paused word.
uint32_t suspendResume(Context& c, uint32_t bits) {
    json* ld = nullptr;
    uint32_t status = ldByReference(c, &ld);
    if (status != VX_STAT_OK) return status;
    json& p = progressOf(*ld);
    const bool pause = c.mboxByte(4) == 0;
    const uint64_t from = num(p, pause ? "activeOps" : "pausedOps") & bits & ~finishedOps(p);
    if (from == 0) return VX_STAT_WRONG_STATE;
    p[pause ? "activeOps" : "pausedOps"] = num(p, pause ? "activeOps" : "pausedOps") & ~from;
    p[pause ? "pausedOps" : "activeOps"] = num(p, pause ? "pausedOps" : "activeOps") | from;
    for (uint32_t bit : kOpBits) {
        if (!(from & bit) || !hasTiming(p, bit)) continue;
        json& t = timingOf(p, bit);
        if (pause)
            pauseTiming(t, static_cast<uint16_t>(num(p, entryOf(bit))),
                        static_cast<uint16_t>(num(p, secondsOf(bit).c_str())));
        else
            resumeTiming(t);
    }
    for (uint32_t bit : kOpBits)
        if (from & bit) logOp(c.ctrl, *ld, pause ? opOf(bit).suspended : opOf(bit).resumed);
    c.changed();
    return VX_STAT_OK;
}

uint32_t bgopSuspendResume(Context& c) { return suspendResume(c, kLdOpCc | kLdOpBgi); }
uint32_t reconSuspendResume(Context& c) { return suspendResume(c, kLdOpRecon); }

// The record as it stands (operations are brought to the host clock when the run starts).
uint32_t progress(Context& c) {
    json* ld = findLd(c.ctrl, c.mboxByte(0));
    if (ld == nullptr) return VX_STAT_DEVICE_NOT_FOUND;
    VX_LD_INFO info;
    buildLdInfo(c.ctrl, *ld, &info);
    if (info.progress.activeOps & kAllOps) c.host.noteRunningOperation();
    return c.reply(&info.progress, sizeof(info.progress));
}

// The array record with a new size per drive: at most the smallest coerced size of its present
// drives, never smaller than the space its LDs hold.
uint32_t arraySizeSet(Context& c) {
    const bool extended = layoutOf(c.ctrl) == ArrayLayout::Extended;
    uint8_t record[sizeof(VX_ARRAY_EXT)] = {};
    const size_t size = extended ? sizeof(VX_ARRAY_EXT) : sizeof(VX_ARRAY);
    if (!c.take(record, size)) return VX_STAT_INVALID_ARGUMENTS;
    uint64_t perDrive;
    std::memcpy(&perDrive, record, 8);
    uint16_t ref;
    std::memcpy(&ref, record + (extended ? 14 : 10), 2);
    json* a = findArray(c.ctrl, ref);
    if (a == nullptr) return VX_STAT_INVALID_ARRAY;
    uint64_t smallest = ~uint64_t(0);
    for (const json& e : listOf(*a, "drives")) {
        if (isMissingEntry(e)) continue;
        const json* d = findDrive(c.ctrl, static_cast<uint32_t>(num(e, "deviceId")));
        if (d != nullptr) smallest = std::min<uint64_t>(smallest, coercedBlocks(c.ctrl, *d));
    }
    if (perDrive > smallest || perDrive < num(*a, "sizeBlocks")) return VX_STAT_INVALID_ARGUMENTS;
    (*a)["sizeBlocks"] = perDrive;
    c.changed();
    return VX_STAT_OK;
}

const HandlerRow rows[] = {
    {VX_DCMD_LD_ALLOWED_OPS_GET, allowedOps, kReadsOnly},
    {VX_DCMD_LD_CC_START, ccStart},
    {VX_DCMD_LD_CC_ABORT, ccAbort},
    {VX_DCMD_LD_INIT_START, initStart},
    {VX_DCMD_LD_INIT_ABORT, initAbort},
    {VX_DCMD_LD_SECURE_ERASE_START, eraseStart},
    {VX_DCMD_LD_SECURE_ERASE_ABORT, eraseAbort},
    {VX_DCMD_LD_RECON_START, reconStart},
    {VX_DCMD_LD_BGOP_SUSPEND_RESUME, bgopSuspendResume},
    {VX_DCMD_LD_RECON_SUSPEND_RESUME, reconSuspendResume},
    {VX_DCMD_LD_GET_PROGRESS, progress, kReadsOnly},
    {VX_DCMD_CFG_ARRAY_04060000, arraySizeSet},
};

}  // namespace

bool advanceLdOperations(json& ctrl, uint64_t now, bool pointInTime) {
    if (!ctrl.contains("logicalDrives") || !ctrl["logicalDrives"].is_array()) return false;
    bool changed = false;
    for (json& ld : ctrl["logicalDrives"]) {
        if (!ld.contains("progress") || !ld["progress"].is_object()) continue;
        json& p = ld["progress"];
        for (uint32_t bit : kOpBits) {
            if (!(runningOps(p) & bit)) continue;
            const bool paused = (num(p, "pausedOps") & bit) != 0;
            // An operation of an older state goes on from where it stands.
            if (!hasTiming(p, bit)) {
                timingOf(p, bit) =
                    continueTiming(ctrl, nameOf(bit), num(p, entryOf(bit)), num(p, secondsOf(bit).c_str()));
                if (paused) timingOf(p, bit).erase("startedAt");
                changed = true;
            }
            json& t = timingOf(p, bit);
            if (t.contains("doneAt")) {
                if (now < num(t, "doneAt") + kCompleteLingerSeconds) continue;
                p["activeOps"] = num(p, "activeOps") & ~uint64_t(bit);
                p["pausedOps"] = num(p, "pausedOps") & ~uint64_t(bit);
                p[entryOf(bit)] = 0;
                p[secondsOf(bit)] = 0;
                dropTiming(p, bit);
                changed = true;
                continue;
            }
            if (paused) continue;
            const TimedProgress at = timedProgress(t, now, pointInTime);
            if (num(p, entryOf(bit)) != at.progress || num(p, secondsOf(bit).c_str()) != at.seconds) changed = true;
            p[entryOf(bit)] = at.progress;
            p[secondsOf(bit)] = at.seconds;
            if (!at.done) continue;
            if (bit == kLdOpErase || bit == kLdOpFgi) ld["image"] = "blank";
            if (bit == kLdOpFgi || bit == kLdOpCc || bit == kLdOpBgi) ld["consistent"] = 1;
            const LdStateWatch watch(ctrl);
            json* reconstructed = bit == kLdOpRecon ? applyRecon(ctrl, ld) : nullptr;
            timingOf(p, bit) = {{"doneAt", now}};
            logOp(ctrl, ld, opOf(bit).done);
            // The LD lies on every row now: its state follows them. A row of the group that lacks its
            // drive takes a spare, which waited for the reconstruction, the initialization or the erase.
            if (reconstructed != nullptr) watch.log(ctrl);
            if (reconstructed != nullptr || bit == kLdOpFgi || bit == kLdOpErase) rebuildGroupOntoSpares(ctrl, ld);
            changed = true;
        }
    }
    return changed;
}

void followLdState(json& ctrl, json& ld, uint8_t from, uint8_t to) {
    if (from == to) return;
    // A check and a background initialization need every member; an initialization, an erase and a
    // reconstruction the LD's data.
    uint32_t lost = 0;
    if (to != kLdOptimal) lost |= kLdOpCc | kLdOpBgi;
    if (to == kLdOffline) lost |= kLdOpFgi | kLdOpErase | kLdOpRecon;
    lost &= runningLdOps(ld);
    if (lost != 0) {
        json& p = ld["progress"];
        for (const LdOp& op : kLdOps)
            if (lost & op.bit) logOp(ctrl, ld, op.failed);
        p["activeOps"] = num(p, "activeOps") & ~uint64_t(lost);
        p["pausedOps"] = num(p, "pausedOps") & ~uint64_t(lost);
        // A reconstruction keeps the layout it stands in, the LD its size, and the progress reached.
        dropTiming(p, lost);
    }
    // The LD back, its reconstruction goes on from there.
    if (from != kLdOffline || to == kLdOffline || !simcore::hasMember(ld, "recon") ||
        (runningLdOps(ld) & kLdOpRecon) != 0 || groupAdmitsLdOp(ctrl, ld, kLdOpRecon) != VX_STAT_OK)
        return;
    json& p = progressOf(ld);
    p["activeOps"] = num(p, "activeOps") | kLdOpRecon;
    timingOf(p, kLdOpRecon) = continueTiming(ctrl, "recon", num(p, "recon"), num(p, "reconSeconds"));
    logOp(ctrl, ld, kEvtReconResumed);
}

const HandlerFamily ldOperationHandlers = {"logical-drive operation", rows, sizeof(rows) / sizeof(rows[0])};

}  // namespace simfw
