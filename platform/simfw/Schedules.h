// The controller's own schedules: patrol read (mode 0 automatic), consistency check (mode 1
// sequential, 2 concurrent) and the battery's learn cycle (auto-learn mode 0: "nextLearnTime",
// "autoLearnPeriod") start their operation when the controller clock passes their next start, and
// the next start moves on by the interval past the clock. A next start of 0 is none;
// an interval of 0 or 0xFFFFFFFF runs once. The schedule is the record as last written
// ("patrolReadRecord", "ccScheduleRecord"), else the profile's "patrolRead" and
// "consistencyCheck".
#pragma once

#include "platform/simhost/SimHost.h"

namespace simfw {

using simhost::json;

// Starts what is due; true when anything changed.
bool runSchedules(json& ctrl);
// Whether a schedule is due: the seconds the controller clock is past the earliest next start
// passed.
bool dueScheduleStart(const json& ctrl, uint64_t* behind);

// The next starts of the schedules that move on by themselves: patrol read in mode 0, the
// consistency check in mode 1 or 2, the battery's automatic learn cycle on a controller clock; 0
// for one that starts nothing.
struct ScheduleStarts {
    uint64_t patrolRead = 0, check = 0, learn = 0;
};
ScheduleStarts scheduleStarts(const json& ctrl);
// Moves each of those next starts (that is not 0) on by `seconds`.
void shiftSchedules(json& ctrl, uint64_t seconds);

// A patrol-read pass over the online members of arrays, logged; false while one runs. The drives
// of an array whose LDs are all on the schedule's excluded list are left out.
bool startPatrolReadPass(json& ctrl);

// Starts the battery's learn cycle, logged; false without a battery or while one runs.
bool startLearnCycle(json& ctrl);

// Follows the LDs a scheduled consistency check started: the schedule's status counts those that
// finished, a sequential pass starts the next LD queued and, once none checks any more, is stopped with one more iteration (or aborted when a
// user stopped one). True when the status changed.
bool followScheduledChecks(json& ctrl);

}  // namespace simfw
