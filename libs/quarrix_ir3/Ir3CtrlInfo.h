// Controller information, properties, manufacturing defaults and phy connections of an IR3 adapter,
// in the record layouts of the RAID-family firmware.
#pragma once

#include <cstdint>

#include "firmware/QxLibCmd.h"
#include "qxcore/QxUpload.h"

namespace qxir3 {

const uint32_t kCtrlInfoSize = 2384;
const uint32_t kCtrlPropSize = 64;
const uint32_t kMfcDefaultsSize = 76;
const uint32_t kPhyConnectionsSize = 392;
const uint32_t kPhyConnectionEntries = 24;

uint32_t GetCtrlInfoFunc(uint32_t ctrlId, uint8_t* record);
// Fills 64 bytes of properties; dataSize is the room at props.
uint32_t GetCtrlPropFunc(uint32_t ctrlId, uint8_t* props, uint32_t dataSize);
// Handlers of the library commands.
uint32_t GetCtrlInfo(QxLibCmdParam* packet);
uint32_t GetCtrlProp(QxLibCmdParam* packet);
// Sets the rebuild rate of the properties (byte 8 of 64) on every volume of the active
// configuration: the last action's status, the configuration read's, or 0 with no volume.
// No library command leads here.
uint32_t SetCtrlProp(QxLibCmdParam* packet);
// The manufacturing-defaults record into data (length bytes).
uint32_t GetMFCDefaults(uint32_t ctrlId, uint8_t* data, uint32_t length);
uint32_t GetSASPhyConnection(uint32_t ctrlId, uint8_t* table392);
// Two-character chip revision of a device id and revision id.
void GetChipName(uint16_t deviceId, uint8_t revisionId, char* out2);
// 1 PCI, 2 PCI Express, 3 PCI-X from a configuration space.
uint32_t PciBusTypeOf(const uint8_t* space256);
// "%.2d.%.2d.%.2d.%.2d" of a version word, bits 31-24 first.
using qxcore::VersionText;
// The index of the lowest set bit of a stripe-size map, 7 for none.
uint8_t GetStripeSizeCode(uint32_t map);
// Celsius of a temperature reading and its units byte; false when not reported.
bool TemperatureCelsius(uint16_t value, uint8_t units, uint8_t* celsius);

}  // namespace qxir3
