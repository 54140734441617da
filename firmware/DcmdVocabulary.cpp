// The opcode vocabulary's rows, from the one data file.
#include "firmware/DcmdVocabulary.h"

#include <algorithm>
#include <vector>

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

bool before(const DcmdOpcodeRow* a, const DcmdOpcodeRow* b) {
    return a->table != b->table ? a->table < b->table : a->opcode < b->opcode;
}

// The rows ordered by table and opcode, a row listed twice in its first place.
const std::vector<const DcmdOpcodeRow*>& sortedRows() {
    static const std::vector<const DcmdOpcodeRow*> rows = [] {
        std::vector<const DcmdOpcodeRow*> all;
        for (uint32_t i = 0; i < dcmdVocabularyCount; ++i) all.push_back(&dcmdVocabulary[i]);
        std::stable_sort(all.begin(), all.end(), before);
        return all;
    }();
    return rows;
}

}  // namespace

const DcmdOpcodeRow* findDcmdOpcode(DcmdTable table, uint32_t opcode) {
    const std::vector<const DcmdOpcodeRow*>& rows = sortedRows();
    DcmdOpcodeRow key = {nullptr, opcode, table, DcmdLengthRule::Fixed, 0, DcmdDirection::None, -1};
    auto it = std::lower_bound(rows.begin(), rows.end(), &key, before);
    return it != rows.end() && (*it)->table == table && (*it)->opcode == opcode ? *it : nullptr;
}
