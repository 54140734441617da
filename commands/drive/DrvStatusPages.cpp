// Progress rows, duration texts and the phy counter and SMART decoders of the drive status views.
#include "commands/drive/DrvStatusPages.h"

#include <cstdio>

namespace drivecp {

namespace {

const uint16_t kComplete = 0xFFFF;

struct SataName {
    uint16_t id;
    const char* name;
};
const SataName kSataNames[] = {
    {0x002, "Response for data FIS"},
    {0x003, "Response for device-to-host data FIS"},
    {0x004, "Response for host-to-device data FIS"},
    {0x005, "Response for non-data FIS"},
    {0x006, "Response for device-to-host non-data FIS"},
    {0x007, "Response for host-to-device non-data FIS"},
    {0x008, "Device-to-host non-data FIS retries"},
    {0x009, "Transition from drive PHYRDY to drive PHYRDYn"},
    {0x00A, "Signature device-to-host register FISes due to COMRESET"},
    {0x00B, "CRC errors within host-to-device FIS"},
    {0x00D, "Non CRC errors within host-to-device FIS"},
    {0x00F, "Response for host-to-device data FIS, CRC"},
    {0x010, "Response for host-to-device data FIS, non-CRC"},
    {0x012, "Response for host-to-device non-data FIS, CRC"},
    {0x013, "Response for host-to-device non-data FIS, non-CRC"},
    {0xC00, "PM: host-to-device non-data FIS, R_ERR(p) due to collision"},
    {0xC01, "PM: signature register - device-to-host FISes"},
    {0xC02, "PM: corrupts CRC propagation of device-to-host FISes"},
};
// An identifier the log carries without a name, shown nowhere.
const uint16_t kHiddenId = 0x001;

const char* sataName(uint16_t id) {
    for (const SataName& n : kSataNames)
        if (n.id == id) return n.name;
    return nullptr;
}

uint32_t percentOf(uint16_t progress) { return static_cast<uint32_t>(progress) * 100 / 65535; }

void noProgress(json::Object& row, const char* status) {
    row["Progress%"] = json::String("-");
    row["Status"] = json::String(status);
    row["Estimated Time Left"] = json::String("-");
}

// "Progress%" and "Status" of a running operation; false (the row complete) when it has completed.
bool runningRow(const ProgressEntry& e, json::Object& row) {
    row["Progress%"] = json::Integer(static_cast<long>(percentOf(e.progress)));
    const bool completed = e.progress == kComplete;
    row["Status"] = json::String(completed ? "Completed" : "In progress");
    if (completed) row["Estimated Time Left"] = json::String("-");
    return !completed;
}

uint32_t secondsLeft(double remaining, double perPercent) {
    float t = static_cast<float>(remaining * perPercent);
    return t > 0 ? static_cast<uint32_t>(t) : 0;
}

json::UInt64 counter(uint32_t value) { return json::UInt64(value, json::kUInt64Integer); }

uint32_t be32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
}

}  // namespace

std::string durationText(uint64_t s) {
    char text[64];
    const uint64_t m = s / 60;
    if (s <= 59)
        std::snprintf(text, sizeof(text), "%llu Seconds", static_cast<unsigned long long>(s));
    else if (m <= 59)
        std::snprintf(text, sizeof(text), "%d Minutes", static_cast<int>(m));
    else if (m <= 1439)
        std::snprintf(text, sizeof(text), "%d Hours %d Minutes", static_cast<int>(m / 60), static_cast<int>(m % 60));
    else
        std::snprintf(text, sizeof(text), "%d Days %d Hours %d Minutes", static_cast<int>(m / 1440),
                      static_cast<int>((m % 1440) / 60), static_cast<int>(m % 60));
    return text;
}

