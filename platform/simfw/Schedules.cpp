// The patrol-read and consistency-check schedules of the simulated controller.
#include "platform/simfw/Schedules.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "firmware/Battery.h"
#include "firmware/FwStatus.h"
#include "firmware/LdRecords.h"
#include "firmware/PdInfo.h"
#include "platform/simfw/Background.h"
#include "platform/simfw/Clock.h"
#include "platform/simfw/ConfigEvents.h"
#include "platform/simfw/DriveOps.h"
#include "platform/simfw/EventLog.h"
#include "platform/simfw/Model.h"

namespace simfw {

namespace {

// Where a schedule lives: its profile member, the record written last, the long form's size and
// the offset of its times there (the 120-byte form has them at 104).
struct ScheduleForm {
    const char* profileMember;
    const char* record;
    size_t longSize;
    size_t longAt;
};
const ScheduleForm kPatrolRead = {"patrolRead", "patrolReadRecord", 208, 196};
const ScheduleForm kCcSchedule = {"consistencyCheck", "ccScheduleRecord", 168, 152};

// The state byte of both status records; the consistency-check schedule's aborted state.
const uint8_t kScheduleStopped = 0, kScheduleActive = 2, kCcScheduleAborted = 3;
// The consistency-check schedule's sequential mode (2 is concurrent).
const uint8_t kCcSequential = 1;

struct Schedule {
    uint8_t mode = 0;
    uint32_t next = 0;
    uint32_t interval = 0;
    std::vector<uint16_t> excluded;  // target ids
};

size_t recordSize(const json& ctrl, const ScheduleForm& f) {
    const json& r = memberOf(profileOf(ctrl), f.record);
    if (!r.is_string()) return 0;
    const size_t n = r.get<std::string>().size() / 2;
    return n == 120 || n == f.longSize ? n : 0;
}

Schedule readSchedule(const json& ctrl, const ScheduleForm& f) {
    Schedule s;
    const size_t size = recordSize(ctrl, f);
    if (size == 0) {
        const json& p = memberOf(profileOf(ctrl), f.profileMember);
        s.mode = static_cast<uint8_t>(num(p, "mode"));
        s.next = static_cast<uint32_t>(num(p, "nextStart"));
        s.interval = static_cast<uint32_t>(num(p, "interval"));
        return s;
    }
    std::vector<uint8_t> r(size);
    loadRecord(ctrl, f.record, r.data(), r.size());
    const size_t at = size == 120 ? 104 : f.longAt;
    s.mode = r[0];
    std::memcpy(&s.next, r.data() + at, 4);
    std::memcpy(&s.interval, r.data() + at + 4, 4);
    if (size == 120) {
        for (uint16_t t = 0; t < 256; ++t)
            if (r[8 + t / 8] & (1u << (t % 8))) s.excluded.push_back(t);
    } else {
        for (size_t k = 0; k < r[3] && 4 + 2 * k + 1 < at; ++k)
            s.excluded.push_back(static_cast<uint16_t>(r[4 + 2 * k] | (r[5 + 2 * k] << 8)));
    }
    return s;
}

void writeNext(json& ctrl, const ScheduleForm& f, uint32_t next) {
    const size_t size = recordSize(ctrl, f);
    if (size == 0) {
        ctrl["profile"][f.profileMember]["nextStart"] = next;
        return;
    }
    std::vector<uint8_t> r(size);
    loadRecord(ctrl, f.record, r.data(), r.size());
    std::memcpy(r.data() + (size == 120 ? 104 : f.longAt), &next, 4);
    storeRecord(ctrl, f.record, r.data(), r.size());
}

// The first start after `now` on the schedule's grid; 0 when it runs once.
uint32_t nextAfter(const Schedule& s, uint64_t now) {
    if (s.interval == 0 || s.interval == 0xFFFFFFFFu) return 0;
    const uint64_t steps = (now - s.next) / s.interval + 1;
    const uint64_t next = s.next + steps * s.interval;
    return next > 0xFFFFFFFFu ? 0 : static_cast<uint32_t>(next);
}

bool due(const Schedule& s, uint64_t now) { return s.next != 0 && now >= s.next; }

bool excluded(const Schedule& s, uint64_t targetId) {
    for (uint16_t t : s.excluded)
        if (t == targetId) return true;
    return false;
}

// Starts the check of the first LD of `queue` that takes one; the rest stay queued. True when
// one started.
bool startNextQueued(json& ctrl, json& queue, json& started) {
    while (!queue.empty()) {
        uint64_t target = 0;
        const bool read = simhost::readNumber(queue[0], &target);
        queue.erase(queue.begin());
        json* ld = read ? findLd(ctrl, static_cast<uint32_t>(target)) : nullptr;
        if (ld != nullptr && startLdOperation(ctrl, *ld, kLdOpCc) == VX_STAT_OK) {
            started.push_back(target);
            return true;
        }
    }
    return false;
}

// A scheduled check runs on every redundant LD that is not excluded: all at once (concurrent), or
// one after another in target-id order (sequential, the rest in "queuedLds"); an LD that is not
// optimal or runs something when its turn comes is left out. The schedule's status
// ("ccScheduleStatus") is active while the LDs it started ("passLds") check; one that has none
// to check counts as an iteration at once.
void startScheduledChecks(json& ctrl, const Schedule& s) {
    json queue = json::array();
    if (ctrl.contains("logicalDrives") && ctrl["logicalDrives"].is_array())
        for (const json& ld : ctrl["logicalDrives"])
            if (!(num(ld, "flashVd") & 0x04) && redundantLevel(ld) && !excluded(s, num(ld, "targetId")))
                queue.push_back(num(ld, "targetId"));
    if (s.mode == kCcSequential)
        std::sort(queue.begin(), queue.end(),
                  [](const json& a, const json& b) { return a.get<uint64_t>() < b.get<uint64_t>(); });
    json started = json::array();
    if (s.mode == kCcSequential)
        startNextQueued(ctrl, queue, started);
    else
        while (!queue.empty()) startNextQueued(ctrl, queue, started);
    json& status = ctrl["ccScheduleStatus"];
    status["done"] = 0;
    status.erase("queuedLds");
    if (started.empty()) {
        status["state"] = kScheduleStopped;
        status["iterations"] = num(status, "iterations") + 1;
        return;
    }
    status["state"] = kScheduleActive;
    status["passLds"] = started;
    if (!queue.empty()) status["queuedLds"] = queue;
}

// Whether every LD on the array is on the schedule's excluded list (an array without LDs is not).
bool arrayExcluded(const json& ctrl, const json& array, const Schedule& s) {
    bool any = false;
    const json& lds = memberOf(ctrl, "logicalDrives");
    if (!lds.is_array()) return false;
    for (const json& ld : lds) {
        const json& spans = memberOf(ld, "spans");
        if (!spans.is_array()) continue;
        for (const json& span : spans)
            if (num(span, "array", 0xFFFF) == num(array, "ref")) {
                if (!excluded(s, num(ld, "targetId"))) return false;
                any = true;
            }
    }
    return any;
}

// The clock the schedules follow: the controller clock when it runs (set, so it runs from the
// set), the host clock when the controller keeps none; false for a clock that stands (a
// "clockSeconds", a "controllerTime" never set, a current time "infoBytes" write), which never
// passes a next start.
bool runningClock(const json& ctrl, uint64_t* now) {
    const json& p = profileOf(ctrl);
    if (memberOf(memberOf(p, "infoBytes"), "1460").is_string()) return false;
    if (!controllerClock(ctrl, now)) {
        *now = hostSeconds2000();
        return true;
    }
    return p.contains("controllerTime") && p.contains("controllerTimeSetAt");
}

}  // namespace

bool startPatrolReadPass(json& ctrl) {
    if (num(memberOf(ctrl, "patrolReadStatus"), "state") == kScheduleActive) return false;
    const Schedule pr = readSchedule(ctrl, kPatrolRead);
    json& status = ctrl["patrolReadStatus"];
    status["state"] = kScheduleActive;
    // The present members of the arrays the pass reads (a drive is in one array at most).
    std::set<uint64_t> members;
    for (const json& array : memberOf(ctrl, "arrays"))
        if (!arrayExcluded(ctrl, array, pr))
            for (const json& row : memberOf(array, "drives"))
                if (memberOf(row, "missing") != true) members.insert(num(row, "deviceId", 0xFFFF));
    uint64_t count = 0;
    const json timing = startTiming(ctrl, "patrolRead");
    if (ctrl.contains("drives") && ctrl["drives"].is_array())
        for (json& d : ctrl["drives"]) {
            if (driveFwState(d) != kPdOnline || members.count(static_cast<uint32_t>(num(d, "deviceId"))) == 0) continue;
            startDriveOp(d, "patrolRead", timing);
            ++count;
        }
    status["done"] = 0;
    status["passDrives"] = count;
    logControllerEvent(ctrl, kEvtPatrolReadStarted);
    return true;
}

bool followScheduledChecks(json& ctrl) {
    if (!memberOf(memberOf(ctrl, "ccScheduleStatus"), "passLds").is_array()) return false;
    json& status = ctrl["ccScheduleStatus"];
    json left = json::array();
    for (const json& id : status["passLds"]) {
        uint64_t target = 0;
        if (!simhost::readNumber(id, &target)) continue;
        const json* ld = findLd(ctrl, static_cast<uint32_t>(target));
        if (ld == nullptr) continue;  // deleted meanwhile: it leaves the pass
        const json& p = memberOf(*ld, "progress");
        const bool running = ((num(p, "activeOps") | num(p, "pausedOps")) & kLdOpCc) != 0;
        // A check that reached its end reports complete for a while: it is done.
        if (running && memberOf(memberOf(p, "timing"), "cc").contains("doneAt"))
            status["done"] = num(status, "done") + 1;
        else if (running)
            left.push_back(target);
        else
            status["aborted"] = true;  // stopped by a user before its end
    }
    if (left.size() == status["passLds"].size()) return false;
    // A sequential pass goes on with the next LD queued, unless a user stopped one.
    if (left.empty() && !status.contains("aborted") && status.contains("queuedLds") && status["queuedLds"].is_array())
        startNextQueued(ctrl, status["queuedLds"], left);
    if (status.contains("queuedLds") && (status.contains("aborted") || status["queuedLds"].empty()))
        status.erase("queuedLds");
    status["passLds"] = left;
    if (!left.empty()) return true;
    // The pass is over: an iteration, unless a user stopped one of its checks.
    const bool aborted = status.contains("aborted");
    status["state"] = aborted ? kCcScheduleAborted : kScheduleStopped;
    if (!aborted) status["iterations"] = num(status, "iterations") + 1;
    status.erase("passLds");
    status.erase("aborted");
    return true;
}

bool startLearnCycle(json& ctrl) {
    if (!ctrl.contains("battery") || !ctrl["battery"].is_object()) return false;
    json& b = ctrl["battery"];
    if (num(b, "status") & kBbuLearnCycleActive) return false;
    b["status"] = num(b, "status") | kBbuLearnCycleActive;
    // The cycle ends by itself (platform/simfw/Background.cpp).
    b["learn"] = startTiming(ctrl, "learn");
    logControllerEvent(ctrl, kEvtBatteryLearnStarted);
    return true;
}

namespace {

bool learnsByItself(const json& ctrl) {
    const json& battery = memberOf(ctrl, "battery");
    uint64_t clock = 0;
    return battery.is_object() && num(battery, "autoLearnMode") == 0 && controllerClock(ctrl, &clock);
}

bool patrolsByItself(const Schedule& s) { return s.mode == 0; }
bool checksByItself(const Schedule& s) { return s.mode == 1 || s.mode == 2; }

}  // namespace

ScheduleStarts scheduleStarts(const json& ctrl) {
    ScheduleStarts starts;
    const Schedule pr = readSchedule(ctrl, kPatrolRead);
    if (patrolsByItself(pr)) starts.patrolRead = pr.next;
    const Schedule cc = readSchedule(ctrl, kCcSchedule);
    if (checksByItself(cc)) starts.check = cc.next;
    if (learnsByItself(ctrl)) starts.learn = static_cast<uint32_t>(num(memberOf(ctrl, "battery"), "nextLearnTime"));
    return starts;
}

void shiftSchedules(json& ctrl, uint64_t seconds) {
    const ScheduleStarts starts = scheduleStarts(ctrl);
    if (starts.patrolRead != 0) writeNext(ctrl, kPatrolRead, static_cast<uint32_t>(starts.patrolRead + seconds));
    if (starts.check != 0) writeNext(ctrl, kCcSchedule, static_cast<uint32_t>(starts.check + seconds));
    if (starts.learn != 0) ctrl["battery"]["nextLearnTime"] = starts.learn + seconds;
}

bool dueScheduleStart(const json& ctrl, uint64_t* behind) {
    uint64_t now = 0;
    if (!runningClock(ctrl, &now)) return false;
    // A clock set past a start started it at the set: the clock has run this long since.
    uint64_t sinceSet = now;
    uint64_t set = 0;
    if (clockSetTo(ctrl, &set)) sinceSet = now > set ? now - set : 0;
    bool any = false;
    auto consider = [&](const Schedule& s) {
        const uint64_t late = std::min<uint64_t>(now - s.next, sinceSet);
        if (!due(s, now) || (any && late <= *behind)) return;
        *behind = late;
        any = true;
    };
    if (learnsByItself(ctrl)) {
        Schedule learn;
        learn.next = static_cast<uint32_t>(num(memberOf(ctrl, "battery"), "nextLearnTime"));
        consider(learn);
    }
    const Schedule pr = readSchedule(ctrl, kPatrolRead);
    if (patrolsByItself(pr)) consider(pr);
    const Schedule cc = readSchedule(ctrl, kCcSchedule);
    if (checksByItself(cc)) consider(cc);
    return any;
}

bool runSchedules(json& ctrl) {
    uint64_t now = 0;
    if (!runningClock(ctrl, &now)) return false;
    bool changed = false;
    // The battery's automatic learn cycle (auto-learn mode 0), every "autoLearnPeriod" seconds, on
    // the controller's own clock: a controller that keeps none starts no learn by itself.
    const json& battery = memberOf(ctrl, "battery");
    Schedule learn;
    learn.next = static_cast<uint32_t>(num(battery, "nextLearnTime"));
    learn.interval = static_cast<uint32_t>(num(battery, "autoLearnPeriod"));
    if (learnsByItself(ctrl) && due(learn, now)) {
        startLearnCycle(ctrl);
        ctrl["battery"]["nextLearnTime"] = nextAfter(learn, now);
        changed = true;
    }
    const Schedule pr = readSchedule(ctrl, kPatrolRead);
    if (patrolsByItself(pr) && due(pr, now)) {
        startPatrolReadPass(ctrl);
        writeNext(ctrl, kPatrolRead, nextAfter(pr, now));
        changed = true;
    }
    const Schedule cc = readSchedule(ctrl, kCcSchedule);
    if (checksByItself(cc) && due(cc, now)) {
        startScheduledChecks(ctrl, cc);
        writeNext(ctrl, kCcSchedule, nextAfter(cc, now));
        changed = true;
    }
    return changed;
}

}  // namespace simfw
