// The page reads and writes and the SCSI reads of a device an adapter's library or the program
// could not make for the running command, by name and status: a command that fails with such a
// status and says nothing of its own names the read.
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
    // A SCSI read of a device (its operation code, what it asked besides: a page, an ATA command;
    // 0xFFFF none; the device's id, 0xFFFF when not known) failed with `status`.
    static void noteScsi(uint8_t opcode, uint16_t detail, uint16_t deviceId, int32_t status);
    // "IOC page 0 read", "manufacturing page 0 write", "device 3 INQUIRY VPD page 0x83 read": the
    // first noted since the command started that failed with `status`, or empty.
    // *write (where given) tells whether it was a write.
    static std::string named(int32_t status, bool* write = nullptr);
    // The name of the read (or write) of that page, in the same form.
    static std::string name(uint8_t type, uint8_t number, bool write = false);
};
