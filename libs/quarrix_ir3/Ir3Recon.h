// Volume operations started on an IR3 adapter through RAID functions: online capacity expansion and
// its state, and the consistency check.
#pragma once

#include <cstdint>

#include "firmware/QxLibCmd.h"

namespace qxir3 {

const uint32_t kReconInfoSize = 136;
const uint32_t kReconDataSize = 5;
// The recon-information status when no expansion or background initialisation runs.
const uint32_t kNoReconRunning = 50;

// 1 when the active volume shows a capacity expansion or a background initialisation, else 0.
uint32_t IsReconInProgress(uint32_t ctrlId, uint8_t ldTargetId);
uint32_t StartReconFunc(uint32_t ctrlId, uint8_t ldTargetId, uint8_t operation);
uint32_t GetReconInfoFunc(uint32_t ctrlId, uint8_t ldTargetId, uint8_t* info);
// Starts (true) or stops the consistency check of a volume.
uint32_t ConsistencyCheckFunc(uint32_t ctrlId, uint8_t ldTargetId, bool start);

// Handlers of the library commands.
uint32_t StartRecon(QxLibCmdParam* packet);
uint32_t GetReconInfo(QxLibCmdParam* packet);
uint32_t StartCC(QxLibCmdParam* packet);
uint32_t StopCC(QxLibCmdParam* packet);

}  // namespace qxir3
