// Event mapping of the IR3 library: event times and the description texts of event records.
#pragma once

#include <cstdint>
#include <ctime>

namespace qxir3 {

const uint32_t kDescBuffer = 512;
const uint32_t kTimeSincePowerOn = 0xFF000000;

// Seconds since 1970 UTC as local seconds (the C library's timezone, +3600 in daylight saving),
// in 64 bits.
int64_t getLocalTime(int64_t utc);
// Now, in local seconds since 2000-01-01.
uint32_t GetCurrentEventTime();
// A log entry's time stamp (milliseconds since 1970 UTC, or seconds since power-on when the high
// half is 0) as an event time.
uint32_t ConvertLogTimeStamp(uint64_t stamp);

// Formats the description of a record of argumentType into text (kDescBuffer bytes). The
// arguments are 32-bit words, an LBA two (low, high); types 1 and 21 take pointers to their
// blocks (type 1: the 88 bytes from the record's argument area, type 21: 32-byte property
// blocks). Nothing is written when count is not the type's, or for a type without a layout.
void GenerateDescStr(char* text, uint32_t argumentType, const char* format, uint32_t count, ...);

// The number of arguments GenerateDescStr takes for a type, 0 for a type it does not format.
uint32_t DescArgumentCount(uint32_t argumentType);

}  // namespace qxir3
