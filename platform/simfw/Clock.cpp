// Calendar arithmetic of the simulated controller's clock.
#include "platform/simfw/Clock.h"

#include <algorithm>
#include <ctime>

#include "firmware/FwClock.h"
#include "platform/simfw/Model.h"

namespace simfw {

// Days are whole 86400-second steps and the time of day is added on top: 2000-01-02 01:00:00 gives
// 86400 + 3600 = 90000.
uint64_t secondsSince2000(const Calendar& at) {
    const int64_t days = fwclock::daysSince2000(at.year, at.month, at.day);
    // A date before 2000 counts as 0; cast to unsigned, its negative day count would become a huge
    // time.
    if (days < 0) return 0;
    return static_cast<uint64_t>(days) * 86400 + at.hour * 3600u + at.minute * 60u + at.second;
}

// The inverse of secondsSince2000: 90000 splits into day 1 and a remainder of 3600, hence
// 2000-01-02 01:00:00.
Calendar calendarOf(uint64_t seconds) {
    int64_t year = 2000;
    unsigned month = 1, day = 1;
    fwclock::dateOf(static_cast<int64_t>(seconds / 86400), &year, &month, &day);
    Calendar c;
    c.year = static_cast<uint16_t>(year);
    c.month = static_cast<uint8_t>(month);
    c.day = static_cast<uint8_t>(day);
    const uint64_t inDay = seconds % 86400;
    c.hour = static_cast<uint8_t>(inDay / 3600);
    c.minute = static_cast<uint8_t>(inDay / 60 % 60);
    c.second = static_cast<uint8_t>(inDay % 60);
    return c;
}

namespace {

// Unix seconds as seconds since 2000 local time.
uint64_t localSeconds2000(uint64_t unixSeconds) {
    const time_t at = static_cast<time_t>(unixSeconds);
    struct tm local;
    // localtime_r returns null when the year does not fit its field; the time then counts as 0.
    if (localtime_r(&at, &local) == nullptr) return 0;
    Calendar c;
    c.year = static_cast<uint16_t>(local.tm_year + 1900);
    c.month = static_cast<uint8_t>(local.tm_mon + 1);
    c.day = static_cast<uint8_t>(local.tm_mday);
    c.hour = static_cast<uint8_t>(local.tm_hour);
    c.minute = static_cast<uint8_t>(local.tm_min);
    // A leap second (60) is held at 59, so it does not spill into the next minute.
    c.second = static_cast<uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
    return secondsSince2000(c);
}

}  // namespace

uint64_t hostSeconds2000() { return localSeconds2000(simhost::sessionNow()); }

// The difference is normally negative and wraps as unsigned; adding it to Unix seconds wraps back
// to the right local count.
uint64_t localOffset(uint64_t at) { return localSeconds2000(at) - at; }

namespace {

// The profile's "controllerTime" as seconds since 2000; false when it has none.
bool timeSet(const json& ctrl, uint64_t* seconds) {
    const json& t = memberOf(profileOf(ctrl), "controllerTime");
    // An empty object counts as no time set, not as the default date.
    if (!t.is_object() || t.empty()) return false;
    Calendar c;
    c.year = static_cast<uint16_t>(num(t, "year", 2000));
    c.month = static_cast<uint8_t>(num(t, "month", 1));
    c.day = static_cast<uint8_t>(num(t, "day", 1));
    c.hour = static_cast<uint8_t>(num(t, "hour"));
    c.minute = static_cast<uint8_t>(num(t, "minute"));
    c.second = static_cast<uint8_t>(num(t, "second"));
    *seconds = secondsSince2000(c);
    return true;
}

}  // namespace

bool clockSetTo(const json& ctrl, uint64_t* seconds) {
    // A "controllerTime" without its set stamp is no set, and *seconds stays untouched.
    return profileOf(ctrl).contains("controllerTimeSetAt") && timeSet(ctrl, seconds);
}

bool controllerClock(const json& ctrl, uint64_t* seconds) {
    uint64_t at = 0;
    if (timeSet(ctrl, &at)) {
        const json& p = profileOf(ctrl);
        if (p.contains("controllerTimeSetAt")) {
            const uint64_t setAt = num(p, "controllerTimeSetAt"), host = hostSeconds2000();
            // Both stamps are host seconds since 2000, so their difference is the time run since
            // the set: set to 1000 at host 5000, the clock reads 1060 at host 5060. A host clock
            // behind the stamp leaves it at the set time.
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
    // Stored together with the time, since controllerClock counts the elapsed seconds from this
    // stamp.
    p["controllerTimeSetAt"] = hostSeconds2000();
}

uint32_t secondsSinceStart(const json& ctrl) {
    const json& p = profileOf(ctrl);
    if (!p.contains("poweredOnAt")) return 0;
    const uint64_t at = num(p, "poweredOnAt"), host = hostSeconds2000();
    // Tested before subtracting, as the unsigned difference would wrap; a longer run stays at the
    // 32-bit maximum.
    return host > at ? static_cast<uint32_t>(std::min<uint64_t>(host - at, 0xFFFFFFFFu)) : 0;
}

void markStarted(json& ctrl, uint32_t secondsAgo) {
    const uint64_t host = hostSeconds2000();
    // Marked 30 seconds ago at host 100, the start is 70, and secondsSinceStart gives 40 at host
    // 110.
    ctrl["profile"]["poweredOnAt"] = host > secondsAgo ? host - secondsAgo : 0;
}

uint32_t eventTimeStamp(const json& ctrl) {
    uint64_t seconds;
    // controllerClock writes nothing when it returns false, so the host clock must fill the value
    // here.
    if (!controllerClock(ctrl, &seconds)) seconds = hostSeconds2000();
    // Values from 0xFF000000 on mean seconds since the controller's start.
    return static_cast<uint32_t>(seconds < 0xFF000000u ? seconds : 0xFEFFFFFFu);
}

}  // namespace simfw
