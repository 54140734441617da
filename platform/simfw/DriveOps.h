// The operations running on a simulated drive ("ops" of the drive: rebuild, clear, copyback,
// erase, sanitize, patrolRead, each {"progress", "seconds", "paused"} and, when the firmware runs
// it in time, its "timing" (platform/simfw/Background.h); a rebuild is also the drive's state)
// and what the firmware lets a drive do in its state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "firmware/PdInfo.h"
#include "platform/simfw/Handlers.h"

namespace simfw {

// Whether the drive runs the operation (any state of "ops").
bool driveRuns(const json& drive, const char* op);
// Whether the operation is paused ("paused" true or non-zero).
bool opPaused(const json& drive, const char* op);
// The allowed-operations word of the drive in its state; the drive's "allowedOps" overrides it.
uint32_t driveAllowedOps(const json& ctrl, const json& drive);
// The allowed-operation bits that the drive-info record carries (copyback, suspend and resume).
void applyDriveOpFlags(const json& ctrl, const json& drive, _VX_PD_INFO* info);
// The drive whose copyback writes to the drive, while the drive is in copyback; null otherwise.
const json* copybackSourceOf(const json& ctrl, const json& drive);
// The 32-byte progress record of the drive's operations; a copyback's target shows the copyback
// of its source.
void buildDriveProgress(const json& ctrl, const json& drive, uint8_t record[32]);

// The drive's state changes: its sequence number moves on, and the change is logged (as the
// user's when it is).
void changeDriveState(json& ctrl, json& drive, uint16_t to, bool byUser = false);

// Starts the operation at 0, running in time.
void startDriveOp(const json& ctrl, json& drive, const char* op);
// The same with the timing startTiming gave it (the same for every drive a pass starts at once).
void startDriveOp(json& drive, const char* op, const json& timing);
void endDriveOp(json& drive, const char* op);
// Pauses or resumes it, keeping the progress reached.
void setDriveOpPaused(json& drive, const char* op, bool paused);
// Whether the drive has an operation running in time and not paused.
bool driveOpsMove(const json& drive);
// Brings the drive's operations in time to `now` (a rebuild without timing goes on from its
// "rebuildPercent"); the names of those that reached their end.
std::vector<std::string> advanceDriveOps(const json& ctrl, json& drive, uint64_t now, bool pointInTime);

}  // namespace simfw
