// The phy-connection, lane-connection and connector tables built from configuration pages, and
// the per-phy attached SAS addresses of a controller slot.
#pragma once

#include <cstdint>

#include "libs/quarrix_it/ItState.h"
#include "quarrix_it/QuarrixIt.h"

namespace qxit {

const uint32_t kConnectionTableSize = 392;
const uint32_t kConnectorTableSize = 168;
const uint32_t kMaxConnectionEntries = 24;

// Fills a caller-cleared phy-connection table; the phy count comes from manufacturing page 5
// (phyCountFlag 0) or from SAS IO unit page 0.
uint32_t GetSASPhyConnection(uint32_t ctrlId, uint8_t* record, uint8_t phyCountFlag);
// Fills a caller-cleared lane-connection table.
uint32_t GetPCIeLaneConnection(uint32_t ctrlId, uint8_t* record);
// Emulated DCMDs 0x07030000 (connectors) and 0x07010000 (phy connections).
uint32_t GetControllerConnectorInfo(QxLibCmdParam* packet, QX_DCMD_INPUT_S* input);
uint32_t GetPhyConnections(QxLibCmdParam* packet, QX_DCMD_INPUT_S* input);
// Recomputes the slot's port count and the SAS address attached to each phy.
uint32_t SetSASAddresses(QX_IT_CTRL_S* slot);

}  // namespace qxit
