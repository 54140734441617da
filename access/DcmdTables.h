// Per-opcode tables of DCMDs and driver commands: data length, direction, forced mailbox byte.
#pragma once

#include <cstdint>

struct DcmdLengthRow {
    uint32_t opcode;
    uint32_t length;
};

struct DcmdMboxFlagRow {
    uint32_t opcode;
    uint8_t byte;  // index of the mailbox byte set to 1
};

struct DcmdTableRow {
    uint32_t opcode;
    uint16_t flags;
    uint32_t length;  // with callerSize: the length when the caller gives none
    bool callerSize;  // the caller's size, when given, wins
};

// An opcode the tables do not list travels with this length.
const uint32_t kUnlistedLength = 0xFFFF;

extern const DcmdLengthRow dcmdFixedLengths[];
extern const uint32_t dcmdFixedLengthCount;
extern const DcmdLengthRow dcmdDefaultLengths[];
extern const uint32_t dcmdDefaultLengthCount;
extern const uint32_t dcmdWriteOpcodes[];
extern const uint32_t dcmdWriteOpcodesCount;
extern const uint32_t dcmdBothWaysOpcodes[];
extern const uint32_t dcmdBothWaysOpcodesCount;
extern const uint32_t dcmdNoDataOpcodes[];
extern const uint32_t dcmdNoDataOpcodesCount;
extern const DcmdMboxFlagRow dcmdMboxFlags[];
extern const uint32_t dcmdMboxFlagCount;
extern const DcmdTableRow dcmdPrvRows[];
extern const uint32_t dcmdPrvRowCount;
extern const DcmdTableRow driverRows[];
extern const uint32_t driverRowCount;

uint32_t dcmdDataLength(uint32_t opcode, uint32_t callerSize);
uint16_t dcmdFrameFlags(uint32_t opcode);
// The index of the mailbox byte forced to 1, or -1.
int dcmdForcedMboxByte(uint32_t opcode);
uint32_t dcmdPrvDataLength(uint32_t opcode, uint32_t callerSize);
uint16_t dcmdPrvFrameFlags(uint32_t opcode);
uint32_t driverDataLength(uint32_t opcode, uint32_t callerSize);
uint16_t driverFrameFlags(uint32_t opcode);
