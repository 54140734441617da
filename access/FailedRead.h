// The page reads and writes an adapter's library or the program could not make for the running
// command, by name and status: a command that fails with such a status and says nothing of its
// own names the read.
#pragma once

#include <cstdint>
#include <string>

// The library status of a page or SCSI answer that came back short (the IOC's data underrun).
const int32_t kAdapterShortAnswer = 0x4045;

class FailedRead {
public:
    // A command starts: nothing noted.
    static void start();
    // The read (or write) of the page of that type (an extended page's extended type) and number
    // failed with `status`; a page that stayed short with the data underrun.
    static void note(uint8_t type, uint8_t number, int32_t status, bool write = false);
    // "IOC page 0 read", "manufacturing page 0 write": the first noted since the command started
    // that failed with `status`, or empty.
    // *write (where given) tells whether it was a write.
    static std::string named(int32_t status, bool* write = nullptr);
    // The name of the read (or write) of that page, in the same form.
    static std::string name(uint8_t type, uint8_t number, bool write = false);
};
