// What the simulated controller does when a member of an array leaves service: a hot spare of the
// right kind takes its place and is rebuilt, the array is whole again when the rebuild ends, and
// with copyback on a replacement in the old slot gets the data back while the spare becomes a
// spare again. The events of each step are logged.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/simfw/EventLog.h"
#include "platform/simhost/SimHost.h"

namespace simfw {

using simhost::json;

// The LDs' states before a change, so that those the change moved can be logged after it (an LD
// gone offline is no longer consistent).
class LdStateWatch {
public:
    explicit LdStateWatch(const json& ctrl);
    void log(json& ctrl) const;

private:
    std::vector<std::pair<uint64_t, uint8_t>> before;
};

// Every LD on the array keeps its data (degraded, not offline) at a level that can be rebuilt.
bool rebuildable(const json& ctrl, uint64_t arrayRef);

// The drive, a member of an array, went offline or failed: a spare takes its place when the
// controller rebuilds on its own and the array's LDs can be rebuilt. The caller has set the
// drive's new state and logged it.
void memberLeft(json& ctrl, uint32_t deviceId);

// A drive fails, goes offline or is pulled ("failed", "offline", "missing"), as a fault rule
// asks; false when the controller has no such drive or the state is none of these.
bool loseDrive(json& ctrl, uint32_t deviceId, const std::string& how);

// A rebuild reached its end: the drive is online and its array whole again.
void finishRebuild(json& ctrl, json& drive);
// A copyback reached its end: its target takes the source's place in the array.
void finishCopyback(json& ctrl, json& source);
// The user made the drive unconfigured good again: it counts as a replacement of the member it
// was, so a spare that stood in for it copies back to it.
void markReplaced(json& ctrl, uint32_t deviceId);
// Undoes the target's state of a copyback that stops before its end.
void releaseCopybackTarget(json& ctrl, const json& source);
// A user's stop of the drive's rebuild (it stays offline in its row) and of the source's copyback
// (its target is what it was before), each logged.
void stopRebuild(json& ctrl, json& drive);
// The stop of a rebuild whose array goes, logged: the drive's state is left to its release.
void abortRebuild(json& ctrl, json& drive);
void stopCopyback(json& ctrl, json& source, uint32_t code = kEvtCopybackAbortedByUser);
// The drive leaves service (offline, failed, pulled): a copy from it or into it stops at once, logged,
// its target being what it was before the copy.
void copyPartnerLeaves(json& ctrl, json& drive);
// A rebuild into the array stops the copybacks that run from members of its drive group, logged
// (by `code`: also a group whose LD goes offline stops them).
void stopCopybacksInto(json& ctrl, uint64_t arrayRef, uint32_t code = kEvtCopybackAbortedForRebuild);
// A user stops the source's copy: a copy back onto the old slot of a spare that stood in is not
// started again until the drive there counts as replaced anew (inserted, or made good again).
void holdCopyback(json& ctrl, json& source);
// Ends every copyback whose source is no online member of an array, and gives back each drive left
// in copyback without a copy running (a state an older run may have kept); true when anything changed.
// A copy whose target left ends when it would have: nothing is copied then (finishCopyback).
bool settleCopybacks(json& ctrl);
// Each row of a degraded array whose drive is missing, offline or failed takes a spare that may
// join the array, when the controller rebuilds on its own: a spare made for such an array, or
// auto-rebuild turned on, starts rebuilding at once. True when a rebuild started.
bool rebuildOntoSpares(json& ctrl);
// The same for the rows of one array.
bool rebuildArrayOntoSpares(json& ctrl, json& array);
// Starts the copybacks that can follow: a spare that took over a member, now online, whose
// old slot holds a replacement, on a controller with copyback on, in a group that runs nothing a
// copy may not run beside and holds no offline LD. True when one started.
bool followCopybacks(json& ctrl);

}  // namespace simfw
