// The processor registrations as data: one row per registration, in registration order.
#pragma once

#include <cstdint>

enum class CpFamily : uint8_t { APPVERSION, IT, RAID };
enum class CpRegistry : uint8_t { VERB, SUB };

// The type list of a processor that accepts every controller type code.
static const uint16_t RAV_ANY_TYPE = 0xFFFF;

struct CpRegistrationRow {
    CpFamily family;
    const char* className;
    CpRegistry registry;
    const uint16_t* ids;
    uint8_t idCount;
    const uint16_t* types;
    uint8_t typeCount;

    bool acceptsEveryType() const { return typeCount == 1 && types[0] == RAV_ANY_TYPE; }
    bool accepts(uint16_t typeCode) const;
};

extern const CpRegistrationRow kProcessorRegistrations[];
extern const uint16_t kProcessorRegistrationCount;
