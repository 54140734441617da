// Physical devices of an IR3 adapter: the device list and the 512-byte drive information record.
#pragma once

#include <cstdint>

#include "firmware/QxLibCmd.h"

namespace qxir3 {

const uint32_t kPdInfoSize = 512;
const uint32_t kPdListEntry = 24;

uint32_t GetPDListIR(uint32_t ctrlId, uint8_t* buffer, uint32_t dataSize);
uint32_t GetPDInfoFunc(uint32_t ctrlId, uint16_t deviceId, uint8_t* record);
// The PD list of the controller into list (size bytes of it).
uint32_t GetPDListForCtrl(uint32_t ctrlId, uint32_t size, uint8_t* list);
// Raw, non-coerced and coerced last LBAs from RAID physical disk page 0: by physical disk number
// (kinds 1 and 2) or by device handle (kind 0).
uint32_t GetCoercedSize(uint32_t ctrlId, uint16_t number, uint8_t kind, uint64_t* coerced, uint64_t* nonCoerced,
                        uint64_t* raw);
// RAID action 0x23 for a drive: reply data words 1 (bit 4: 4K sectors) and 2 (bit 0: protection
// information supported, bit 1: enabled).
uint32_t RaidCompatibilityCheck(uint32_t ctrlId, uint16_t devHandle, uint8_t physDiskNum, uint32_t* word1,
                                uint32_t* word2);
// Handlers of the library commands.
uint32_t GetPDList(QxLibCmdParam* packet);
uint32_t GetPDInfo(QxLibCmdParam* packet);
// The record's firmware state of a RAID physical disk state and offline reason.
uint16_t PhysDiskStateToFwState(uint8_t state, uint8_t offlineReason);

}  // namespace qxir3
