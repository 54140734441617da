// The opcode vocabulary's rows, from the one data file.
#include "firmware/DcmdVocabulary.h"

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

// The rows by table and opcode, open addressing in a power of two of slots at least twice the
// rows; a row listed twice is found in its first place.
constexpr uint32_t slotBits() {
    uint32_t bits = 1;
    while ((uint32_t(1) << bits) < 2 * kRows) ++bits;
    return bits;
}
const uint32_t kSlotBits = slotBits();
const uint32_t kSlots = uint32_t(1) << kSlotBits;

struct RowIndex {
    const DcmdOpcodeRow* slots[kSlots] = {};

    static uint32_t slotOf(DcmdTable table, uint32_t opcode) {
        return ((opcode ^ (static_cast<uint32_t>(table) << 28)) * 2654435761u) >> (32 - kSlotBits);
    }
    static bool names(const DcmdOpcodeRow* row, DcmdTable table, uint32_t opcode) {
        return row->opcode == opcode && row->table == table;
    }

    RowIndex() {
        for (const DcmdOpcodeRow& row : dcmdVocabulary) {
            uint32_t s = slotOf(row.table, row.opcode);
            while (slots[s] != nullptr && !names(slots[s], row.table, row.opcode)) s = (s + 1) & (kSlots - 1);
            if (slots[s] == nullptr) slots[s] = &row;
        }
    }

    const DcmdOpcodeRow* find(DcmdTable table, uint32_t opcode) const {
        for (uint32_t s = slotOf(table, opcode); slots[s] != nullptr; s = (s + 1) & (kSlots - 1))
            if (names(slots[s], table, opcode)) return slots[s];
        return nullptr;
    }
};

}  // namespace

const DcmdOpcodeRow* findDcmdOpcode(DcmdTable table, uint32_t opcode) {
    static const RowIndex index;
    return index.find(table, opcode);
}
