// The text of controller event records: time stamps, and the detail lines of one record on the
// console or in a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "base/FileHandle.h"
#include "firmware/EventRecord.h"

namespace evtext {

// Console or file: message texts of the console catalogue, formatted with their arguments.
class EventSink {
public:
    explicit EventSink(FileHandle* file = nullptr) : file(file) {}
    bool toFile() const { return file != nullptr; }
    // A text of the record (at most width bytes, up to its first NUL) as an argument of the next
    // put: printed on the console, its control characters show as \xNN there.
    const char* text(const char* field, size_t width);
    // false when a file write failed.
    bool put(uint32_t id, ...);

private:
    FileHandle* file;
    std::deque<std::string> texts;  // the record texts of the next put
};

// The firmware's text of a status, empty outside 1 to 254 and for codes without one.
std::string firmwareText(int status);

// A stamp whose top byte is 0xFF counts seconds since the controller's start (low 24 bits).
inline bool isBootRelative(uint32_t stamp) { return (stamp & 0xFF000000u) == 0xFF000000u; }
inline uint32_t bootSeconds(uint32_t stamp) { return stamp & 0x00FFFFFFu; }
// asctime of an absolute stamp in local time (daylight saving taken off), ending in a line feed.
std::string formatEventTime(uint32_t stamp);
// Little-endian fields of a record by record offset.
uint8_t u8At(const VX_EVT_DETAIL& r, size_t at);
uint16_t u16At(const VX_EVT_DETAIL& r, size_t at);
uint32_t u32At(const VX_EVT_DETAIL& r, size_t at);
uint64_t u64At(const VX_EVT_DETAIL& r, size_t at);

// The record's lines; argument type 51 gets its bad-media block on the console only.
// 0, or -1 at the first failed file write.
int printEvent(const VX_EVT_DETAIL& record, EventSink& out);
// The three drive lines of the drive reference at the record offset.
int printPdDetails(const VX_EVT_DETAIL& record, size_t at, EventSink& out);
// The target-id line of the logical-drive reference at the record offset.
int printLdDetails(const VX_EVT_DETAIL& record, size_t at, EventSink& out);

// Argument type 51: the capacity in its unit, the unit's name and the region size.
struct BadMediaCapacity {
    int capacity;
    const char* unit;
    float region;
};
BadMediaCapacity badMediaCapacity(const VX_EVT_DETAIL& record);

}  // namespace evtext
