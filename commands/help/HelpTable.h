// The help table: 887 rows built once per run from HelpRows.def, released at exit.
#pragma once

#include <cstdint>

#include "commands/help/HelpEntry.h"

const uint32_t kHelpRowCount = 887;
const uint32_t kHelpMaxIds = 8;

// One row as written in HelpRows.def; a row with sameAs set takes that row's ids,
// processor id and text.
struct HelpRowData {
    uint16_t row;
    uint16_t sameAs;
    uint16_t ids[kHelpMaxIds];  // unused places are 0, which is no keyword id
    int32_t cpId;
    int32_t oemFilter;
    const char* text;
};

// The rows in table order, kHelpRowCount of them.
extern const HelpRowData kHelpRows[];

// Builds the table on the first call; returns its first entry and sets the count.
const HelpEntry* getHelpTable(uint32_t* count);

// Destroys the entries, last to first; registered for process exit by the first build.
void releaseHelpTable();
