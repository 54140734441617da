// The opcode vocabulary as data: per opcode its name, length rule, direction and forced mailbox byte.
#pragma once

#include <cstdint>

enum class DcmdLengthRule : uint8_t {
    Fixed,     // always the row's length
    Caller,    // the caller's size, or the row's length when it gives none
    Unlisted,  // no length of its own
};

enum class DcmdDirection : uint8_t { None, Write, Read, Both };

// Which table of the vocabulary a row belongs to.
enum class DcmdTable : uint8_t { Dcmd, Private, Driver };

struct DcmdOpcodeRow {
    const char* name;
    uint32_t opcode;
    DcmdTable table;
    DcmdLengthRule rule;
    uint32_t length;
    DcmdDirection direction;
    int8_t forcedByte;  // mailbox byte set to 1, or -1
};

// The length an opcode without a length of its own travels with.
const uint32_t kDcmdUnlistedLength = 0xFFFF;

extern const DcmdOpcodeRow dcmdVocabulary[];
extern const uint32_t dcmdVocabularyCount;

// The row of the opcode in the table, or null.
const DcmdOpcodeRow* findDcmdOpcode(DcmdTable table, uint32_t opcode);
