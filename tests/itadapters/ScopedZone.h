// The C library's time zone for the scope of a test: TZ set (POSIX rules need no zone files), and
// the zone before it back at the end.
#pragma once

#include <time.h>

#include <cstdlib>
#include <string>

class ScopedZone {
public:
    explicit ScopedZone(const char* zone) : had(std::getenv("TZ") != nullptr), before(had ? std::getenv("TZ") : "") {
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedZone() {
        if (had)
            setenv("TZ", before.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ScopedZone(const ScopedZone&) = delete;
    ScopedZone& operator=(const ScopedZone&) = delete;

    // An hour east of UTC, with daylight saving from the last Sunday of March to the last of October
    // (in every year).
    static constexpr const char* kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";

private:
    bool had;
    std::string before;
};
