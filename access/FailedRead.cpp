// The adapter page reads and writes of the running command that failed, by name and status.
#include "access/FailedRead.h"

#include <cstdio>

namespace {

struct Noted {
    uint8_t type;
    uint8_t number;
    bool write;
    int32_t status;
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

}  // namespace

void FailedRead::start() { notedCount = 0; }

void FailedRead::note(uint8_t type, uint8_t number, int32_t status, bool write) {
    for (unsigned i = 0; i < notedCount; ++i)
        if (noted[i].status == status) return;
    if (notedCount < kNotedReads) noted[notedCount++] = Noted{type, number, write, status};
}

std::string FailedRead::named(int32_t status, bool* write) {
    if (write != nullptr) *write = false;
    for (unsigned i = 0; i < notedCount; ++i) {
        if (noted[i].status != status) continue;
        if (write != nullptr) *write = noted[i].write;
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
