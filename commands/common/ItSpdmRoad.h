// The certificate-slot operations of IT-family adapters, reached through the entries the program
// installs (the IT helpers); each takes the library type and the library controller id.
#pragma once

#include <cstdint>
#include <string>

namespace itspdm {

struct Road {
    bool (*isPlatformSecSupported)(uint8_t type, uint32_t ctrlId);
    int (*getPage50)(uint8_t type, uint32_t ctrlId, uint8_t* out176);
    int (*getSecurityPage0)(uint8_t type, uint32_t ctrlId, uint8_t group, uint8_t slot, uint8_t* out4264);
    int (*setInvalidateSlot)(uint8_t type, uint32_t ctrlId, const uint8_t* request8);
    int (*exportCSR)(uint8_t type, uint32_t ctrlId, uint8_t* record1312);
    int (*importCSR)(uint8_t type, uint32_t ctrlId, uint8_t* record4104);
    std::string (*statusText)(int status);
};

void install(const Road& road);
// The installed road; null when none is installed.
const Road* installed();

}  // namespace itspdm
