// The controller clock of the controller set command: the host's local time or a given one,
// sent at once.
#include <cstdio>
#include <cstring>
#include <ctime>

#include "command/KeyValue.h"
#include "command/KeyValueQuery.h"
#include "commands/ctrl/StCtPrCp.h"
#include "dispatch/RaidCpAccess.h"
#include "firmware/DcmdOpcodes.h"

namespace {

// February holds its common-year length here, and validDate puts in the leap day. The index is the
// month less one.
const int kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Century years are leap only when divisible by 400: 2000 is one, 2100 is not.
bool leapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

}  // namespace

// The month is tested before the table is read, because month - 1 indexes it and a month of 0 or
// 13 would read outside its twelve entries.
bool StCtPrCp::validDate(int year, int month, int day) {
    if (month < 1 || month > 12 || day < 1) return false;
    // For February 2024 this gives 29, for February 2100 the table's 28.
    const int days = month == 2 && leapYear(year) ? 29 : kDaysInMonth[month - 1];
    return day <= days;
}

// A schedule start has hour precision only, so there is no minute to check. The year limit matches
// the one handleTime applies to the clock.
bool StCtPrCp::validateScheduleStart(int year, int month, int day, int hour) {
    return year > 1999 && validDate(year, month, day) && hour >= 0 && hour <= 23;
}

void StCtPrCp::handleTime(Option& option) {
    propLabel = "Time";
    uint32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (option.valueText == "SYSTEMTIME") {
        propLabel = "systemtime";
        const time_t now = time(nullptr);
        struct tm local;
        std::memset(&local, 0, sizeof(local));
        localtime_r(&now, &local);
        // tm_year counts from 1900 and tm_mon from 0, so 124 and 1 become 2024 and 2.
        year = static_cast<uint32_t>(local.tm_year + 1900);
        month = static_cast<uint32_t>(local.tm_mon + 1);
        day = static_cast<uint32_t>(local.tm_mday);
        hour = static_cast<uint32_t>(local.tm_hour);
        minute = static_cast<uint32_t>(local.tm_min);
        second = static_cast<uint32_t>(local.tm_sec);
    } else {
        // The date, then hour, minute and second as options of their own; the frame goes on
        // after the seconds.
        uint32_t parts[4] = {0, 0, 0, 0};
        // An option that is absent leaves its part at 0, so a date given alone sets midnight of
        // that day.
        for (uint32_t k = 0; k < 4 && option.position + k < options.size(); ++k) {
            const KeyValue* kv = options.getAt(option.position + k);
            if (kv != nullptr) parts[k] = kv->getUIntValue();
        }
        // The position ends on the seconds, not after them: a date at 4 leaves 7. When fewer
        // options follow, it stops at the last one in the list.
        option.position = option.position + 3 < options.size() ? option.position + 3 : options.size() - 1;
        // The date is one decimal number, year first: 20240229 / 10000 is 2024, the remainder 229
        // / 100 is 2, and 20240229 % 100 is 29.
        year = parts[0] / 10000;
        month = (parts[0] % 10000) / 100;
        day = parts[0] % 100;
        hour = parts[1];
        minute = parts[2];
        second = parts[3];
    }
    // A missing date has the year 0 and ends here, before the general range check.
    if (year <= 1999) {
        fail(-1, "Year should be greater than or equal to 2000");
        fail(-1, "CTRL_TIME_SET failed");
        return;
    }
    // Checked here, so a field is never cut to its byte on the way to the controller.
    if (year > 65535 || !validDate(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day)) ||
        hour > 23 || minute > 59 || second > 59)
        return fail(-1, "Invalid Time");

    // The record holds the year in bytes 0 and 1 in the host's byte order, then one byte per field
    // from month to second. Byte 7 stays 0.
    uint8_t record[8] = {};
    const uint16_t year16 = static_cast<uint16_t>(year);
    std::memcpy(record, &year16, sizeof(year16));
    record[2] = static_cast<uint8_t>(month);
    record[3] = static_cast<uint8_t>(day);
    record[4] = static_cast<uint8_t>(hour);
    record[5] = static_cast<uint8_t>(minute);
    record[6] = static_cast<uint8_t>(second);
    const DcmdMbox mbox{};
    running = raidcp::sendDcmd(cp, VX_DCMD_CTRL_TIME_SET, mbox, record, 0);
    if (running != 0) return fail(running, "CTRL_TIME_SET failed");
    char shown[100];
    // The width of two is a minimum, so the year prints in full: 2024/02/29 13:05:09.
    std::snprintf(shown, sizeof(shown), "%02u/%02u/%02u %02u:%02u:%02u", year, month, day, hour, minute, second);
    succeed(shown);
}
