// The events the simulated firmware logs itself: appended to the controller's "events" with the
// next sequence number and the controller's clock.
#pragma once

#include <cstdint>
#include <string>

#include "platform/simhost/SimHost.h"

namespace simfw {

using simhost::json;

// Codes of the events this firmware logs.
enum : uint32_t {
    kEvtDriveState = 0x0401,
    kEvtRebuildStarted = 0x0402,
    kEvtRebuildDone = 0x0403,
    kEvtSpareTakesOver = 0x0404,
    kEvtCopybackStarted = 0x0405,
    kEvtCopybackDone = 0x0406,
    kEvtLdState = 0x0407,
    kEvtLdOperationDone = 0x0408,
    kEvtTimeSet = 0x0409,
    kEvtPatrolReadDone = 0x040A,
    kEvtDriveRemoved = 0x040B,
    kEvtDriveErased = 0x040C,
    kEvtDriveSecured = 0x040D,
    kEvtRebuildFailed = 0x0065,
};

// The log keeps this many entries; older ones go, and the first sequence number moves on.
const size_t kMaxLoggedEvents = 1024;

// A drive's state change (class warning when the drive leaves service).
void logDriveState(json& ctrl, const json& drive, uint16_t from, uint16_t to);
// An event naming a drive: the text follows "Drive <id> (e<enclosure>/s<slot>) ".
void logDriveEvent(json& ctrl, const json& drive, uint32_t code, int8_t eventClass, const std::string& what);
// An LD's state change.
void logLdState(json& ctrl, const json& ld, uint8_t from, uint8_t to);
// An event naming an LD: the text follows "VD <target id> ".
void logLdEvent(json& ctrl, const json& ld, uint32_t code, int8_t eventClass, const std::string& what);
void logTimeSet(json& ctrl);
void logControllerEvent(json& ctrl, uint32_t code, int8_t eventClass, const std::string& description);

}  // namespace simfw
