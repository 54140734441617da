// Event times reckoned in 64 bits.
#include "qxcore/QxEventTime.h"

#include <time.h>

#include <cstring>
#include <limits>

#include "firmware/FwClock.h"

namespace qxcore {

namespace {

const int64_t kSecondsTo2000 = 946684800;
const int64_t kDay = 86400;
// Years of one calendar pattern (weekdays and leap days) from 1901 to 2099.
const int64_t kCalendarCycle = 28;

int64_t floorDiv(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0); }

// Whether the C library has daylight saving at the UTC time, asked in the host's time_t range.
bool daylightSaving(int64_t utc) {
    const int64_t last = static_cast<int64_t>(std::numeric_limits<time_t>::max()) - 2 * kDay;
    if (utc > last) {
        const int64_t days = floorDiv(utc - kSecondsTo2000, kDay);
        int64_t year = 2000;
        unsigned month = 1, day = 1;
        fwclock::dateOf(days, &year, &month, &day);
        int64_t earlier = year, moved = 0;
        while (utc - moved > last && earlier - kCalendarCycle >= 1970) {
            earlier -= kCalendarCycle;
            moved = (fwclock::daysSince2000(year, 1, 1) - fwclock::daysSince2000(earlier, 1, 1)) * kDay;
        }
        utc -= moved;
        if (utc > last) return false;
    }
    const time_t t = static_cast<time_t>(utc);
    struct tm local;
    std::memset(&local, 0, sizeof(local));
    return localtime_r(&t, &local) != nullptr && local.tm_isdst > 0;
}

}  // namespace

int64_t LocalSeconds(int64_t utcSeconds) {
    tzset();
    return utcSeconds - static_cast<int64_t>(timezone) + (daylightSaving(utcSeconds) ? 3600 : 0);
}

uint32_t EventTimeSince2000(int64_t utcSeconds) {
    const int64_t seconds = LocalSeconds(utcSeconds) - kSecondsTo2000;
    if (seconds < 0) return 0;
    return seconds > static_cast<int64_t>(fwclock::kLastSecond) ? static_cast<uint32_t>(fwclock::kLastSecond)
                                                                : static_cast<uint32_t>(seconds);
}

}  // namespace qxcore
