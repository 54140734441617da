// Texts and rows shared by the battery commands.
#include "commands/common/BbuText.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "mfi/AdapterDataMfi.h"

namespace bbu {

json::Object propRow(const std::string& label, const std::string& value) {
    json::Object row;
    row["Property"] = json::String(label);
    row["Value"] = json::String(value);
    return row;
}

json::Object propRow(const std::string& label, long value) {
    json::Object row;
    row["Property"] = json::String(label);
    row["Value"] = json::Integer(value);
    return row;
}

json::Object failureRow(uint8_t ctrl, int status, const std::string& label, const std::string& message) {
    json::Object row;
    row["Ctrl"] = json::Integer(ctrl);
    row["Status"] = json::String("Failed");
    row["Property"] = json::String(label);
    row["ErrMsg"] = json::String(message.empty() ? "-" : message);
    row["ErrCd"] = json::Integer(status);
    return row;
}

void formatFwTimestamp(uint32_t stamp, char* text, size_t size) {
    if (text == nullptr || size == 0) return;
    if (stamp == 0) {
        snprintf(text, size, "None");
        return;
    }
    bool uptime = (stamp >> 24) == 0xFF;
    uint32_t value = uptime ? (stamp & 0xFFFFFF) : stamp;
    unsigned second = value % 60;
    value /= 60;
    unsigned minute = value % 60;
    value /= 60;
    unsigned hour = value % 24;
    uint32_t days = value / 24;
    // 2100 is no leap year: from 2100-03-01 on the four-year cycle runs one day early.
    if (days >= 36584) ++days;
    unsigned year = 2000 + 4 * (days / 1461);
    uint32_t rest = days % 1461;
    unsigned month, day;
    if (rest <= 30) {
        month = 1;
        day = rest + 1;
    } else if (rest <= 59) {
        month = 2;
        day = rest - 30;
    } else {
        static const unsigned lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        rest -= 1;
        year += rest / 365;
        rest %= 365;
        month = 1;
        for (unsigned m = 0; m < 12 && rest >= lengths[m]; ++m) {
            rest -= lengths[m];
            ++month;
        }
        day = rest + 1;
    }
    if (uptime) year = 9999;
    snprintf(text, size, "%04u/%02u/%02u  %02u:%02u:%02u", year, month, day, hour, minute, second);
}

std::string formatFwTimestamp(uint32_t stamp) {
    char text[21];
    formatFwTimestamp(stamp, text, sizeof(text));
    return text;
}

std::string learnDateText(uint32_t fwTime) {
    static const char* const weekdays[7] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
    static const char* const months[12] = {"January", "February", "March",     "April",   "May",      "June",
                                           "July",    "August",   "September", "October", "November", "December"};
    struct tm t;
    AdapterDataMfi::fwTimeToLocal(fwTime, &t);
    char text[80];
    snprintf(text, sizeof(text), "%s, %s %d, %d at %.2d:%.2d:%.2d", weekdays[(t.tm_wday % 7 + 7) % 7],
             months[(t.tm_mon % 12 + 12) % 12], t.tm_mday, t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

std::string lastLearnText(int32_t last) {
    if (last == 0) return "";
    if (last == 1) return "Unknown";
    if (last == -1) return "Completed, time unknown";
    return "Completed, " + learnDateText(static_cast<uint32_t>(last));
}

const char* modelName(uint8_t type) {
    static const char* const names[6] = {"None", "BBU-1", "BBU-2", "BBU-3", "BBU-4", "BBU-5"};
    return type < 6 ? names[type] : nullptr;
}

bool modelNameFromTable(const VX_BBU_STATUS& status) {
    return status.batteryType <= 4 || (status.batteryType == 5 && status.batterySubType == 0);
}

uint16_t detailWord(const VX_BBU_STATUS& status, size_t offset) {
    const uint8_t* r = reinterpret_cast<const uint8_t*>(&status);
    if (offset + 1 >= sizeof(status)) return 0;
    return static_cast<uint16_t>(r[offset] | (r[offset + 1] << 8));
}

uint8_t detailByte(const VX_BBU_STATUS& status, size_t offset) {
    const uint8_t* r = reinterpret_cast<const uint8_t*>(&status);
    return offset < sizeof(status) ? r[offset] : 0;
}

const char* retentionWord(uint8_t hours) { return hours == 24 ? "24+" : hours == 48 ? "48+" : "12+"; }
const char* serviceLifeWord(uint8_t life) { return life == 3 ? "balanced" : life == 5 ? "best" : "moderate"; }
const char* learnCycleWord(uint8_t flags) { return (flags & 1) ? "transparent" : "non-transparent"; }

std::string retentionText(uint8_t hours, uint32_t oemId) {
    if (oemId == 6 && hours == 0) return "N/A";
    if (hours > 48) return "48 hours +";
    char text[24];
    snprintf(text, sizeof(text), "%d hour(s)", hours);
    return text;
}

}  // namespace bbu
