// The table row of one enclosure of an IT-family adapter, shared by the enclosure show and the
// controller's full report.
#pragma once

#include <cstdint>

#include "commands/common/ITUtils.h"
#include "document/json/Json.h"

// "EID", "State", the counts, and "ProdID" / "VendorSpecific" from the enclosure device's INQUIRY
// data ("-" when its drive information cannot be read).
void buildEnclosureTableRow(uint8_t type, uint32_t ctrlId, const EnclListEntry& entry, json::Object& row);

// The text at an offset of the 90-byte inquiry text record (at most 20 characters).
std::string inquiryText(const uint8_t* text90, uint32_t offset);
