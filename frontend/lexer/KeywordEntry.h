// One row of a keyword table: spelling to token number under a keyword context.
#pragma once

#include <cstdint>

struct KeywordEntry {
    uint16_t context;     // 0: first word of a line only; 0xFFFF: any position
    const char* keyword;  // compared ignoring case
    uint16_t token;
    uint16_t nextContext;  // after a later word: 2 opens value mode, 0xFFFF changes nothing
};
