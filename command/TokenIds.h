// The shared token numbering as constants (see tokens.def).
#pragma once

#include <cstdint>

enum TokenId : uint16_t {
    TOKEN_END_OF_INPUT = 0,
    // 256 belongs to no token of the main grammar ("ENBLAUTO" scans to it).
    TOKEN_LEGACY_PRENABLEAUTO = 256,
#define RAV_MAIN_TOKEN(name, number, keyword) name = number,
#define RAV_LEGACY_ONLY_TOKEN(name, number, keyword) name = number,
#include "command/tokens.def"
};

// Numbers below 115 that the legacy grammar reads as its own command words.
enum LegacyTokenId : uint16_t {
#define RAV_LEGACY_RENUMBERED(name, number) name = number,
#include "command/tokens.def"
};
