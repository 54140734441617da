// The adapter page reads and writes of the running command that failed, by name and status.
#include "access/FailedRead.h"

#include <cstdio>
#include <string>

namespace {

struct Noted {
    uint8_t type;
    uint8_t number;
    bool write;
    int32_t status;
    // A SCSI read: its operation code in type, and what it asked besides and its device.
    bool scsi;
    uint16_t detail;
    uint16_t deviceId;
};
// The first reads noted; one status is enough to tell them apart.
const unsigned kNotedReads = 8;
Noted noted[kNotedReads];
unsigned notedCount = 0;

// The pages by the type a request names (an extended page by its extended type, from 0x10).
const char* pageName(uint8_t type) {
    static const struct {
        uint8_t type;
        const char* name;
    } kPages[] = {{0, "IO unit"},
                  {1, "IOC"},
                  {2, "BIOS"},
                  {8, "RAID volume"},
                  {9, "manufacturing"},
                  {10, "RAID physical disk"},
                  {0x10, "SAS IO unit"},
                  {0x11, "SAS expander"},
                  {0x12, "SAS device"},
                  {0x13, "SAS phy"},
                  {0x14, "log"},
                  {0x15, "SAS enclosure"},
                  {0x16, "RAID configuration"},
                  {0x1B, "PCIe IO unit"},
                  {0x1D, "PCIe device"}};
    for (const auto& p : kPages)
        if (p.type == type) return p.name;
    return nullptr;
}

const uint16_t kNone = 0xFFFF;

// "INQUIRY VPD page 0x83 read", "REPORT LUNS read", led by "device N" where the device is known.
std::string scsiName(uint8_t opcode, uint16_t detail, uint16_t deviceId) {
    static const struct {
        uint8_t opcode;
        const char* name;
        const char* detailed;  // with the detail, when there is one
    } kReads[] = {{0x12, "INQUIRY", "INQUIRY VPD page 0x%02X"},
                  {0x1C, "RECEIVE DIAGNOSTIC RESULTS", "RECEIVE DIAGNOSTIC RESULTS page 0x%02X"},
                  {0x1A, "MODE SENSE", "MODE SENSE page 0x%02X"},
                  {0x5A, "MODE SENSE", "MODE SENSE page 0x%02X"},
                  {0x4D, "LOG SENSE", "LOG SENSE page 0x%02X"},
                  {0x25, "READ CAPACITY", "READ CAPACITY"},
                  {0x9E, "READ CAPACITY (16)", "READ CAPACITY (16)"},
                  {0xA0, "REPORT LUNS", "REPORT LUNS"},
                  {0xA1, "ATA PASS-THROUGH", "ATA command 0x%02X"},
                  {0x85, "ATA PASS-THROUGH", "ATA command 0x%02X"}};
    char what[64];
    std::snprintf(what, sizeof(what), "SCSI operation 0x%02X", opcode);
    for (const auto& r : kReads) {
        if (r.opcode != opcode) continue;
        const bool ataIdentify = (opcode == 0xA1 || opcode == 0x85) && detail == 0xEC;
        if (ataIdentify)
            std::snprintf(what, sizeof(what), "ATA IDENTIFY");
        else if (detail != kNone)
            std::snprintf(what, sizeof(what), r.detailed, detail);
        else
            std::snprintf(what, sizeof(what), "%s", r.name);
        break;
    }
    char text[96];
    if (deviceId != kNone)
        std::snprintf(text, sizeof(text), "device %u %s read", deviceId, what);
    else
        std::snprintf(text, sizeof(text), "%s read", what);
    return text;
}

void add(const Noted& read) {
    for (unsigned i = 0; i < notedCount; ++i)
        if (noted[i].status == read.status) return;
    if (notedCount < kNotedReads) noted[notedCount++] = read;
}

}  // namespace

void FailedRead::start() { notedCount = 0; }

void FailedRead::note(uint8_t type, uint8_t number, int32_t status, bool write) {
    add(Noted{type, number, write, status, false, kNone, kNone});
}

void FailedRead::noteScsi(uint8_t opcode, uint16_t detail, uint16_t deviceId, int32_t status) {
    add(Noted{opcode, 0, false, status, true, detail, deviceId});
}

std::string FailedRead::named(int32_t status, bool* write) {
    if (write != nullptr) *write = false;
    for (unsigned i = 0; i < notedCount; ++i) {
        if (noted[i].status != status) continue;
        if (write != nullptr) *write = noted[i].write;
        if (noted[i].scsi) return scsiName(noted[i].type, noted[i].detail, noted[i].deviceId);
        return name(noted[i].type, noted[i].number, noted[i].write);
    }
    return std::string();
}

std::string FailedRead::name(uint8_t type, uint8_t number, bool write) {
    char text[48];
    const char* page = pageName(type);
    const char* what = write ? "write" : "read";
    if (page != nullptr)
        std::snprintf(text, sizeof(text), "%s page %u %s", page, number, what);
    else
        std::snprintf(text, sizeof(text), "page 0x%x.%u %s", type, number, what);
    return text;
}
