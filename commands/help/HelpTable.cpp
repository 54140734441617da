// Help table construction from the row data of HelpRows.def.
#include "commands/help/HelpTable.h"

#include <cstdlib>
#include <new>

#include "command/TokenIds.h"

#define IDS(...) \
    { __VA_ARGS__ }
#define HELP_ROW(row, ids, cpId, oemFilter, text) {row, 0, ids, cpId, oemFilter, text},
#define HELP_SAME(row, sameAs, oemFilter) {row, sameAs, {}, 0, oemFilter, nullptr},

const HelpRowData kHelpRows[] = {
#include "commands/help/HelpRows.def"
};

#undef IDS
#undef HELP_ROW
#undef HELP_SAME

static_assert(sizeof(kHelpRows) / sizeof(kHelpRows[0]) == kHelpRowCount,
              "HelpRows.def must hold every row of the help table");

namespace {

alignas(HelpEntry) unsigned char tableStorage[kHelpRowCount * sizeof(HelpEntry)];

HelpEntry* tableStart() { return reinterpret_cast<HelpEntry*>(tableStorage); }

uint32_t idCount(const HelpRowData& data) {
    uint32_t n = 0;
    while (n < kHelpMaxIds && data.ids[n] != 0) ++n;
    return n;
}

// The row whose ids, processor id and text a row uses: itself, or the earlier row it repeats.
const HelpRowData& sourceRow(const HelpRowData& data) {
    if (data.sameAs == 0 || data.sameAs >= data.row) return data;
    return kHelpRows[data.sameAs - 1];
}

bool buildTable() {
    HelpEntry* entries = tableStart();
    for (uint32_t i = 0; i < kHelpRowCount; ++i) {
        const HelpRowData& source = sourceRow(kHelpRows[i]);
        const int32_t oemFilter = kHelpRows[i].oemFilter;
        // A row's ids are a view of its row data: nothing is copied or allocated.
        const HelpTokenList ids(idCount(source), source.ids);
        if (oemFilter != 0)
            new (&entries[i]) HelpEntry(ids, source.text, source.cpId, oemFilter);
        else if (source.cpId != 0)
            new (&entries[i]) HelpEntry(ids, source.text, source.cpId);
        else
            new (&entries[i]) HelpEntry(ids, source.text);
    }
    std::atexit(releaseHelpTable);
    return true;
}

}  // namespace

const HelpEntry* getHelpTable(uint32_t* count) {
    static const bool built = buildTable();
    (void)built;
    if (count != nullptr) *count = kHelpRowCount;
    return tableStart();
}

void releaseHelpTable() {
    HelpEntry* entries = tableStart();
    for (uint32_t i = kHelpRowCount; i > 0; --i) entries[i - 1].~HelpEntry();
}
