// The operations running on a simulated drive ("ops" of the drive: clear, copyback, erase,
// sanitize, patrolRead, each {"progress", "seconds", "paused"}; a rebuild is the drive's state)
// and what the firmware lets a drive do in its state.
#pragma once

#include <cstdint>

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
// The 32-byte progress record of the drive's operations.
void buildDriveProgress(const json& drive, uint8_t record[32]);

}  // namespace simfw
