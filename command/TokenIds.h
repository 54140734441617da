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

// The verbs of the version and help commands, in registration order.
inline constexpr uint16_t kVersionHelpVerbs[] = {TOKEN_APPVERSION, TOKEN_HELP, TOKEN_HELP_SHT, TOKEN_Q_MARK};

inline bool isVersionHelpVerb(uint16_t id) {
    for (uint16_t verb : kVersionHelpVerbs)
        if (verb == id) return true;
    return false;
}
