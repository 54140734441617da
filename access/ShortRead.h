// The first page an adapter's library read for the running command that stayed short, by name:
// a command that fails with the library's data underrun and says nothing of its own names it.
#pragma once

#include <cstdint>
#include <string>

// The library status of a page or SCSI answer that came back short (the IOC's data underrun).
const int32_t kAdapterShortAnswer = 0x4045;

class ShortRead {
public:
    // A command starts: no page noted.
    static void start();
    // A page of that type (an extended page's extended type) and number stayed short.
    static void note(uint8_t type, uint8_t number);
    // "IOC page 0 read", "manufacturing page 5 read": the first page noted since the
    // command started, or empty.
    static const char* first();
    // The name of the read of that page, in the same form.
    static std::string name(uint8_t type, uint8_t number);
};
