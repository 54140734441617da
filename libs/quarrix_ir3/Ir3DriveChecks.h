// Checks and operations on one drive of an IR3 adapter: the unconfigured-drive query, offline and
// online in its volumes, rebuild, hot-spare removal and rebuild progress.
#pragma once

#include <cstdint>

#include "firmware/QxLibCmd.h"

namespace qxir3 {

const uint32_t kUnconfigListSize = 516;
const uint32_t kPdProgressSize = 32;

// Device ids of the unconfigured good disks: a u32 count and up to 256 u16 ids.
uint32_t GetUnconfigPds(uint32_t ctrlId, uint8_t* list);
uint32_t MakePDOffline(uint32_t ctrlId, uint16_t deviceId);
uint32_t MakePDOnline(uint32_t ctrlId, uint16_t deviceId);
uint32_t DeleteHotSpareFunc(uint32_t ctrlId, uint16_t deviceId);
// The 8 bytes at progress: flags (bit 0 rebuild), progress, elapsed seconds. *notRebuilding is 1
// for a drive out of sync whose rebuild does not run.
uint32_t FillPdProgressInfo(uint32_t ctrlId, uint16_t deviceId, uint8_t* progress, uint8_t* notRebuilding);

// Handlers of the library commands.
uint32_t GetUnconfigPdsCmd(QxLibCmdParam* packet);
uint32_t MakePdOfflineCmd(QxLibCmdParam* packet);
uint32_t StartRebuild(QxLibCmdParam* packet);
uint32_t DeleteHotSpareCmd(QxLibCmdParam* packet);
uint32_t GetPdProgress(QxLibCmdParam* packet);

}  // namespace qxir3
