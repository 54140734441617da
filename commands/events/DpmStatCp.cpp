// The drive performance monitor processor: start, stop, clear and the per-drive statistics.
#include "commands/events/DpmStatCp.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "dispatch/CpController.h"
#include "dispatch/RaidCpAccess.h"
#include "document/Resource.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"
#include "model/PhysicalDevice.h"

namespace {

// Answers start, stop, delete and show requests for a controller's drive statistics. process finds
// the adapter, checks a capability bit, then either changes the monitoring state or reads the
// configuration once and calls one display method per listed drive. Those methods decode raw
// little-endian buffers into JSON and return the adapter's status, with zero meaning the data is
// ready. Rows, legend flags and the last error are gathered along the way and put into the
// response at the end of process, a step that early returns skip.
const size_t kCtrlInfoSize = 2464;
const size_t kDpmByte = 2123;
const uint8_t kDpmBit = 0x10;
// The histogram bounds start at byte 64 and take 100 entries of 8 bytes: 64 + 800 = 864, so the
// last bound ends exactly where the buffer does.
const size_t kConfigSize = 864;
const size_t kLctRecord = 76;
const uint32_t kReadCommandsUnknown = 0xFFFFFFFFu;

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// The top byte is cast before its shift because a uint8_t promotes to int, where a value of 0x80
// or more would move into the sign bit.
uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint64_t le64(const uint8_t* p) { return le32(p) | (static_cast<uint64_t>(le32(p + 4)) << 32); }

// One kind of statistics: the type option's token, its clear mask and its name.
struct DpmKind {
    uint16_t token;
    uint8_t mask;
    const char* name;
};
const DpmKind kKinds[] = {
    {TOKEN_DPM_LCT, 2, "Long Time Commands"},
    {TOKEN_DPM_HIST, 4, "Histogram"},
    {TOKEN_RA, 8, "Running Average"},
    {TOKEN_DPM_EXT, 16, "Extended DPM Information"},
};
// The mask is the sum of the four above, 2 + 4 + 8 + 16 = 30, so a new kind needs its bit added
// here too.
const DpmKind kAllKinds = {TOKEN_ALL, 30, "All DPM Information"};

// A missing type option and a type that is not in the table both end in kAllKinds, so callers
// always get a valid reference to static data.
const DpmKind& kindOf(KeyValueQuery& options) {
    KeyValue* type = options.get(TOKEN_RAID_TYPE, 0);
    const int token = type != nullptr ? type->getIntValue() : TOKEN_ALL;
    for (const DpmKind& k : kKinds)
        if (k.token == token) return k;
    return kAllKinds;
}

std::string number(const char* format, long long value) {
    char text[25] = {};
    std::snprintf(text, sizeof(text), format, value);
    return text;
}

bool leapYear(unsigned y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// "252:4", or " :4" outside an enclosure; the device id beside it.
void driveColumns(PhysicalDevice* pd, json::Object& row) {
    // These starting values are what the row shows if a getter leaves its output alone; 0xFFFF
    // doubles as the mark for a drive outside an enclosure.
    uint8_t slot = 0;
    uint16_t encl = 0xFFFF, id = 0;
    pd->getSlotNumber(&slot);
    pd->getEnclDeviceId(&encl);
    pd->getDeviceId(&id);
    char where[16];
    if (encl == 0xFFFF)
        std::snprintf(where, sizeof(where), " :%d", slot);
    else
        std::snprintf(where, sizeof(where), "%d:%d", encl, slot);
    row["EID:Slt"] = json::String(where);
    row["DID"] = json::Integer(id);
}

}  // namespace

// A status of zero selects the short success form; any other value adds the error code and text.
// ctrlIndex must be set beforehand, which process does before it can reach this call.
void DpmStatCp::addDpmStatusRow(int status, const std::string& operation, const std::string& message,
                                json::Object& row) {
    row["Ctrl"] = json::Integer(ctrlIndex);
    if (status == 0) {
        row["Method"] = json::String(operation);
        row["Status"] = json::String(message);
        return;
    }
    row["Status"] = json::String("Failed");
    row["Method"] = json::String(operation);
    row["ErrCd"] = json::Integer(status);
    row["ErrMsg"] = json::String(message);
}

// Counts seconds from 1 January 2000: whole years are taken off first, then whole months, and the
// remainder is the zero-based day. For 5,184,000 seconds that is 60 days; less 31 for January and
// 29 for the leap February leaves 0, giving 1 March 2000.
int DpmStatCp::InterpretTimeFormat(uint32_t seconds, DpmDateTime* out) {
    uint32_t days = seconds / 86400, rest = seconds % 86400;
    out->hour = static_cast<uint8_t>(rest / 3600);
    out->minute = static_cast<uint8_t>(rest % 3600 / 60);
    out->second = static_cast<uint8_t>(rest % 60);
    unsigned year = 2000;
    while (days >= (leapYear(year) ? 366u : 365u)) days -= leapYear(year++) ? 366 : 365;
    static const uint8_t lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    unsigned month = 0;
    // Stopping at index 11 leaves December to take whatever days remain, so month + 1 never
    // exceeds 12.
    for (; month < 11; ++month) {
        unsigned length = lengths[month] + (month == 1 && leapYear(year) ? 1 : 0);
        if (days < length) break;
        days -= length;
    }
    out->year = static_cast<uint16_t>(year);
    out->month = static_cast<uint8_t>(month + 1);
    out->day = static_cast<uint8_t>(days + 1);
    return 0;
}

// Frequency is in ticks per second, so 5 ticks at 1,000 give 5,000 microseconds. Fractions are
// dropped, and a zero frequency gives "-" instead of a division by zero.
std::string DpmStatCp::responseTime(uint64_t ticks, uint32_t frequency) {
    if (frequency == 0) return "-";
    const unsigned long long us =
        static_cast<unsigned long long>(static_cast<double>(ticks) * 1000.0 * 1000.0 / frequency);
    return number("%lld", static_cast<long long>(us));
}

// Each bound is 8 bytes, a 32-bit value followed by a 32-bit unit index: 500 with unit 1 becomes
// "500 us". An index past the table prints the bare number.
std::string DpmStatCp::boundText(const uint8_t* bound) {
    static const char* const units[] = {"ns", "us", "ms", "s"};
    const uint32_t value = le32(bound), unit = le32(bound + 4);
    char text[32];
    if (unit < 4)
        std::snprintf(text, sizeof(text), "%u %s", value, units[unit]);
    else
        std::snprintf(text, sizeof(text), "%u", value);
    return text;
}

std::string DpmStatCp::getDpmExtLegend() {
    return "EID=Enclosure Device ID| Slt=Slot No/Drive Bay No| DID=Device ID| SR=Sectors Read| SW=Sectors "
           "written\nFUA=Force Unit Access| SW-FUA= Sectors written with FUA| RC=Read Commands|WC=Write "
           "Commands\nWC-FUA=Write Commands with FUA| FC=Flush Commands";
}

std::string DpmStatCp::getDpmRaLegend() {
    return "EID=Enclosure Device ID| Slt=Slot No/Drive Bay No| DID=Device ID|IOPs=IO per second\nXfer Rate=Transfer "
           "Rate|Read RT=Average Read Response Time| us=micro seconds\nWrite RT=Average Write Response Time|Total "
           "RT=Average Total Response Time";
}

// The legend flag is set only after a successful read, so the column legend is not added when
// every drive fails.
int DpmStatCp::displayDpmRAData(PhysicalDevice* pd, json::Object& row) {
    driveColumns(pd, row);
    uint8_t sum[256] = {};
    int32_t status = pd->getDpmDataSum(4, sum, 0);
    if (status != 0) return status;
    row["IOPs"] = json::Integer(le32(sum));
    row["QueueDepth"] = json::Integer(le32(sum + 12));
    row["XferRate(KB/s)"] = json::String(number("%d", static_cast<int32_t>(le32(sum + 4))));
    row["Read RT(us)"] = json::String(number("%d", static_cast<int32_t>(le32(sum + 32))));
    row["Write RT(us)"] = json::String(number("%d", static_cast<int32_t>(le32(sum + 36))));
    row["Total RT(us)"] = json::String(number("%d", static_cast<int32_t>(le32(sum + 8))));
    raLegend = true;
    return 0;
}

int DpmStatCp::displayDpmEXTData(PhysicalDevice* pd, json::Object& row) {
    driveColumns(pd, row);
    uint8_t sum[256] = {};
    int32_t status = pd->getDpmDataSum(4, sum, 0);
    if (status != 0) return status;
    // The marker sits in the read counter but also decides the two write-command columns. The
    // whole 64-bit value is compared, so the upper four bytes must be zero for a match.
    const bool unknown = le64(sum + 88) == kReadCommandsUnknown;
    static const struct {
        const char* name;
        size_t at;
        bool dashWhenUnknown;
    } columns[] = {{"SR", 64, false}, {"SW", 72, false},     {"SW-FUA", 80, false}, {"RC", 88, true},
                   {"WC", 96, true},  {"WC-FUA", 104, true}, {"FC", 112, false}};
    for (const auto& c : columns) {
        if (unknown && c.dashWhenUnknown)
            row[c.name] = json::String("-");
        else
            row[c.name] = json::UInt64(le64(sum + c.at), json::kUInt64Integer);
    }
    extLegend = true;
    return 0;
}

// Rows are replaced only once the read has succeeded. On failure the array still holds the
// previous drive's rows, so the caller must check the status before using it.
int DpmStatCp::displayDpmLCTData(PhysicalDevice* pd, uint32_t frequency, uint16_t count, json::Array& rows) {
    // No saved commands: nothing to read.
    if (count == 0) {
        rows.clear();
        return 0;
    }
    std::vector<uint8_t> records(static_cast<size_t>(count) * kLctRecord, 0);
    int32_t status = pd->getDpmDataLCT(records.data(), count);
    if (status != 0) return status;
    rows.clear();
    for (uint16_t i = 0; i < count; ++i) {
        const uint8_t* r = &records[static_cast<size_t>(i) * kLctRecord];
        const uint32_t stamp = le32(r + 20);
        const uint64_t ticks = le64(r + 36) - le64(r + 28);
        // This test is needed besides the "0" test below: with a zero frequency responseTime
        // returns "-", which would let an entry without any elapsed time through.
        if (ticks == 0) continue;
        const std::string rt = responseTime(ticks, frequency);
        // Drops commands that took less than a microsecond: 3 ticks at 10,000,000 per second are
        // 0.3, which is cut to "0". A "-" from an unknown frequency is kept.
        if (rt == "0") continue;
        DpmDateTime when;
        InterpretTimeFormat(stamp, &when);
        json::Object row;
        char text[40];
        std::snprintf(text, sizeof(text), "%02d-%02d-%02d", when.day, when.month, when.year);
        // A zero stamp would otherwise decode to 01-01-2000 and look like a real date.
        row["Date"] = json::String(stamp == 0 ? "-" : text);
        std::snprintf(text, sizeof(text), "%02d:%02d:%02d", when.hour, when.minute, when.second);
        row["Time"] = json::String(stamp == 0 ? "-" : text);
        row["Response Time(us)"] = json::String(rt);
        std::string cdb;
        for (int b = 0; b < 16; ++b) {
            std::snprintf(text, sizeof(text), "%02x ", r[44 + b]);
            cdb += text;
        }
        row["CDB/ATA Task File(hex)"] = json::String(cdb);
        rows.append(row);
    }
    return 0;
}

// Turns the 100 eight-byte counters into one row per bin in use. The bounds pointer must cover 100
// entries of 8 bytes, as bin 99 reads the last one.
int DpmStatCp::displayDpmHISTData(PhysicalDevice* pd, const uint8_t* bounds, json::Array& rows) {
    uint8_t counts[800] = {};
    int32_t status = pd->getDpmHistDataSum(counts);
    if (status != 0) return status;
    rows.clear();
    // Bin 0 is left out of the listing.
    for (int i = 1; i < 100; ++i) {
        const uint64_t ios = le64(counts + 8 * i);
        if (ios == 0) continue;
        json::Object row;
        row["Bin"] = json::Integer(i);
        // Bins 1 to 9 show a single bound, 10 to 98 a range up to the next bin's bound, and 99 is
        // open-ended because no bound 100 exists. With bounds of 10 ms and 20 ms, bin 12 reads "10
        // ms <= Response Time < 20 ms".
        std::string label;
        if (i < 10)
            label = boundText(bounds + 8 * i);
        else if (i < 99)
            label = boundText(bounds + 8 * i) + " <= Response Time < " + boundText(bounds + 8 * (i + 1));
        else
            label = "Response Time => " + boundText(bounds + 8 * i);
        row["Response Time"] = json::String(label);
        row["IO Count"] = json::UInt64(ios, json::kUInt64Integer);
        rows.append(row);
    }
    return 0;
}

int DpmStatCp::process(CpController* controller, CmdObject* cmd) {
    debugLog(3, "Entering DpmStatCp::process");
    lastError.clear();
    bool anyFailure = false;
    json::Object shown;
    ctrlIndex = raidcp::ctrlIndex(controller);
    KeyValueQuery options(cmd->getKeyValueList());
    Adapter* adapter = nullptr;
    int32_t status = raidcp::adapterOf(controller, &adapter);
    // A null adapter can come with status 0, so that case is turned into -1; passing the 0 on
    // would report success.
    if (status != 0 || adapter == nullptr)
        return handleOuput(status == 0 || status == raidcp::kNoModel ? -1 : status,
                           Resource::getInstance()->getMessage(61));
    std::vector<uint8_t> info(kCtrlInfoSize, 0);
    status = adapter->getControllerInfo(info.data());
    if (status != 0) return handleOuput(status, Resource::getInstance()->getMessage(61));
    if ((info[kDpmByte] & kDpmBit) == 0) return handleOuput(-1, "DPM Feature is not supported");

    const uint16_t verb = cmd->getTokenId();
    std::string operation;
    if (verb == TOKEN_START || verb == TOKEN_STOP || verb == TOKEN_DELETE) {
        if (verb == TOKEN_START) {
            operation = "Start DPM";
            status = adapter->setDPMState(1, 0);
        } else if (verb == TOKEN_STOP) {
            operation = "Stop DPM";
            status = adapter->setDPMState(0, 0);
        } else {
            // Only delete uses the type option; its mask picks which statistics the call applies
            // to, while start and stop pass 0.
            const DpmKind& kind = kindOf(options);
            operation = std::string("Delete ") + kind.name;
            status = adapter->setDPMState(2, kind.mask);
        }
        json::Object row;
        if (status == 0) {
            addDpmStatusRow(0, operation, "Success", row);
            successRows.append(row);
        } else {
            lastError = getfwerrordescription(status);
            addDpmStatusRow(status, operation, lastError, row);
            failureRows.append(row);
            anyFailure = true;
        }
    } else if (verb == TOKEN_SHOW) {
        const DpmKind& kind = kindOf(options);
        std::vector<uint8_t> config(kConfigSize, 0);
        uint8_t state = 0;
        status = adapter->getDPMCfg(&state, config.data());
        if (status != 0) {
            lastError = getfwerrordescription(status);
            return handleOuput(status, lastError);
        }
        shown["Performance Monitor"] = json::String(config[0] != 0 ? "ON" : "OFF");
        // Both values come from the one configuration read and serve every drive: the count sizes
        // the record buffer, the frequency converts its ticks.
        const uint16_t saved = le16(&config[4]);
        const uint32_t frequency = le32(&config[8]);
        if (kind.token == TOKEN_DPM_LCT) shown["Max latency commands saved"] = json::Integer(saved);
        if (currentRaidManager == nullptr) currentRaidManager = raidcp::modelOf(controller);
        ArrayList<PhysicalDevice*> drives(4);
        int listed = extractDriveList(controller, cmd, &drives);
        // Returning here discards the local object, so the monitor state gathered above is not
        // shown either.
        if (listed != 0) return handleOuput(listed, "No drive found!");
        // Both are shared by all drives. The running-average and extended kinds overwrite the same
        // row keys and collect one row per drive, while the other two kinds refill rows for each
        // drive.
        json::Object row;
        json::Array rows;
        for (uint16_t i = 0; i < drives.getCount(); ++i) {
            PhysicalDevice* pd = drives.getAt(i);
            uint16_t encl = 0xFFFF;
            uint8_t slot = 0;
            pd->getEnclDeviceId(&encl);
            pd->getSlotNumber(&slot);
            char label[64];
            if (encl == 0xFFFF)
                std::snprintf(label, sizeof(label), "Drive /c%d/s%d", ctrlIndex, slot);
            else
                std::snprintf(label, sizeof(label), "Drive /c%d/e%d/s%d", ctrlIndex, encl, slot);
            int built;
            switch (kind.token) {
                case TOKEN_DPM_LCT:
                    built = displayDpmLCTData(pd, frequency, saved, rows);
                    break;
                case TOKEN_DPM_HIST:
                    built = displayDpmHISTData(pd, &config[64], rows);
                    break;
                case TOKEN_RA:
                    built = displayDpmRAData(pd, row);
                    break;
                default:
                    built = displayDpmEXTData(pd, row);
                    break;
            }
            // One failing drive does not end the loop. The continue also keeps the stale row or
            // rows of an earlier drive from being listed under this one.
            if (built != 0) {
                lastError = getfwerrordescription(built);
                addDriveStatusRow(label, kind.name, built);
                anyFailure = true;
                continue;
            }
            // A drive with no long commands or no counted bins gets no entry at all, since its
            // rows are empty.
            if (kind.token == TOKEN_RA || kind.token == TOKEN_DPM_EXT)
                rows.append(row);
            else if (!rows.empty())
                shown[label] = rows;
        }
        if (kind.token == TOKEN_RA || kind.token == TOKEN_DPM_EXT) shown["Details"] = rows;
    } else {
        return handleOuput(-1, "");
    }

    // Success rows use the same key as the shown data, but within one call show fills only the
    // latter and the other verbs only the former.
    if (!shown.empty()) (*responseObject)["DPM"] = shown;
    if (!failureRows.empty()) (*responseObject)["Detailed Status"] = failureRows;
    if (!successRows.empty()) (*responseObject)["DPM"] = successRows;
    if (extLegend)
        (*responseObject)["Legacy Message"] = json::String(getDpmExtLegend());
    else if (raLegend)
        (*responseObject)["Legacy Message"] = json::String(getDpmRaLegend());
    debugLog(3, "Exiting DpmStatCp::process");
    // A partial failure still reports 1, with the text of the last error, although the data of the
    // drives that worked is already in the response.
    handleOuput(anyFailure ? 1 : 0, lastError);
    return anyFailure ? 1 : 0;
}
