// Event records the simulated firmware writes into its own log.
#include "platform/simfw/EventLog.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "firmware/EventRecord.h"
#include "firmware/LdRecords.h"
#include "firmware/PdInfo.h"
#include "platform/simfw/Clock.h"
#include "platform/simfw/Model.h"

namespace simfw {

namespace {

// Locale bits for the catalogue rows. Filtered reads of the log compare them with a mask, so a row
// with the wrong bit drops out of reads that ask for its kind.
const uint16_t kLd = kEvtLocaleLd, kPd = kEvtLocalePd, kBattery = 0x0008, kCtrl = 0x0020, kConfig = 0x0040;

// The catalogue rows of the events this firmware logs, in code order.
const EventRow kEventCatalogue[] = {
    {kEvtFirmwareInitStarted, 0, kCtrl, 16, "Firmware initialization started (PCI ID %04x/%04x/%04x/%04x)"},
    {kEvtFirmwareVersion, 0, kCtrl, 18, "Firmware version %s"},
    {kEvtConfigCleared, 1, kConfig, 0, "Configuration cleared"},
    {kEvtBgiRateChanged, 0, kCtrl, 17, "Background initialization rate changed to %d%%"},
    {kEvtCcRateChanged, 0, kCtrl, 17, "Consistency Check rate changed to %d%%"},
    {kEvtPatrolReadDone, 0, kPd, 0, "Patrol Read complete"},
    {kEvtPatrolReadPaused, 0, kPd, 0, "Patrol Read paused"},
    {kEvtPatrolReadRateChanged, 0, kCtrl, 17, "Patrol Read Rate changed to %d%%"},
    {kEvtPatrolReadResumed, 0, kPd, 0, "Patrol Read resumed"},
    {kEvtPatrolReadStarted, 0, kPd, 0, "Patrol Read started"},
    {kEvtRebuildRateChanged, 0, kCtrl, 17, "Rebuild rate changed to %d%%"},
    {kEvtFlashingImage, 0, kCtrl, 18, "Flashing image: %s"},
    {kEvtFlashComplete, 0, kCtrl, 0, "Flash of new firmware image(s)complete"},
    {kEvtReconRateChanged, 0, kCtrl, 17, "Reconstruction rate changed to %d%%"},
    {kEvtShutdownReceived, 0, kCtrl, 0, "Shutdown command received from host"},
    {kEvtTimeEstablished, 0, kCtrl, 19, "Time established as %s; (%d seconds since power on)"},
    {kEvtBgiAborted, 1, kLd, 2, "Background Initialization aborted on %s"},
    {kEvtBgiDone, 0, kLd, 2, "Background Initialization completed on %s"},
    {kEvtBgiFailed, 2, kLd, 2, "Background Initialization failed on %s"},
    {kEvtBgiStarted, 0, kLd, 2, "Background Initialization started on %s"},
    {kEvtCcAborted, 1, kLd, 2, "Consistency Check aborted on %s"},
    {kEvtCcDone, 0, kLd, 2, "Consistency Check done on %s"},
    {kEvtCcFailed, 2, kLd, 2, "Consistency Check failed on %s"},
    {kEvtCcStarted, 0, kLd, 2, "Consistency Check started on %s"},
    {kEvtInitAborted, 1, kLd, 2, "Initialization aborted on %s"},
    {kEvtInitFailed, 2, kLd, 2, "Initialization failed on %s"},
    {kEvtFastInitStarted, 0, kLd, 2, "Fast initialization started on %s"},
    {kEvtFullInitStarted, 0, kLd, 2, "Full initialization started on %s"},
    {kEvtInitDone, 0, kLd, 2, "Initialization complete on %s"},
    {kEvtLdPropertiesUpdated, 0, kLd, 21, "%s Properties updated to %s"},
    {kEvtReconDone, 0, kLd, 2, "Reconstruction complete on %s"},
    {kEvtReconStopped, 2, kLd, 2, "Reconstruction of %s stopped due to unrecoverable errors"},
    {kEvtReconResumed, 0, kLd, 2, "Reconstruction resumed on %s"},
    {kEvtReconStarted, 0, kLd, 2, "Reconstruction started on %s"},
    {kEvtLdStateChange, 0, kLd, 8, "State change on %s from %s to %s"},
    {kEvtClearAborted, 1, kPd, 10, "Clear aborted on %s"},
    {kEvtClearStarted, 0, kPd, 10, "Clear started on %s"},
    {kEvtClearDone, 0, kPd, 10, "Clear completed on %s"},
    {kEvtDriveInserted, 0, kPd, 10, "Inserted: %s"},
    {kEvtRebuildAborted, 1, kPd, 10, "Rebuild aborted by user on %s"},
    {kEvtRebuildDone, 0, kPd, 10, "Rebuild complete on %s"},
    {kEvtRebuildFailed, 2, kPd, 10, "Rebuild failed on %s due to source drive error"},
    {kEvtRebuildResumed, 0, kPd, 10, "Rebuild resumed on %s"},
    {kEvtRebuildStarted, 0, kPd, 10, "Rebuild started on %s"},
    {kEvtRebuildAutoStarted, 0, kPd, 10, "Rebuild automatically started on %s"},
    {kEvtDriveRemoved, 1, kPd, 10, "Removed: %s"},
    {kEvtDriveStateChange, 0, kPd, 15, "State change on %s from %s to %s"},
    {kEvtDriveStateByUser, 0, kPd, 15, "State change by user on %s from %s to %s"},
    {kEvtDedicatedSpareCreated, 0, kPd, 22, "Dedicated Hot Spare created on %s (%s)"},
    {kEvtDedicatedSpareDisabled, 1, kPd, 22, "Dedicated Hot Spare %s (%s) disabled"},
    {kEvtGlobalSpareCreated, 0, kPd, 22, "Global Hot Spare created on %s (%s)"},
    {kEvtGlobalSpareDisabled, 1, kPd, 22, "Global Hot Spare %s (%s) disabled"},
    {kEvtLdCreated, 0, kLd, 2, "Created %s"},
    {kEvtLdDeleted, 0, kLd, 2, "Deleted %s"},
    {kEvtBatteryLearnStarted, 0, kBattery, 0, "Battery relearn started"},
    {kEvtBatteryChargeStarted, 0, kBattery, 0, "Battery started charging"},
    {kEvtBatteryLearnDone, 0, kBattery, 0, "Battery relearn completed"},
    {kEvtForeignImported, 0, kConfig, 0, "Foreign Configuration Imported"},
    {kEvtForeignCleared, 0, kConfig, 0, "Foreign Configuration Cleared"},
    {kEvtMissingMarked, 1, kPd, 28, "Marked Missing for %s on array %d row %d"},
    {kEvtMissingReplaced, 0, kPd, 28, "Replaced Missing as %s on array %d row %d"},
    {kEvtForeignPartlyImported, 1, kConfig, 18, "Partial foreign configuration imported, PDs not imported:%s"},
    {kEvtCopybackStarted, 0, kPd, 10, "CopyBack started on %s from %s"},
    {kEvtCopybackAborted, 1, kPd, 10, "CopyBack aborted on %s and src is %s"},
    {kEvtCopybackDone, 0, kPd, 10, "CopyBack complete on %s from %s"},
    {kEvtCopybackResumed, 0, kPd, 10, "CopyBack resumed on %s from %s"},
    {kEvtCopybackAutoStarted, 0, kPd, 10, "CopyBack automatically started on %s from %s"},
    {kEvtCopybackFailed, 2, kPd, 10, "CopyBack failed on %s due to source %s error"},
    {kEvtCopybackAbortedByUser, 1, kPd, 10, "Copyback aborted by user on %s and src is %s"},
    {kEvtCopybackAbortedForRebuild, 1, kPd, 10, "Copyback aborted on %s from %s, as rebuild required in the array"},
    {kEvtCtrlPropertiesChanged, 0, kCtrl, 0, "Controller properties changed"},
    {kEvtPatrolReadPropertiesChanged, 0, kCtrl, 0, "Patrol Read properties changed"},
    {kEvtCcSchedulePropertiesChanged, 0, kCtrl, 0, "CC Schedule properties changed"},
    {kEvtBatteryPropertiesChanged, 0, kBattery, 0, "Battery properties changed"},
    {kEvtDriveSecured, 0, kPd, 10, "%s is now secured"},
    {kEvtCcSuspended, 0, kLd, 2, "Consistency Check suspended on %s"},
    {kEvtCcResumed, 0, kLd, 2, "Consistency Check resumed on %s"},
    {kEvtBgiSuspended, 0, kLd, 2, "Background Initialization suspended on %s"},
    {kEvtBgiResumed, 0, kLd, 2, "Background Initialization resumed on %s"},
    {kEvtReconSuspended, 0, kLd, 2, "Reconstruction suspended on %s"},
    {kEvtRebuildSuspended, 0, kPd, 10, "Rebuild suspended on %s"},
    {kEvtCopybackSuspended, 0, kPd, 10, "Copyback suspended on %s"},
    {kEvtDriveEraseAborted, 1, kPd, 10, "Erase aborted on %s"},
    {kEvtDriveEraseStarted, 0, kPd, 10, "Erase started on %s"},
    {kEvtDriveEraseDone, 0, kPd, 10, "Erase completed on %s"},
    {kEvtLdEraseAborted, 1, kLd, 2, "Erase aborted on %s"},
    {kEvtLdEraseFailed, 2, kLd, 2, "Erase failed on %s"},
    {kEvtLdEraseStarted, 0, kLd, 2, "Erase started on %s"},
    {kEvtLdEraseDone, 0, kLd, 2, "Erase complete on %s"},
    {kEvtPatrolReadAborted, 0, kPd, 10, "Patrol Read aborted on %s"},
    {kEvtSanitizeStarted, 0, kPd, 10, "Sanitize started on %s"},
    {kEvtSanitizeDone, 0, kPd, 10, "Sanitize completed on %s"},
};

// Wording for the description of a state change. The numeric state goes into the argument area
// separately, so a state reported here as "Unknown" can still be read from the record.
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

// Any state other than the three named reads as "Offline", an unrecognised value included.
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

// Stores the low 16 bits with the low byte first: 0x1234 becomes 34 12. The vector must already
// reach past at + 1, as nothing is grown or checked here.
void put16(std::vector<uint8_t>& v, size_t at, uint64_t value) {
    v[at] = static_cast<uint8_t>(value);
    v[at + 1] = static_cast<uint8_t>(value >> 8);
}

// Low half first, so the four bytes are little-endian as well; bits above 32 are dropped.
void put32(std::vector<uint8_t>& v, size_t at, uint64_t value) {
    put16(v, at, value);
    put16(v, at + 2, value >> 16);
}

// The drive reference of the argument area: device id, enclosure index, slot.
void putDriveRef(std::vector<uint8_t>& args, size_t at, const json& drive) {
    put16(args, at, num(drive, "deviceId"));
    // This byte tells only whether the drive has an enclosure: 0xFF for none, 0 for any. The
    // enclosure's id appears in the text from driveName instead.
    args[at + 2] = num(drive, "enclosure", 0xFFFF) == 0xFFFF ? 0xFF : 0;
    args[at + 3] = static_cast<uint8_t>(num(drive, "slot"));
}

// The row's text with its fields filled in order: "%s" takes the next text, "%d" the next
// number, "%%" is a percent sign.
std::string expand(const char* format, const std::vector<std::string>& texts, const std::vector<uint64_t>& numbers) {
    // Texts and numbers are consumed independently, so their relative order in the format does not
    // matter. "Marked Missing for %s on array %d row %d" with one drive name and the numbers 1 and
    // 2 ends in "on array 1 row 2". A missing text becomes empty and a missing number 0.
    std::string out;
    size_t t = 0, n = 0;
    for (const char* p = format; *p != '\0'; ++p) {
        // A lone percent sign at the very end is kept as text, which also keeps the step below
        // from running past the terminator.
        if (*p != '%' || p[1] == '\0') {
            out += *p;
            continue;
        }
        // Widths and other conversions are not understood: the character after the percent sign is
        // copied as it is, so "%04x" would come out as "04x".
        ++p;
        if (*p == 's')
            out += t < texts.size() ? texts[t++] : std::string();
        else if (*p == 'd')
            out += std::to_string(n < numbers.size() ? numbers[n++] : 0);
        else
            out += *p;
    }
    return out;
}

// Stamps from here on count seconds since the controller's start.
const uint32_t kBootRelative = 0xFF000000u;
// Seconds from a start to the clock it establishes.
const uint32_t kSecondsToClock = 38;

// Builds the new record that the log functions below end in. Locale and argument type come from
// the catalogue row, while class, text and stamp are the caller's, since some events override the
// row's class or carry a stamp of their own. A code without a row is dropped silently.
void appendAt(json& ctrl, uint32_t code, const std::vector<uint8_t>& args, const std::string& description,
              int8_t eventClass, uint32_t stamp) {
    const EventRow* row = eventRow(code);
    if (row == nullptr) return;
    json& events = simhost::eventLogToAppend(ctrl);
    // The class is stored as an unsigned byte, so -1 is held as 255 and cast back when read. The
    // text is cut to 127 characters, which leaves a terminator in the record's 128-byte field.
    events.push_back({{"code", code},
                      {"class", static_cast<uint8_t>(eventClass)},
                      {"locale", row->locale},
                      {"timeStamp", stamp},
                      {"argType", row->argType},
                      {"data", simhost::toHex(args.data(), args.size())},
                      {"description", description.substr(0, 127)}});
    // The log is bounded and loses its oldest entries first. The first sequence number moves on by
    // as many as are dropped, so the remaining events keep theirs: with first at 1 and one entry
    // too many, event 1 goes and first becomes 2.
    if (events.size() > kMaxLoggedEvents) {
        const size_t drop = events.size() - kMaxLoggedEvents;
        events.erase(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(drop));
        ctrl["firstEventSeqNum"] = num(ctrl, "firstEventSeqNum", 1) + drop;
    }
}

// For callers that have their own text or class but want the present controller time as the stamp.
void appendText(json& ctrl, uint32_t code, const std::vector<uint8_t>& args, const std::string& description,
                int8_t eventClass) {
    appendAt(ctrl, code, args, description, eventClass, eventTimeStamp(ctrl));
}

// The sequence number of the event logged last.
uint64_t lastSeqNum(json& ctrl) { return num(ctrl, "firstEventSeqNum", 1) + simhost::eventLog(ctrl).size() - 1; }

// Fills a 96-byte area and copies at most 95 characters, so the argument text always ends in a
// zero byte.
std::vector<uint8_t> textArgs(const std::string& text) {
    std::vector<uint8_t> args(96, 0);
    for (size_t i = 0; i < text.size() && i < args.size() - 1; ++i) args[i] = static_cast<uint8_t>(text[i]);
    return args;
}

// The running application's version: the "APP " component's.
std::string firmwareVersion(const json& ctrl) {
    // The first matching component wins. Without one the result is an empty string, and the
    // version event is still logged with nothing after its fixed words.
    for (const json& comp : memberOf(profileOf(ctrl), "components"))
        if (textOf(comp, "name") == "APP ") return text(comp, "version");
    return std::string();
}

// The usual way in: text and class both come from the catalogue row. Events whose class depends on
// the new state use appendText instead, because this would log them with the row's fixed class.
void append(json& ctrl, uint32_t code, const std::vector<uint8_t>& args, const std::vector<std::string>& texts,
            const std::vector<uint64_t>& numbers = {}) {
    const EventRow* row = eventRow(code);
    if (row != nullptr) appendText(ctrl, code, args, expand(row->text, texts, numbers), row->eventClass);
}

// Puts the target id in the first two bytes and leaves the rest zero for the caller to fill, so
// size must be at least 2. State changes ask for 12 bytes and property changes for 68.
std::vector<uint8_t> ldRef(const json& ld, size_t size = 4) {
    std::vector<uint8_t> args(size, 0);
    put16(args, 0, num(ld, "targetId"));
    return args;
}

// The 32-byte properties block of argument type 21.
void putLdProperties(std::vector<uint8_t>& args, size_t at, const json& ld) {
    put16(args, at, num(ld, "targetId"));
    const std::string name = text(ld, "name");
    // The name takes bytes 4 to 18 of the block. Byte 19 is left untouched and, in the zeroed area
    // the caller passes, ends the name.
    for (size_t i = 0; i < 15 && i < name.size(); ++i) args[at + 4 + i] = static_cast<uint8_t>(name[i]);
    args[at + 20] = static_cast<uint8_t>(num(ld, "cachePolicy"));
    args[at + 21] = static_cast<uint8_t>(num(ld, "accessPolicy"));
    args[at + 22] = static_cast<uint8_t>(num(ld, "diskCachePolicy"));
    // A drive that records no separate current policy reports the configured one.
    args[at + 23] = static_cast<uint8_t>(num(ld, "currentCachePolicy", num(ld, "cachePolicy")));
    args[at + 24] = static_cast<uint8_t>(num(ld, "noBgi"));
}

std::string ldPropertiesText(const json& ld) {
    const uint64_t cache = num(ld, "cachePolicy"), access = num(ld, "accessPolicy");
    const uint64_t disk = num(ld, "diskCachePolicy");
    // The "always" bit is tested first because it decides the wording even when the plain
    // write-back bit is set too. With write-back and read-ahead set and everything else 0, the
    // whole text is "WB, RA, Direct, RW, Disk Cache Default".
    std::string t = (cache & kLdCacheWriteBackAlways) ? "AWB" : (cache & kLdCacheWriteBack) ? "WB" : "WT";
    t += (cache & kLdCacheReadAhead) ? ", RA" : ", NoRA";
    t += (cache & kLdCacheCachedIo) ? ", Cached" : ", Direct";
    t += access == 2 ? ", RO" : access == 3 ? ", Blocked" : ", RW";
    t += disk == 1 ? ", Disk Cache On" : disk == 2 ? ", Disk Cache Off" : ", Disk Cache Default";
    return t;
}

}  // namespace

// Returns null for a code outside the catalogue, which appendAt and append take as nothing to log.
// The row lives in a static table, so the pointer stays valid.
const EventRow* eventRow(uint32_t code) {
    for (const EventRow& row : kEventCatalogue)
        if (row.code == code) return &row;
    return nullptr;
}

const EventRow* eventRows(size_t* count) {
    *count = sizeof(kEventCatalogue) / sizeof(kEventCatalogue[0]);
    return kEventCatalogue;
}

std::string driveName(const json& drive) {
    // Enough for the longest result: three 32-bit values, one in hex and two in decimal, need 36
    // characters and a terminator.
    char name[48];
    const uint64_t encl = num(drive, "enclosure", 0xFFFF);
    // The device id is printed in hex and the rest in decimal: id 10 in enclosure 32, slot 3 gives
    // "PD 0a(e32/s3)", and without an enclosure "PD 0a(s3)".
    if (encl == 0xFFFF)
        std::snprintf(name, sizeof(name), "PD %02x(s%u)", static_cast<unsigned>(num(drive, "deviceId")),
                      static_cast<unsigned>(num(drive, "slot")));
    else
        std::snprintf(name, sizeof(name), "PD %02x(e%u/s%u)", static_cast<unsigned>(num(drive, "deviceId")),
                      static_cast<unsigned>(encl), static_cast<unsigned>(num(drive, "slot")));
    return name;
}

std::string ldName(const json& ld) { return "VD " + std::to_string(num(ld, "targetId")); }

// On an empty log lastSeqNum is one below the first number, so this yields the first number
// itself.
uint64_t nextSeqNum(json& ctrl) { return lastSeqNum(ctrl) + 1; }

// Makes the log look as if its last events had happened again several times over, with each round
// stamped `seconds` later than the one before.
void relogEvents(json& ctrl, uint64_t count, uint64_t times, uint64_t seconds) {
    json& events = simhost::eventLogToAppend(ctrl);
    const uint64_t held = events.size();
    // Asking for more events than are held repeats the whole log. An empty log makes count zero
    // and returns here, which also keeps the divisions below from dividing by zero.
    count = std::min<uint64_t>(count, held);
    if (count == 0 || times == 0) return;
    // The log as it stands followed by `times` copies of its last `count` events: its last
    // kMaxLoggedEvents entries, the first of them at `from`.
    const uint64_t total = held + count * times;
    // Only the entries that will survive are built, so a huge number of rounds costs no more than
    // a full log. For example, 5 held, count 2 and 3 rounds make 11 in all; with a limit of 8,
    // from is 3.
    const uint64_t kept = std::min<uint64_t>(total, kMaxLoggedEvents);
    const uint64_t from = total - kept;
    json log = json::array();
    json::array_t& entries = log.get_ref<json::array_t&>();
    entries.reserve(static_cast<size_t>(kept));
    for (uint64_t at = from; at < total; ++at) {
        if (at < held) {
            entries.push_back(events[static_cast<size_t>(at)]);
            continue;
        }
        // Rounds count from 1. In the example above, position 8 is 3 past the held events, so it
        // belongs to round 2 and copies entry 5 - 2 + 1 = 4.
        const uint64_t copy = (at - held) / count + 1;
        entries.push_back(events[static_cast<size_t>(held - count + (at - held) % count)]);
        // Shifts the copied stamp by its round: an original at 100 with 60 seconds a round becomes
        // 160, then 220.
        json& stamp = entries.back()["timeStamp"];
        stamp = num(entries.back(), "timeStamp") + copy * seconds;
    }
    // The new list replaces the old one only now, because the copies above are read from the old
    // entries.
    events = std::move(log);
    // The entries left out at the front still used up their sequence numbers, so the first number
    // moves past them as it does in appendAt.
    if (from != 0) ctrl["firstEventSeqNum"] = num(ctrl, "firstEventSeqNum", 1) + from;
}

// Numbers the groups from 0 in the order the logical drives first use their arrays; arrays first
// used by the same logical drive share a number. With drives on arrays 5 and 6, then on 5, then on
// 2, arrays 5 and 6 get 0 and array 2 gets 1. An array that gets no number here is reported by its
// own reference.
uint64_t driveGroupNumber(const json& ctrl, uint64_t arrayRef) {
    std::map<uint64_t, uint64_t> groups;
    uint64_t next = 0;
    const json& lds = memberOf(ctrl, "logicalDrives");
    if (!lds.is_array()) return arrayRef;
    for (const json& ld : lds) {
        // A logical drive with this bit opens no group; its arrays are numbered only if another
        // logical drive uses them.
        if (num(ld, "flashVd") & 0x04) continue;
        bool opened = false;
        const json& spans = memberOf(ld, "spans");
        if (!spans.is_array()) continue;
        for (const json& span : spans) {
            const uint64_t ref = num(span, "array", 0xFFFF);
            // Skipping a known array before next is raised means that a logical drive with no new
            // array uses up no number.
            if (groups.count(ref) != 0) continue;
            if (!opened) ++next;
            opened = true;
            groups[ref] = next - 1;
        }
    }
    const auto it = groups.find(arrayRef);
    return it != groups.end() ? it->second : arrayRef;
}

// The caller has to save the old state before changing the drive, since both states are passed in.
// Equal states log nothing, so a call needs no check of its own.
void logDriveState(json& ctrl, const json& drive, uint16_t from, uint16_t to, bool byUser) {
    if (from == to) return;
    std::vector<uint8_t> args(12, 0);
    putDriveRef(args, 0, drive);
    put32(args, 4, from);
    put32(args, 8, to);
    const uint32_t code = byUser ? kEvtDriveStateByUser : kEvtDriveStateChange;
    // The row is used without a null check, so both codes must stay in the catalogue.
    const std::string description =
        expand(eventRow(code)->text, {driveName(drive), driveStateText(from), driveStateText(to)}, {});
    // The class follows the new state, not the row: 2 for failed, 1 for offline or unconfigured
    // bad, 0 for the rest.
    const bool lost = to == kPdOffline || to == kPdFailed || to == kPdUnconfiguredBad;
    appendText(ctrl, code, args, description, lost ? (to == kPdFailed ? 2 : 1) : 0);
}

// Suits rows with a single "%s" for the drive; a second one would be filled with nothing, which is
// why events naming two drives go through logCopybackEvent.
void logDriveEvent(json& ctrl, const json& drive, uint32_t code) {
    std::vector<uint8_t> args(4, 0);
    putDriveRef(args, 0, drive);
    append(ctrl, code, args, {driveName(drive)});
}

// The argument area refers to the target alone; the source is found only in the text.
void logCopybackEvent(json& ctrl, const json& target, const json& source, uint32_t code) {
    std::vector<uint8_t> args(4, 0);
    putDriveRef(args, 0, target);
    append(ctrl, code, args, {driveName(target), driveName(source)});
}

// The area holds the drive reference at 0 and again at 4, the flags at 8, the number of arrays at
// 11 and from 12 on two bytes for each array.
void logSpareEvent(json& ctrl, const json& drive, const json& spare, uint32_t code) {
    std::vector<uint8_t> args(12, 0);
    putDriveRef(args, 0, drive);
    putDriveRef(args, 4, drive);
    const json& to = memberOf(spare, "dedicatedTo");
    uint8_t flags = 0;
    if (to.is_array() && !to.empty()) flags |= 0x01;
    // The JSON library's value() throws on anything but an object, and on a member that is present
    // but not a boolean, so the spare must have that shape.
    if (spare.value("revertible", false)) flags |= 0x02;
    if (spare.value("enclosureAffinity", false)) flags |= 0x04;
    args[8] = flags;
    std::string groups;
    if (to.is_array())
        for (const json& ref : to) {
            uint64_t n = 0;
            // Entries that are not numbers are skipped. At most 42 arrays fit, because 12 + 2 * 42
            // is 96, the full size of the argument area; later ones appear in neither the bytes
            // nor the text.
            if (!simhost::readNumber(ref, &n) || args.size() >= 12 + 2 * 42) continue;
            args.resize(args.size() + 2, 0);
            put16(args, args.size() - 2, n);
            ++args[11];
            // The bytes carry the raw array reference, but the text shows drive group numbers, as
            // in "DG 0,1".
            groups += (groups.empty() ? "DG " : ",") + std::to_string(driveGroupNumber(ctrl, n));
        }
    append(ctrl, code, args, {driveName(drive), groups.empty() ? std::string("global") : groups});
}

// Both the bytes and the text carry the drive group number in place of the array reference. It is
// worked out from the logical drives as they stand, so log before changing those.
void logRowEvent(json& ctrl, const json& drive, uint64_t arrayRef, uint64_t row, uint32_t code) {
    std::vector<uint8_t> args(12, 0);
    putDriveRef(args, 0, drive);
    const uint64_t group = driveGroupNumber(ctrl, arrayRef);
    put32(args, 4, group);
    put32(args, 8, row);
    append(ctrl, code, args, {driveName(drive)}, {group, row});
}

void logLdState(json& ctrl, const json& ld, uint8_t from, uint8_t to) {
    if (from == to) return;
    std::vector<uint8_t> args = ldRef(ld, 12);
    put32(args, 4, from);
    put32(args, 8, to);
    // An offline logical drive is class 2, an optimal one 0 and any other state 1, so a return to
    // optimal is logged as plain information.
    const int8_t eventClass = to == kLdOffline ? 2 : (to == kLdOptimal ? 0 : 1);
    appendText(ctrl, kEvtLdStateChange, args,
               expand(eventRow(kEvtLdStateChange)->text, {ldName(ld), ldStateText(from), ldStateText(to)}, {}),
               eventClass);
}

void logLdEvent(json& ctrl, const json& ld, uint32_t code) { append(ctrl, code, ldRef(ld), {ldName(ld)}); }

// `before` must be a copy taken ahead of the change. The area is 4 bytes of reference and two
// 32-byte blocks, old at 4 and new at 36, while the text describes the new properties alone.
void logLdProperties(json& ctrl, const json& before, const json& ld) {
    std::vector<uint8_t> args = ldRef(ld, 68);
    putLdProperties(args, 4, before);
    putLdProperties(args, 36, ld);
    append(ctrl, kEvtLdPropertiesUpdated, args, {ldName(ld), ldPropertiesText(ld)});
}

void logRate(json& ctrl, uint32_t code, uint32_t rate) {
    std::vector<uint8_t> args(4, 0);
    put32(args, 0, rate);
    append(ctrl, code, args, {}, {rate});
}

// The two forms are cut separately: the argument area keeps 95 characters, the description 127
// with the row's own words included.
void logTextEvent(json& ctrl, uint32_t code, const std::string& argument) {
    append(ctrl, code, textArgs(argument), {argument});
}

// Writes the opening events of a run. The order matters: the first two carry stamps relative to
// the start, and the start must be marked before the time event works out the seconds since then.
void logControllerStart(json& ctrl) {
    const json& pci = memberOf(ctrl, "pci");
    const uint64_t ids[4] = {num(pci, "vendorId"), num(pci, "deviceId"), num(pci, "subVendorId"),
                             num(pci, "subDeviceId")};
    std::vector<uint8_t> args(8, 0);
    for (size_t i = 0; i < 4; ++i) put16(args, 2 * i, ids[i]);
    char description[96];
    // Formatted here because expand cannot handle "%04x". The text puts the device id before the
    // vendor id, while the argument bytes keep the vendor first, in the order of ids.
    std::snprintf(description, sizeof(description), "Firmware initialization started (PCI ID %04x/%04x/%04x/%04x)",
                  static_cast<unsigned>(ids[1] & 0xFFFF), static_cast<unsigned>(ids[0] & 0xFFFF),
                  static_cast<unsigned>(ids[3] & 0xFFFF), static_cast<unsigned>(ids[2] & 0xFFFF));
    appendAt(ctrl, kEvtFirmwareInitStarted, args, description, 0, kBootRelative + 2);
    // Set before the version event is logged, so that the marker points at the initialization
    // event itself.
    ctrl["eventMarkers"]["boot"] = lastSeqNum(ctrl);
    const std::string version = firmwareVersion(ctrl);
    appendAt(ctrl, kEvtFirmwareVersion, textArgs(version), "Firmware version " + version, 0, kBootRelative + 3);
    // Powered on that long before the clock it establishes now.
    markStarted(ctrl, kSecondsToClock);
    logTimeSet(ctrl);
}

// The marker is read after logging and so names the shutdown event, not the one before it.
void logShutdown(json& ctrl) {
    logControllerEvent(ctrl, kEvtShutdownReceived);
    ctrl["eventMarkers"]["shutdown"] = lastSeqNum(ctrl);
}

void logTimeSet(json& ctrl) {
    const uint32_t secondsSincePowerOn = secondsSinceStart(ctrl);
    uint64_t seconds = 0;
    controllerClock(ctrl, &seconds);
    const Calendar t = calendarOf(seconds);
    std::vector<uint8_t> args(8, 0);
    put32(args, 0, seconds);
    put32(args, 4, secondsSincePowerOn);
    char when[40];
    // Hours are padded with a space and the other fields with a zero, so 7 March 2024 at 9:05:02
    // reads "03/07/24  9:05:02".
    std::snprintf(when, sizeof(when), "%02u/%02u/%02u %2u:%02u:%02u", t.month, t.day, t.year % 100u, t.hour, t.minute,
                  t.second);
    append(ctrl, kEvtTimeEstablished, args, {when}, {secondsSincePowerOn});
}

// For rows without placeholders or arguments; the record is stored with an empty argument area.
void logControllerEvent(json& ctrl, uint32_t code) { append(ctrl, code, {}, {}); }

}  // namespace simfw
