// Event times of both libraries: a UTC time as local seconds since 2000-01-01, reckoned in 64 bits
// on the controller clock's calendar (firmware/FwClock.h), never through the host's 32-bit time_t,
// which ends in January 2038.
#pragma once

#include <cstdint>

namespace qxcore {

// Local seconds since 1970 of a UTC count of seconds since 1970: the C library's zone offset, and
// an hour more in daylight saving. Beyond the host's time_t, daylight saving is that of the same
// day and hour in an earlier year of the same calendar (weekdays and leap day), 28 years apart.
int64_t LocalSeconds(int64_t utcSeconds);
// An event record's time: local seconds since 2000-01-01 within the clock's 32 bits (0 for a time
// before 2000, the clock's last second after it).
uint32_t EventTimeSince2000(int64_t utcSeconds);

}  // namespace qxcore