void driveProgressRow(const ProgressEntry& e, bool canPause, bool pointInTime, json::Object& row) {
    if (!e.active && (!canPause || !e.paused)) return noProgress(row, "Not in progress");
    if (canPause && e.paused) return noProgress(row, "Paused");
    if (!runningRow(e, row)) return;
    if (!canPause || !pointInTime) {
        row["Estimated Time Left"] = json::String("-");
        return;
    }
    const double remaining = 100.0 - e.progress * 100.0 / 65535;
    row["Estimated Time Left"] = json::String(durationText(secondsLeft(remaining, e.seconds)));
}

void vdProgressRow(const ProgressEntry& e, bool pointInTime, json::Object& row) {
    if (!e.active) return noProgress(row, "Not in progress");
    if (!runningRow(e, row)) return;
    const double done = e.progress * 100.0 / 65535;
    const double remaining = 100.0 - done;
    // Elapsed mode divides by the part done: nothing to estimate from at 0.
    if (!pointInTime && e.progress == 0) {
        row["Estimated Time Left"] = json::String("-");
        return;
    }
    const uint32_t s = pointInTime ? secondsLeft(remaining, e.seconds) : secondsLeft(remaining, e.seconds / done);
    row["Estimated Time Left"] = json::String(durationText(static_cast<int32_t>(s) < 0 ? 0 : s));
}

json::Object decodeSataPhyEvents(const uint8_t* page, size_t size) {
    json::Object counters;
    json::Array details;
    size_t at = 4;
    while (at + 2 <= size) {
        const uint16_t word = static_cast<uint16_t>(page[at] | page[at + 1] << 8);
        if (word == 0) break;
        const size_t length = ((word >> 12) & 0x7) * 2;
        const bool vendor = (word & 0x8000) != 0;
        const uint16_t id = word & 0x0FFF;
        if (at + 2 + length > size) break;
        // Values longer than 8 bytes keep their low 8 bytes.
        uint64_t value = 0;
        for (size_t k = 0; k < length && k < 8; ++k) value |= static_cast<uint64_t>(page[at + 2 + k]) << (8 * k);
        char text[32];
        const char* name = vendor ? nullptr : sataName(id);
        if (name != nullptr) {
            std::snprintf(text, sizeof(text), "%llu", static_cast<unsigned long long>(value));
            counters[name] = json::String(text);
        } else if (id != kHiddenId) {
            json::Object entry;
            std::snprintf(text, sizeof(text), "0x%x", id);
            entry["ID"] = json::String(text);
            entry["Vendor"] = json::Integer(vendor ? 1 : 0);
            entry["Data Length"] = json::Integer(static_cast<long>(length));
            std::snprintf(text, sizeof(text), "%4llu", static_cast<unsigned long long>(value));
            entry["Value"] = json::String(text);
            details.append(entry);
        }
        at += 2 + length;
    }
    if (!details.empty()) counters["Details"] = details;
    return counters;
}

json::Array decodeSasPhyPage(const uint8_t* page, size_t size, const json::Object& base) {
    json::Array rows;
    if (size < 12) return rows;
    const uint8_t phys = page[11];
    size_t at = 12;
    for (uint8_t k = 0; k < phys; ++k) {
        if (at + 48 > size) break;
        json::Object row(base);
        row["PhyNo"] = json::Integer(k);
        row["InvalDwdCnt"] = counter(be32(page + at + 32));
        row["RungDispartyErrCnt"] = counter(be32(page + at + 36));
        row["LosOfDwrdSynCnt"] = counter(be32(page + at + 40));
        row["PhyResetPrbCnt"] = counter(be32(page + at + 44));
        rows.append(row);
        at += static_cast<size_t>(page[at + 3]) + 4;
    }
    return rows;
}

std::string smartDump(const uint8_t* data, size_t size) {
    std::string text;
    text.reserve(size * 3);
    char pair[4];
    for (size_t i = 0; i < size; ++i) {
        std::snprintf(pair, sizeof(pair), "%02x ", data[i]);
        text += pair;
    }
    return text;
}

}  // namespace drivecp
