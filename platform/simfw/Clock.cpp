// Calendar arithmetic of the simulated controller's clock.
#include "platform/simfw/Clock.h"

#include <ctime>

#include "platform/simfw/Model.h"

namespace simfw {

namespace {

// Days from 1970-01-01 to the civil date (proleptic Gregorian calendar).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

const int64_t kDays2000 = 10957;  // 1970-01-01 to 2000-01-01

}  // namespace

uint64_t secondsSince2000(const Calendar& at) {
    const int64_t days = daysFromCivil(at.year, at.month, at.day) - kDays2000;
    if (days < 0) return 0;
    return static_cast<uint64_t>(days) * 86400 + at.hour * 3600u + at.minute * 60u + at.second;
}

Calendar calendarOf(uint64_t seconds) {
    // Civil date from days (the inverse of daysFromCivil).
    int64_t z = static_cast<int64_t>(seconds / 86400) + kDays2000 + 719468;
    const int64_t era = z / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    Calendar c;
    c.day = static_cast<uint8_t>(doy - (153 * mp + 2) / 5 + 1);
    c.month = static_cast<uint8_t>(mp < 10 ? mp + 3 : mp - 9);
    c.year = static_cast<uint16_t>(static_cast<int64_t>(yoe) + era * 400 + (c.month <= 2));
    const uint64_t inDay = seconds % 86400;
    c.hour = static_cast<uint8_t>(inDay / 3600);
    c.minute = static_cast<uint8_t>(inDay / 60 % 60);
    c.second = static_cast<uint8_t>(inDay % 60);
    return c;
}

uint64_t hostSeconds2000() {
    const time_t now = static_cast<time_t>(simhost::sessionNow());
    struct tm local;
    if (localtime_r(&now, &local) == nullptr) return 0;
    Calendar c;
    c.year = static_cast<uint16_t>(local.tm_year + 1900);
    c.month = static_cast<uint8_t>(local.tm_mon + 1);
    c.day = static_cast<uint8_t>(local.tm_mday);
    c.hour = static_cast<uint8_t>(local.tm_hour);
    c.minute = static_cast<uint8_t>(local.tm_min);
    c.second = static_cast<uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
    return secondsSince2000(c);
}

bool controllerClock(const json& ctrl, uint64_t* seconds) {
    const json& t = memberOf(profileOf(ctrl), "controllerTime");
    if (t.is_object() && !t.empty()) {
        Calendar c;
        c.year = static_cast<uint16_t>(num(t, "year", 2000));
        c.month = static_cast<uint8_t>(num(t, "month", 1));
        c.day = static_cast<uint8_t>(num(t, "day", 1));
        c.hour = static_cast<uint8_t>(num(t, "hour"));
        c.minute = static_cast<uint8_t>(num(t, "minute"));
        c.second = static_cast<uint8_t>(num(t, "second"));
        uint64_t at = secondsSince2000(c);
        const json& p = profileOf(ctrl);
        if (p.contains("controllerTimeSetAt")) {
            const uint64_t setAt = num(p, "controllerTimeSetAt"), host = hostSeconds2000();
            if (host > setAt) at += host - setAt;
        }
        *seconds = at;
        return true;
    }
    if (ctrl.contains("clockSeconds")) {
        *seconds = num(ctrl, "clockSeconds");
        return true;
    }
    return false;
}

void setControllerClock(json& ctrl, const Calendar& at) {
    json& p = ctrl["profile"];
    p["controllerTime"] = {{"year", at.year}, {"month", at.month},   {"day", at.day},
                           {"hour", at.hour}, {"minute", at.minute}, {"second", at.second}};
    p["controllerTimeSetAt"] = hostSeconds2000();
}

uint32_t eventTimeStamp(const json& ctrl) {
    uint64_t seconds;
    if (!controllerClock(ctrl, &seconds)) seconds = hostSeconds2000();
    // Values from 0xFF000000 on mean seconds since the controller's start.
    return static_cast<uint32_t>(seconds < 0xFF000000u ? seconds : 0xFEFFFFFFu);
}

}  // namespace simfw
