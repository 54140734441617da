// Event records the simulated firmware writes into its own log.
#include "platform/simfw/EventLog.h"

#include <cstdio>
#include <vector>

#include "firmware/EventRecord.h"
#include "firmware/LdRecords.h"
#include "firmware/PdInfo.h"
#include "platform/simfw/Clock.h"
#include "platform/simfw/Model.h"

namespace simfw {

namespace {

const char* driveStateText(uint16_t state) {
    switch (state) {
        case kPdUnconfiguredGood:
            return "Unconfigured Good";
        case kPdUnconfiguredBad:
            return "Unconfigured Bad";
        case kPdHotSpare:
            return "Hot Spare";
        case kPdOffline:
            return "Offline";
        case kPdFailed:
            return "Failed";
        case kPdRebuild:
            return "Rebuild";
        case kPdOnline:
            return "Online";
        case kPdCopyback:
            return "Copyback";
        case kPdSystem:
            return "JBOD";
        default:
            return "Unknown";
    }
}

const char* ldStateText(uint8_t state) {
    switch (state) {
        case kLdOptimal:
            return "Optimal";
        case kLdDegraded:
            return "Degraded";
        case kLdPartiallyDegraded:
            return "Partially Degraded";
        default:
            return "Offline";
    }
}

void put16(std::vector<uint8_t>& v, size_t at, uint64_t value) {
    v[at] = static_cast<uint8_t>(value);
    v[at + 1] = static_cast<uint8_t>(value >> 8);
}

void put32(std::vector<uint8_t>& v, size_t at, uint64_t value) {
    put16(v, at, value);
    put16(v, at + 2, value >> 16);
}

// The drive reference of the argument area: device id, enclosure index, slot.
void putDriveRef(std::vector<uint8_t>& args, const json& drive) {
    put16(args, 0, num(drive, "deviceId"));
    args[2] = num(drive, "enclosure", 0xFFFF) == 0xFFFF ? 0xFF : 0;
    args[3] = static_cast<uint8_t>(num(drive, "slot"));
}

std::string driveName(const json& drive) {
    char text[48];
    const uint64_t encl = num(drive, "enclosure", 0xFFFF);
    if (encl == 0xFFFF)
        std::snprintf(text, sizeof(text), "Drive %u (s%u)", static_cast<unsigned>(num(drive, "deviceId")),
                      static_cast<unsigned>(num(drive, "slot")));
    else
        std::snprintf(text, sizeof(text), "Drive %u (e%u/s%u)", static_cast<unsigned>(num(drive, "deviceId")),
                      static_cast<unsigned>(encl), static_cast<unsigned>(num(drive, "slot")));
    return text;
}

void append(json& ctrl, uint32_t code, int8_t eventClass, uint16_t locale, uint8_t argType,
            const std::vector<uint8_t>& args, const std::string& description) {
    if (!ctrl.contains("events") || !ctrl["events"].is_array()) ctrl["events"] = json::array();
    json& events = ctrl["events"];
    events.push_back({{"code", code},
                      {"class", static_cast<uint8_t>(eventClass)},
                      {"locale", locale},
                      {"timeStamp", eventTimeStamp(ctrl)},
                      {"argType", argType},
                      {"data", simhost::toHex(args.data(), args.size())},
                      {"description", description.substr(0, 127)}});
    if (events.size() > kMaxLoggedEvents) {
        const size_t drop = events.size() - kMaxLoggedEvents;
        events.erase(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(drop));
        ctrl["firstEventSeqNum"] = num(ctrl, "firstEventSeqNum", 1) + drop;
    }
}

}  // namespace

void logDriveState(json& ctrl, const json& drive, uint16_t from, uint16_t to) {
    if (from == to) return;
    std::vector<uint8_t> args(12, 0);
    putDriveRef(args, drive);
    put32(args, 4, from);
    put32(args, 8, to);
    const bool lost = to == kPdOffline || to == kPdFailed || to == kPdUnconfiguredBad;
    append(ctrl, kEvtDriveState, lost ? 1 : 0, kEvtLocalePd, 15, args,
           driveName(drive) + " changed from " + driveStateText(from) + " to " + driveStateText(to));
}

void logDriveEvent(json& ctrl, const json& drive, uint32_t code, int8_t eventClass, const std::string& what) {
    std::vector<uint8_t> args(4, 0);
    putDriveRef(args, drive);
    append(ctrl, code, eventClass, kEvtLocalePd, 10, args, driveName(drive) + " " + what);
}

void logLdState(json& ctrl, const json& ld, uint8_t from, uint8_t to) {
    if (from == to) return;
    std::vector<uint8_t> args(12, 0);
    put16(args, 0, num(ld, "targetId"));
    put32(args, 4, from);
    put32(args, 8, to);
    const int8_t eventClass = to == kLdOffline ? 2 : (to == kLdOptimal ? 0 : 1);
    append(
        ctrl, kEvtLdState, eventClass, kEvtLocaleLd, 8, args,
        "VD " + std::to_string(num(ld, "targetId")) + " changed from " + ldStateText(from) + " to " + ldStateText(to));
}

void logLdEvent(json& ctrl, const json& ld, uint32_t code, int8_t eventClass, const std::string& what) {
    std::vector<uint8_t> args(4, 0);
    put16(args, 0, num(ld, "targetId"));
    append(ctrl, code, eventClass, kEvtLocaleLd, 2, args, "VD " + std::to_string(num(ld, "targetId")) + " " + what);
}

void logTimeSet(json& ctrl) {
    uint64_t seconds = 0;
    controllerClock(ctrl, &seconds);
    const Calendar t = calendarOf(seconds);
    std::vector<uint8_t> args(8, 0);
    put32(args, 0, seconds);
    char text[64];
    std::snprintf(text, sizeof(text), "Controller time set to %04u-%02u-%02u %02u:%02u:%02u", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    append(ctrl, kEvtTimeSet, 0, kEvtLocaleAll, 19, args, text);
}

void logControllerEvent(json& ctrl, uint32_t code, int8_t eventClass, const std::string& description) {
    append(ctrl, code, eventClass, kEvtLocaleAll, 0, std::vector<uint8_t>(), description);
}

}  // namespace simfw
