// Whole periods of a long absence left out of the catch-up.
#include "platform/simfw/PeriodSkip.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/simfw/Clock.h"
#include "platform/simfw/EventLog.h"
#include "platform/simfw/Model.h"

namespace simfw {

namespace {

// Members no moment reads, kept for the reports (counts, the time of the last learn): they may
// differ from one period to the next, and move on by as much in each.
const char* const kCounts[] = {"/patrolReadStatus/iterations", "/ccScheduleStatus/iterations",
                               "/battery/capacity/cycleCount", "/battery/lastSuccessfulLearnTime"};

// Moves the times of the host clock a timing holds ("startedAt", "doneAt") on by `seconds`; false
// where one is no number.
bool shiftTiming(json& timing, uint64_t seconds) {
    if (!timing.is_object()) return true;
    for (const char* name : {"startedAt", "doneAt"}) {
        json* at = const_cast<json*>(simcore::findMember(timing, name));
        if (at == nullptr) continue;
        if (!at->is_number_unsigned()) return false;
        *at = at->get<uint64_t>() + seconds;
    }
    return true;
}

// Moves the times of every operation's timing on by `seconds` (an LD's, a drive's, the battery's
// learn cycle); false where one is no number.
bool shiftTimes(json& ctrl, uint64_t seconds) {
    bool shifted = true;
    auto each = [&](json* object, auto&& on) {
        if (object != nullptr && object->is_object())
            for (auto& member : object->get_ref<json::object_t&>()) on(member.second);
    };
    for (const char* list : {"logicalDrives", "drives"}) {
        json* items = const_cast<json*>(simcore::findMember(ctrl, list));
        if (items == nullptr || !items->is_array()) continue;
        for (json& item : *items) {
            if (json* progress = const_cast<json*>(simcore::findMember(item, "progress")))
                each(const_cast<json*>(simcore::findMember(*progress, "timing")),
                     [&](json& timing) { shifted = shiftTiming(timing, seconds) && shifted; });
            each(const_cast<json*>(simcore::findMember(item, "ops")), [&](json& op) {
                if (json* timing = const_cast<json*>(simcore::findMember(op, "timing")))
                    shifted = shiftTiming(*timing, seconds) && shifted;
            });
        }
    }
    if (json* battery = const_cast<json*>(simcore::findMember(ctrl, "battery")))
        if (json* learn = const_cast<json*>(simcore::findMember(*battery, "learn")))
            shifted = shiftTiming(*learn, seconds) && shifted;
    return shifted;
}

// The stamps from which an event's time counts from the controller's start.
const uint64_t kStartRelativeStamps = 0xFF000000u;

// The one shift by which every start moved on (each start that is not 0; the others 0 at both); 0
// where they moved on by different shifts or not at all.
uint64_t commonShift(const ScheduleStarts& from, const ScheduleStarts& to) {
    const uint64_t before[] = {from.patrolRead, from.check, from.learn};
    const uint64_t after[] = {to.patrolRead, to.check, to.learn};
    uint64_t shift = 0;
    for (size_t i = 0; i < 3; ++i) {
        if ((before[i] == 0) != (after[i] == 0)) return 0;
        if (before[i] == 0) continue;
        if (after[i] <= before[i] || (shift != 0 && after[i] - before[i] != shift)) return 0;
        shift = after[i] - before[i];
    }
    return shift;
}

// Whether the same schedules start by themselves at both.
bool sameSchedules(const ScheduleStarts& a, const ScheduleStarts& b) {
    return (a.patrolRead == 0) == (b.patrolRead == 0) && (a.check == 0) == (b.check == 0) &&
           (a.learn == 0) == (b.learn == 0);
}

uint64_t earliest(const ScheduleStarts& s) {
    uint64_t first = UINT64_MAX;
    for (uint64_t start : {s.patrolRead, s.check, s.learn})
        if (start != 0) first = std::min(first, start);
    return first;
}

uint64_t latest(const ScheduleStarts& s) { return std::max({s.patrolRead, s.check, s.learn}); }

bool isLogMember(const std::string& name) { return name == "events" || name == "firstEventSeqNum"; }

json withoutLog(const json& ctrl) {
    json copy = json::object();
    json::object_t& members = copy.get_ref<json::object_t&>();
    for (const auto& member : ctrl.get_ref<const json::object_t&>())
        if (!isLogMember(member.first)) members.emplace_hint(members.end(), member.first, member.second);
    return copy;
}

// Whether the controller, its log left out, is `expected`.
bool sameBut(const json& ctrl, const json& expected) {
    const json::object_t& have = ctrl.get_ref<const json::object_t&>();
    const json::object_t& want = expected.get_ref<const json::object_t&>();
    auto a = have.begin();
    auto b = want.begin();
    for (;; ++a, ++b) {
        while (a != have.end() && isLogMember(a->first)) ++a;
        if (a == have.end() || b == want.end()) return a == have.end() && b == want.end();
        if (a->first != b->first || a->second != b->second) return false;
    }
}

// Puts the controller's counts into `expected`, each count's step since then into `steps`; false
// where a count is in only one of them, is no number or went back.
bool takeCounts(const json& ctrl, json& expected, std::vector<uint64_t>* steps) {
    for (const char* member : kCounts) {
        const json::json_pointer at(member);
        const bool here = ctrl.contains(at);
        if (here != expected.contains(at)) return false;
        uint64_t now = 0, before = 0;
        if (here &&
            (!simhost::readNumber(ctrl[at], &now) || !simhost::readNumber(expected[at], &before) || now < before))
            return false;
        steps->push_back(now - before);
        if (here) expected[at] = ctrl[at];
    }
    return true;
}

// Whether the last `count` events are held and their stamps, `seconds` later, still count time
// on the controller clock.
bool stampsStay(json& ctrl, uint64_t count, uint64_t seconds) {
    const json& events = simhost::eventLog(ctrl);
    if (count > events.size()) return false;
    for (size_t i = events.size() - static_cast<size_t>(count); i < events.size(); ++i) {
        uint64_t stamp = 0;
        if (!simhost::readNumber(memberOf(events[i], "timeStamp"), &stamp) || stamp + seconds >= kStartRelativeStamps)
            return false;
    }
    return true;
}

}  // namespace

void PeriodSkip::take(json& ctrl, unsigned moment, uint64_t at, const ScheduleStarts& starts, bool hold) {
    mark.moment = moment;
    mark.at = at;
    mark.starts = starts;
    mark.held = hold;
    mark.ctrl = hold ? withoutLog(ctrl) : json();
    mark.nextSeqNum = hold ? nextSeqNum(ctrl) : 0;
    mark.played.clear();
    marked = true;
}

uint64_t PeriodSkip::steadyPeriods(uint64_t shift, uint64_t periods) const {
    const uint64_t offset = localOffset(now);
    for (uint64_t n = 0; n <= periods; ++n)
        for (uint64_t at : mark.played)
            if (localOffset(at + n * shift) != offset) return n == 0 ? 0 : n - 1;
    return periods;
}

unsigned PeriodSkip::skip(json& ctrl, unsigned moment, uint64_t at, bool start) {
    // QUARRIX_SIM_EVERY_PERIOD plays every period, as the skip's own tests compare.
    static const bool everyPeriod = std::getenv("QUARRIX_SIM_EVERY_PERIOD") != nullptr;
    if (everyPeriod || comparisons == 0 || !ctrl.is_object()) return 0;
    const ScheduleStarts starts = scheduleStarts(ctrl);
    // A start before the time the clock was set to starts at the set, not at its own time.
    uint64_t set = 0;
    if (clockSetTo(ctrl, &set) && earliest(starts) < set) {
        marked = false;
        return 0;
    }
    const uint64_t shift = marked ? commonShift(mark.starts, starts) : 0;
    if (shift == 0 || at != mark.at + shift || moment == mark.moment) {
        // A period is looked for from a schedule's start; the first mark only finds it: what the
        // first moments leave (an operation's first record, a pack's first charge) need not repeat.
        // A schedule that started for the last time starts the search again.
        if (start && (!marked || (!mark.held && !sameSchedules(mark.starts, starts))))
            take(ctrl, moment, at, starts, false);
        if (marked && mark.held) mark.played.push_back(at);
        return 0;
    }
    if (!mark.held) {
        take(ctrl, moment, at, starts, true);
        mark.played.push_back(at);
        return 0;
    }
    // The periods whose moments all come by `now` and within the bound.
    const unsigned perPeriod = moment - mark.moment;
    const uint64_t before = mark.played.back();
    const uint64_t most = now > before ? std::min<uint64_t>((bound - moment) / perPeriod, (now - before) / shift) : 0;
    // Those at which local time stands where it stands now, as at the period played.
    const uint64_t periods = most != 0 ? steadyPeriods(shift, most) : 0;
    const uint64_t seconds = periods * shift;
    const uint64_t logged = nextSeqNum(ctrl) - mark.nextSeqNum;
    if (periods == 0 || latest(starts) + seconds + shift > 0xFFFFFFFFu || !stampsStay(ctrl, logged, seconds)) {
        mark.played.push_back(at);
        return 0;
    }
    // The period repeats where the controller is what the mark was, one period on.
    --comparisons;
    json expected = std::move(mark.ctrl);
    shiftSchedules(expected, shift);
    std::vector<uint64_t> steps;
    if (!shiftTimes(expected, shift) || !takeCounts(ctrl, expected, &steps) || !sameBut(ctrl, expected)) {
        take(ctrl, moment, at, starts, true);
        mark.played.push_back(at);
        return 0;
    }
    shiftSchedules(ctrl, seconds);
    shiftTimes(ctrl, seconds);
    for (size_t i = 0; i < steps.size(); ++i) {
        const json::json_pointer count(kCounts[i]);
        uint64_t value = 0;
        if (steps[i] != 0 && simhost::readNumber(ctrl[count], &value)) ctrl[count] = value + periods * steps[i];
    }
    relogEvents(ctrl, logged, periods, shift);
    marked = false;
    return static_cast<unsigned>(periods * perPeriod);
}

}  // namespace simfw
