// Physical devices of an IR3 adapter: the device list and the 512-byte drive information record.
#pragma once

#include <cstdint>

#include "firmware/QxLibCmd.h"

namespace qxir3 {

const uint32_t kPdInfoSize = 512;
const uint32_t kPdListEntry = 24;

uint32_t GetPDListIR(uint32_t ctrlId, uint8_t* buffer, uint32_t dataSize);
uint32_t GetPDInfoFunc(uint32_t ctrlId, uint16_t deviceId, uint8_t* record);
// Handlers of the library commands.
uint32_t GetPDList(QxLibCmdParam* packet);
uint32_t GetPDInfo(QxLibCmdParam* packet);
// 1 when the drive reports itself solid state (VPD page 0xB1), else 0; hidden: a volume member.
uint8_t GetPdMediaType(uint32_t ctrlId, uint16_t handle, bool hidden);
// The record's firmware state of a RAID physical disk state and offline reason.
uint16_t PhysDiskStateToFwState(uint8_t state, uint8_t offlineReason);

}  // namespace qxir3
