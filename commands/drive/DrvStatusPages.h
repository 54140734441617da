// The decoders of the drive status views: progress rows, duration texts, the SATA and SAS phy
// counter pages and the SMART dump.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "document/json/Json.h"

namespace drivecp {

const size_t kCounterPage = 512;

// One progress entry of a record: whether the operation's bit is set in active and paused,
// its progress (of 65535) and its time field in seconds.
struct ProgressEntry {
    bool active;
    bool paused;
    uint16_t progress;
    uint16_t seconds;
};

// "Progress%", "Status" and "Estimated Time Left" of the drive record. canPause is false for
// sanitize, which also never shows a time left.
void driveProgressRow(const ProgressEntry& e, bool canPause, bool pointInTime, json::Object& row);
// The same from the logical-drive record of an EPD drive.
void vdProgressRow(const ProgressEntry& e, bool pointInTime, json::Object& row);

// "%d Seconds", "%d Minutes", "%d Hours %d Minutes" or "%d Days %d Hours %d Minutes".
std::string durationText(uint64_t seconds);

// The SATA phy event counters log as a report object.
json::Object decodeSataPhyEvents(const uint8_t* page, size_t size);
// The SAS protocol-specific port page: one row per phy of the first port, each a copy of
// base (which holds "Drive-ID") with the counters added.
json::Array decodeSasPhyPage(const uint8_t* page, size_t size, const json::Object& base);

// Each byte as two lower-case hex digits and a blank.
std::string smartDump(const uint8_t* data, size_t size);

}  // namespace drivecp
