// Controller settings that only the set command writes: the controller clock.
#include <cstring>

#include "firmware/DcmdOpcodes.h"
#include "firmware/FwStatus.h"
#include "platform/simfw/Handlers.h"
#include "platform/simfw/Model.h"

namespace simfw {

namespace {

bool validClock(uint16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute, uint8_t second) {
    static const uint8_t days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 2000 || month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59) return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= (month == 2 && leap ? 29 : days[month - 1]);
}

// The clock the controller keeps: "controllerTime" of the profile, read back by the time query.
uint32_t setTime(Context& c) {
    uint8_t record[8] = {};
    if (c.request.length != sizeof(record) || !c.take(record, sizeof(record))) return VX_STAT_INVALID_ARGUMENTS;
    uint16_t year;
    std::memcpy(&year, record, sizeof(year));
    if (!validClock(year, record[2], record[3], record[4], record[5], record[6])) return VX_STAT_INVALID_ARGUMENTS;
    c.ctrl["profile"]["controllerTime"] = {{"year", year},      {"month", record[2]},  {"day", record[3]},
                                           {"hour", record[4]}, {"minute", record[5]}, {"second", record[6]}};
    c.changed();
    return VX_STAT_OK;
}

const HandlerRow rows[] = {
    {VX_DCMD_CTRL_TIME_SET, setTime},
};

}  // namespace

const HandlerFamily ctrlSetHandlers = {"controller settings", rows, sizeof(rows) / sizeof(rows[0])};

}  // namespace simfw
