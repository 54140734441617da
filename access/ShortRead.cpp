// The first adapter page of the running command that stayed short, by name.
#include "access/ShortRead.h"

#include <cstdio>

namespace {

char firstRead[48] = {0};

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

void ShortRead::start() { firstRead[0] = '\0'; }

void ShortRead::note(uint8_t type, uint8_t number) {
    if (firstRead[0] != '\0') return;
    std::snprintf(firstRead, sizeof(firstRead), "%s", name(type, number).c_str());
}

std::string ShortRead::name(uint8_t type, uint8_t number) {
    char text[48];
    const char* page = pageName(type);
    if (page != nullptr)
        std::snprintf(text, sizeof(text), "%s page %u read", page, number);
    else
        std::snprintf(text, sizeof(text), "page 0x%x.%u read", type, number);
    return text;
}

const char* ShortRead::first() { return firstRead; }
