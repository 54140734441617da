// The opcode vocabulary's rows, from the one data file.
#include "firmware/DcmdVocabulary.h"

#include <algorithm>

#define FIXED DcmdLengthRule::Fixed
#define CALLER DcmdLengthRule::Caller
#define UNLISTED DcmdLengthRule::Unlisted
#define NONE DcmdDirection::None
#define WRITE DcmdDirection::Write
#define READ DcmdDirection::Read
#define BOTH DcmdDirection::Both

const DcmdOpcodeRow dcmdVocabulary[] = {
#define DCMD(name, opcode, rule, length, direction, forced) \
    {#name, opcode, DcmdTable::Dcmd, rule, length, direction, forced},
#define DCMD_PRV(name, opcode, rule, length, direction) \
    {#name, opcode, DcmdTable::Private, rule, length, direction, -1},
#define DRIVER(name, opcode, rule, length, direction) {#name, opcode, DcmdTable::Driver, rule, length, direction, -1},
#include "firmware/DcmdOpcodes.def"
#undef DCMD
#undef DCMD_PRV
#undef DRIVER
};
const uint32_t dcmdVocabularyCount = sizeof(dcmdVocabulary) / sizeof(dcmdVocabulary[0]);

namespace {

const uint32_t kRows = sizeof(dcmdVocabulary) / sizeof(dcmdVocabulary[0]);

// By table and opcode; a row listed twice sorts in its first place.
bool before(const DcmdOpcodeRow* a, const DcmdOpcodeRow* b) {
    if (a->table != b->table) return a->table < b->table;
    if (a->opcode != b->opcode) return a->opcode < b->opcode;
    return a < b;
}

struct SortedRows {
    const DcmdOpcodeRow* rows[kRows];
    SortedRows() {
        for (uint32_t i = 0; i < kRows; ++i) rows[i] = &dcmdVocabulary[i];
        std::sort(rows, rows + kRows, before);
    }
};

}  // namespace

const DcmdOpcodeRow* findDcmdOpcode(DcmdTable table, uint32_t opcode) {
    static const SortedRows sorted;
    const DcmdOpcodeRow key = {nullptr, opcode, table, DcmdLengthRule::Fixed, 0, DcmdDirection::None, -1};
    // The first row of the table and opcode, or where one would stand.
    const DcmdOpcodeRow* const* it =
        std::lower_bound(sorted.rows, sorted.rows + kRows, &key, [](const DcmdOpcodeRow* row, const DcmdOpcodeRow* k) {
            return row->table != k->table ? row->table < k->table : row->opcode < k->opcode;
        });
    return it != sorted.rows + kRows && (*it)->table == table && (*it)->opcode == opcode ? *it : nullptr;
}
