// Help table construction from the row data of HelpRows.def.
#include "commands/help/HelpTable.h"

#include <cstdlib>
#include <new>

#include "command/TokenIds.h"

#define IDS(...) \
    { __VA_ARGS__ }
#define HELP_ROW(id, ids, cpId, oemFilter, text) {id, 0, ids, cpId, oemFilter, text},
#define HELP_SAME(id, sameAs, oemFilter) {id, sameAs, {}, 0, oemFilter, nullptr},

const HelpRowData kHelpRows[] = {
#include "commands/help/HelpRows.def"
};

#undef IDS
#undef HELP_ROW
#undef HELP_SAME

namespace {

constexpr uint32_t kRowCount = sizeof(kHelpRows) / sizeof(kHelpRows[0]);

alignas(HelpEntry) unsigned char tableStorage[kRowCount * sizeof(HelpEntry)];

HelpEntry* tableStart() { return reinterpret_cast<HelpEntry*>(tableStorage); }

uint32_t idCount(const HelpRowData& data) {
    uint32_t n = 0;
    while (n < kHelpMaxIds && data.ids[n] != 0) ++n;
    return n;
}

// The row whose ids, processor id and text the row at `index` uses: itself, or the earlier row it
// repeats (found by its id, a few rows up).
const HelpRowData& sourceRow(uint32_t index) {
    const HelpRowData& data = kHelpRows[index];
    if (data.sameAs == 0) return data;
    for (uint32_t i = index; i > 0; --i)
        if (kHelpRows[i - 1].id == data.sameAs) return kHelpRows[i - 1];
    return data;
}

bool buildTable() {
    HelpEntry* entries = tableStart();
    for (uint32_t i = 0; i < kRowCount; ++i) {
        const HelpRowData& source = sourceRow(i);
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

const uint32_t kHelpRowCount = kRowCount;

uint32_t helpRowIndex(uint16_t id) {
    for (uint32_t i = 0; i < kRowCount; ++i)
        if (kHelpRows[i].id == id) return i;
    return kRowCount;
}

const HelpEntry* getHelpTable(uint32_t* count) {
    static const bool built = buildTable();
    (void)built;
    if (count != nullptr) *count = kRowCount;
    return tableStart();
}

void releaseHelpTable() {
    HelpEntry* entries = tableStart();
    for (uint32_t i = kRowCount; i > 0; --i) entries[i - 1].~HelpEntry();
}
