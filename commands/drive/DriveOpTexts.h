// Erase patterns of the drive erase command.
#pragma once

#include <cstdint>

class KeyValue;

namespace drivecp {

extern const char* const kPatternRefusal;

// An erase pattern: one to eight characters 0 and 1, most significant bit first. An absent
// option reads as 0. False for any other text.
bool readErasePattern(const KeyValue* option, uint8_t* pattern);

}  // namespace drivecp
