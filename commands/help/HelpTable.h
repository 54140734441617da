// The help table: the rows of HelpRows.def, built once per run, released at exit.
#pragma once

#include <cstdint>

#include "commands/help/HelpEntry.h"

const uint32_t kHelpMaxIds = 8;

// One row as written in HelpRows.def; a row with sameAs set takes the ids, processor id and
// text of the earlier row whose id it names.
struct HelpRowData {
    uint16_t id;                // names the row; its place in the table is its place in HelpRows.def
    uint16_t sameAs;            // 0: none
    uint16_t ids[kHelpMaxIds];  // unused places are 0, which is no keyword id
    int32_t cpId;
    int32_t oemFilter;
    const char* text;
};

// The rows in table order, kHelpRowCount of them.
extern const HelpRowData kHelpRows[];
extern const uint32_t kHelpRowCount;

// The place in the table of the row with id `id`; kHelpRowCount when no row has it.
uint32_t helpRowIndex(uint16_t id);

// Builds the table on the first call; returns its first entry and sets the count.
const HelpEntry* getHelpTable(uint32_t* count);

// Destroys the entries, last to first; registered for process exit by the first build.
void releaseHelpTable();
