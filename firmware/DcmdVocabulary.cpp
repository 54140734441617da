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

const DcmdOpcodeRow* findDcmdOpcode(DcmdTable table, uint32_t opcode) {
    for (uint32_t i = 0; i < dcmdVocabularyCount; ++i)
        if (dcmdVocabulary[i].table == table && dcmdVocabulary[i].opcode == opcode) return &dcmdVocabulary[i];
    return nullptr;
}
