// A long absence caught up without playing every period of it. The catch-up plays the controller's
// moments one after another (an operation's end, a schedule's start). Where they repeat (a moment
// at which every schedule's next start is one period further on than at an earlier one, and the
// controller is what it was then but for those starts and its counts), the whole periods the
// catch-up would still play by its clock and within its bound of moments are left out: the starts
// move on by them, the counts by as much as in the period played, and that period's events are
// logged once for each of them, their times moved on by it. The rest is played as before.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/simfw/Schedules.h"
#include "platform/simhost/SimHost.h"

namespace simfw {

using simhost::json;

class PeriodSkip {
public:
    // A catch-up to `now` (Unix seconds) of at most `bound` moments.
    PeriodSkip(uint64_t now, unsigned bound) : now(now), bound(bound) {}

    // Before the catch-up's moment `moment` (from 0), due at `at` (`start`: a schedule's start):
    // the moments left out, the controller put where they leave it; 0 for none (the moment is
    // played).
    unsigned skip(json& ctrl, unsigned moment, uint64_t at, bool start);

private:
    // Where a period may begin: when, and the next starts then; with `ctrl`, the controller then
    // (without its event log) and the times of the moments played since.
    struct Mark {
        unsigned moment = 0;
        uint64_t at = 0;
        ScheduleStarts starts;
        uint64_t nextSeqNum = 0;
        bool held = false;
        json ctrl;
        std::vector<uint64_t> played;
    };
    void take(json& ctrl, unsigned moment, uint64_t at, const ScheduleStarts& starts, bool hold);
    // Of at most `periods` periods on, how many keep local time at the offset it has now at each
    // moment played since the mark and at the same moments of each period (none when those played
    // do not).
    uint64_t steadyPeriods(uint64_t shift, uint64_t periods) const;

    const uint64_t now;
    const unsigned bound;
    bool marked = false;
    Mark mark;
    // Comparisons with a held mark left: a controller that does not repeat soon is played through.
    unsigned comparisons = 3;
};

}  // namespace simfw
