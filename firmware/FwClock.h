// The controller clock: an unsigned 32-bit count of seconds since 2000-01-01 00:00:00 local time
// (to 2136-02-07 06:28:15). Dates are reckoned against it in 64 bits on the civil calendar
// (proleptic Gregorian), never through the host's time_t, which ends in 2038 on a 32-bit host.
#pragma once

#include <cstdint>
#include <ctime>

namespace fwclock {

// The last second the clock holds.
const uint64_t kLastSecond = 0xFFFFFFFFull;

// Days from 2000-01-01 to the date (negative before it); month 1-12.
int64_t daysSince2000(int64_t year, unsigned month, unsigned day);
// The date `days` after 2000-01-01; month 1-12, day 1-31.
void dateOf(int64_t days, int64_t* year, unsigned* month, unsigned* day);

// Broken-down time of a count of seconds: every field of struct tm, tm_isdst 0.
void toTm(uint64_t seconds, struct tm* out);
// The count of a broken-down time (tm_isdst ignored); fields beyond their ranges carry over as
// mktime carries them; negative before 2000.
int64_t fromTm(const struct tm& t);

}  // namespace fwclock
