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

enum : uint32_t { QX_ERR_NOT_IN_ENCLOSURE = 0x8107 };
const uint32_t kSlotIdentify = 0x00020000;

// A 32-byte enclosure-processor request; a completed one gets the reply's slot status at 12.
uint32_t FireSEPRequest(uint32_t ctrlId, uint8_t* request32);
// Slot-status bits that follow from the RAID physical disk page 0 of the number; 0 when unread.
uint32_t GetSlotStatus(uint32_t ctrlId, uint8_t physDiskNum);
// Sets (stopLocate 0) or clears the identify bit of the drive's slot.
uint32_t LocatePD(uint32_t ctrlId, uint16_t deviceId, uint8_t stopLocate);
uint32_t StartLocateLD(uint32_t ctrlId, uint8_t ldTargetId);
uint32_t StopLocateLD(uint32_t ctrlId, uint8_t ldTargetId);

// Handlers of the library commands.
uint32_t GetUnconfigPdsCmd(QxLibCmdParam* packet);
uint32_t MakePdOfflineCmd(QxLibCmdParam* packet);
uint32_t StartRebuild(QxLibCmdParam* packet);
uint32_t DeleteHotSpareCmd(QxLibCmdParam* packet);
uint32_t GetPdProgress(QxLibCmdParam* packet);
uint32_t StartLocatePd(QxLibCmdParam* packet);
uint32_t StopLocatePd(QxLibCmdParam* packet);
uint32_t StartLocateLd(QxLibCmdParam* packet);
uint32_t StopLocateLd(QxLibCmdParam* packet);

}  // namespace qxir3
