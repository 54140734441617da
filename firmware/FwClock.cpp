// Civil-calendar arithmetic of the controller clock.
#include "firmware/FwClock.h"

#include <cstring>

namespace fwclock {

namespace {

const int64_t kDays1970To2000 = 10957;
const int64_t kDayLength = 86400;

// Rounds towards minus infinity.
int64_t floorDiv(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0); }

// Days from 1970-01-01 to the civil date.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = floorDiv(y, 400);
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

}  // namespace

int64_t daysSince2000(int64_t year, unsigned month, unsigned day) {
    return daysFromCivil(year, month, 1) - kDays1970To2000 + static_cast<int64_t>(day) - 1;
}

void dateOf(int64_t days, int64_t* year, unsigned* month, unsigned* day) {
    const int64_t z = days + kDays1970To2000 + 719468;
    const int64_t era = floorDiv(z, 146097);
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    *day = doy - (153 * mp + 2) / 5 + 1;
    *month = mp < 10 ? mp + 3 : mp - 9;
    *year = static_cast<int64_t>(yoe) + era * 400 + (*month <= 2 ? 1 : 0);
}

void toTm(uint64_t seconds, struct tm* out) {
    const int64_t days = static_cast<int64_t>(seconds / kDayLength);
    const uint64_t inDay = seconds % kDayLength;
    int64_t year = 2000;
    unsigned month = 1, day = 1;
    dateOf(days, &year, &month, &day);
    std::memset(out, 0, sizeof(*out));
    out->tm_year = static_cast<int>(year - 1900);
    out->tm_mon = static_cast<int>(month) - 1;
    out->tm_mday = static_cast<int>(day);
    out->tm_hour = static_cast<int>(inDay / 3600);
    out->tm_min = static_cast<int>(inDay / 60 % 60);
    out->tm_sec = static_cast<int>(inDay % 60);
    out->tm_wday = static_cast<int>((days + 6) % 7);  // 2000-01-01 was a Saturday
    out->tm_yday = static_cast<int>(days - daysSince2000(year, 1, 1));
    out->tm_isdst = 0;
}

int64_t fromTm(const struct tm& t) {
    const int64_t year = 1900 + static_cast<int64_t>(t.tm_year) + floorDiv(t.tm_mon, 12);
    const unsigned month = static_cast<unsigned>(t.tm_mon - floorDiv(t.tm_mon, 12) * 12) + 1;
    const int64_t days = daysSince2000(year, month, 1) + t.tm_mday - 1;
    return days * kDayLength + static_cast<int64_t>(t.tm_hour) * 3600 + static_cast<int64_t>(t.tm_min) * 60 + t.tm_sec;
}

}  // namespace fwclock
