// Operations that run in time on the simulated controller (rebuild, copyback, consistency check,
// initialization, erase, reconstruction, patrol read). Each keeps a "timing" object:
// {"startedAt": host clock in Unix seconds, "from": progress then (0 to 65535), "secondsFrom":
// seconds then, "duration": seconds from 0 to the end}. A paused one keeps "from" and
// "secondsFrom" without "startedAt"; a finished LD operation keeps "doneAt" while it still
// reports complete. At the start of each run, and whenever a stepped clock moves, every operation
// is brought to the host clock (SimHost::now): progress, completions and what follows them.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/simhost/SimHost.h"

namespace simfw {

using simhost::json;

const uint64_t kDefaultOperationSeconds = 1800;
// The rate an operation's base duration is given for; a rate set higher runs it faster.
const uint64_t kDefaultOperationRate = 30;
// A finished LD operation reports complete this long before it is gone.
const uint64_t kCompleteLingerSeconds = 60;

// Seconds an operation of the kind ("rebuild", "copyback", "clear", "erase", "sanitize",
// "patrolRead", "cc", "bgi", "fgi", "recon") takes from start to end at the default rate: the
// profile's "operationSeconds" member of that name, else the default.
uint64_t operationSeconds(const json& ctrl, const char* kind);
// Its duration at the controller's rate for the kind (rebuild, cc, bgi, patrolRead and recon have
// one): the base seconds × kDefaultOperationRate ÷ the rate set (a rate of 0 keeps the base).
uint64_t operationDuration(const json& ctrl, const char* kind);
// The rates changed from `before` (the 64-byte properties): operations of a kind whose rate moved
// go on from where they stand at the new pace.
void retimeOperations(json& ctrl, const uint8_t before[64]);
// The timing of an operation that starts now from 0: its seconds are 0, or with point-in-time
// progress the seconds one percent takes at its pace.
json startTiming(const json& ctrl, const char* kind);
// The timing of one that goes on now from progress `from` with `secondsFrom` seconds.
json continueTiming(const json& ctrl, const char* kind, uint64_t from, uint64_t secondsFrom);

struct TimedProgress {
    uint16_t progress = 0;
    uint16_t seconds = 0;
    bool done = false;
};
// Progress at the host clock: the seconds run over the operation's duration, 65535 the end. The
// seconds are those elapsed, or with point-in-time progress those one percent takes; before any
// time passed, the ones it started with.
TimedProgress timedProgress(const json& timing, uint64_t now, bool pointInTime);
// The host time at which an operation running in time reaches its end: the first second at
// which timedProgress reports it done.
uint64_t operationEnd(const json& timing);
// Pausing keeps the progress reached; resuming runs on from it now.
void pauseTiming(json& timing, uint16_t progress, uint16_t seconds);
void resumeTiming(json& timing);

// Whether the controller reports point-in-time progress.
bool pointInTimeProgress(const json& ctrl);

// Brings every controller's operations to the host clock.
void advanceHost(simhost::SimHost& host);
// The members and the state name advanceHost looks for: a state text without them holds no
// operation to move.
std::vector<simcore::MemberName> operationMembers();

// At a restart the image waiting in flash runs: the pending components and package become the
// controller's; false when none waits (platform/simfw/FlashHandlers.cpp).
bool runPendingImage(json& ctrl);
// A controller shut down in an earlier run ("shutDown") starts again and runs its pending image.
bool startAgain(json& ctrl);

// The LD operations of one controller to `now`; true when anything changed
// (platform/simfw/LdOperationHandlers.cpp).
bool advanceLdOperations(json& ctrl, uint64_t now, bool pointInTime);
// Starts an LD operation of the bit (kLdOpCc, ...) and logs it: status 50 on an offline LD (and
// for a check or a reconstruction on one that is not optimal), 11 while another operation runs on
// it or its drive group runs one the operation may not run beside (platform/simfw/OperationTable.h).
uint32_t startLdOperation(json& ctrl, json& ld, uint32_t bit);
// The operation bits that run or are paused on the LD, but those that reached their end.
uint32_t runningLdOps(const json& ld);
// The LD's state went from `from` to `to`: what it can bear no longer stops, logged as failed (a
// check or a background initialization on an LD that is not optimal; an initialization, an erase
// or a reconstruction on an offline one, the reconstruction keeping its layout and the LD its
// size), and a reconstruction stopped so goes on once the LD is back.
void followLdState(json& ctrl, json& ld, uint8_t from, uint8_t to);

}  // namespace simfw
