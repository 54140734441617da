// Texts and values the drive queries derive from raw pages: WWN, connector names, power-on hours.
#pragma once

#include <cstdint>
#include <string>

#include "firmware/PdInfo.h"

// The WWN text from the record's VPD page 0x83 copy (SAS: SCSI name string; NVMe: NAA; SATA:
// the eight WWN bytes). Every descriptor is taken within the 128-byte copy.
std::string pdWwnText(const _VX_PD_INFO& info);

// The first decimal number of a name: 0 and the number, or 1 and -1 when it has none.
int splitConnectorName(const std::string& name, int32_t* number);
// Two paths' names joined "first & second", ordered by their numbers (else by text).
std::string sortConName(const std::string& first, const std::string& second);

// Power-on hours from SMART attribute data (attribute 9); false when no entry has id 9.
bool sataPowerOnHours(const uint8_t* smart, uint32_t size, uint64_t* hours);
// Power-on hours from the self-test results log: 0 and the hours, -1 when it gives none.
int32_t sasPowerOnHours(const uint8_t* log32, uint64_t* hours);

// The NAND maker named by the character after the model's first '-'; false when it has none
// (the vendor is then left as it was, as it is for an unknown character).
bool pdNandVendor(const std::string& model, std::string* vendor);

// White space (isspace) removed at the end, then at the start; the end pass keeps the first
// character, the start pass then removes it when it is white space.
std::string trimSpaces(const std::string& text);
