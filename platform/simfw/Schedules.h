// The controller's own schedules: patrol read (mode 0 automatic) and consistency check (mode 1
// sequential, 2 concurrent) start their operation when the controller clock passes their next
// start, and the next start moves on by the interval past the clock. A next start of 0 is none;
// an interval of 0 or 0xFFFFFFFF runs once. The schedule is the record as last written
// ("patrolReadRecord", "ccScheduleRecord"), else the profile's "patrolRead" and
// "consistencyCheck".
#pragma once

#include "platform/simhost/SimHost.h"

namespace simfw {

using simhost::json;

// Starts what is due; true when anything changed.
bool runSchedules(json& ctrl);

// A patrol-read pass over the online members of arrays, logged; false while one runs.
bool startPatrolReadPass(json& ctrl);

}  // namespace simfw
