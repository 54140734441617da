// Time as the simulated controller keeps it: calendar dates against seconds since 2000-01-01
// 00:00:00 local time, the host clock in that count, and the controller clock, which runs as an
// offset from the host clock once it has been set.
#pragma once

#include <cstdint>

#include "platform/simhost/SimHost.h"

namespace simfw {

using simhost::json;

struct Calendar {
    uint16_t year = 2000;
    uint8_t month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

uint64_t secondsSince2000(const Calendar& at);
Calendar calendarOf(uint64_t seconds);

// The host clock of the run, as seconds since 2000-01-01 local time.
uint64_t hostSeconds2000();
// The seconds local time (since 2000) stands from the host clock (Unix seconds) at `at`.
uint64_t localOffset(uint64_t at);

// The controller clock: "controllerTime" of the profile (running from "controllerTimeSetAt" when
// a set gave it one), else a standing "clockSeconds"; false when the controller keeps none.
bool controllerClock(const json& ctrl, uint64_t* seconds);
// The time the controller clock was last set to (seconds since 2000); false when it runs from no
// set.
bool clockSetTo(const json& ctrl, uint64_t* seconds);
// Sets the controller clock to the calendar time; it runs from now on.
void setControllerClock(json& ctrl, const Calendar& at);

// Seconds since the controller started: the host clock since the profile's "poweredOnAt" (seconds
// since 2000, local time), marked at each start; 0 for a controller whose start is not known.
uint32_t secondsSinceStart(const json& ctrl);
// Marks the controller started `secondsAgo` seconds before the host clock.
void markStarted(json& ctrl, uint32_t secondsAgo);

// The time stamp of an event logged now: the controller clock, or the host clock when the
// controller keeps none.
uint32_t eventTimeStamp(const json& ctrl);

}  // namespace simfw
