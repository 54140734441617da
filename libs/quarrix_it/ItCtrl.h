// Controller commands: information, PCI information, driver version, drive map and the hard reset.
#pragma once

#include <cstdint>

#include "quarrix_it/QuarrixIt.h"

namespace qxit {

const uint32_t kCtrlInfoSize = 2448;
// The record's image components: their count, then entries of a name (8 bytes) and a version
// text (32 bytes at 8).
const uint32_t kImageComponentCount = 180;
const uint32_t kImageComponents = 184;
const uint32_t kImageComponentSize = 72;
const uint32_t kMaxImageComponents = 8;
const uint32_t kPciInfoSize = 112;
const uint32_t kDriverVersionSize = 112;
const uint32_t kCtrlPropSize = 64;

uint32_t GetCtrlInfo(QxLibCmdParam* packet);
uint32_t GetCtrlInfoFunc(uint32_t ctrlId, uint8_t* record);
// Two characters of chip revision for the PCI device and revision ids.
uint32_t GetChipName(uint16_t deviceId, uint8_t revisionId, char* text);
uint32_t GetCtrlProp(QxLibCmdParam* packet);
uint32_t GetPCIInfo(QxLibCmdParam* packet);
uint32_t GetDriverVersionFunc(uint32_t ctrlId, uint8_t* record);
// Command 1.21: the operating system's drive map.
uint32_t GetDriveMapInfo(QxLibCmdParam* packet);
uint32_t ResetController(QxLibCmdParam* packet);
// Command 1.48: a link or hard reset of one phy.
uint32_t ResetPhyLink(QxLibCmdParam* packet);

}  // namespace qxit
