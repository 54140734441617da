// Per-opcode tables of DCMDs and driver commands: data length, direction, forced mailbox byte.
#include "access/DcmdTables.h"

// clang-format off

// Opcodes that always carry this length, whatever the caller gives.
const DcmdLengthRow dcmdFixedLengths[] = {
    {0x01030200, 0},
    {0x01030300, 0},
    {0x01030400, 0},
    {0x01030500, 0},
    {0x01040200, 0},
    {0x01050000, 0},
    {0x01070400, 0},
    {0x01070500, 0},
    {0x01070600, 0},
    {0x01090100, 0},
    {0x010A0200, 0},
    {0x010A0300, 0},
    {0x010A0400, 0},
    {0x010D0000, 0},
    {0x010E0103, 0},
    {0x010E0204, 0},
    {0x010F0100, 0},
    {0x010F0300, 0},
    {0x010F0400, 0},
    {0x01101000, 0},
    {0x01120200, 0},
    {0x01120500, 0},
    {0x01130100, 0},
    {0x01150900, 0},
    {0x01170100, 0},
    {0x01190000, 0},
    {0x011C0200, 0},
    {0x01200400, 0},
    {0x01200600, 0},
    {0x0200E100, 0},
    {0x0200E101, 0},
    {0x02020400, 0},
    {0x02030100, 0},
    {0x02040100, 0},
    {0x02040200, 0},
    {0x02050100, 0},
    {0x02050200, 0},
    {0x02070100, 0},
    {0x02070200, 0},
    {0x02080100, 0},
    {0x02080200, 0},
    {0x02090100, 0},
    {0x02090200, 0},
    {0x020B0100, 0},
    {0x020B0200, 0},
    {0x020C0100, 0},
    {0x020C0300, 0},
    {0x020C0500, 0},
    {0x020E0100, 0},
    {0x020E0200, 0},
    {0x020F0100, 0},
    {0x020F0200, 0},
    {0x03040010, 0},
    {0x03040020, 0},
    {0x03040030, 0},
    {0x03040070, 0},
    {0x03040080, 0},
    {0x03050100, 0},
    {0x03050200, 0},
    {0x03060100, 0},
    {0x03060200, 0},
    {0x03090000, 0},
    {0x030A0100, 0},
    {0x030A0200, 0},
    {0x030C0000, 0},
    {0x030D0100, 0},
    {0x030E0000, 0},
    {0x030F0200, 0},
    {0x030F0D00, 0},
    {0x03110100, 0},
    {0x03110300, 0},
    {0x03120100, 0},
    {0x03120200, 0},
    {0x03130100, 0},
    {0x03130200, 0},
    {0x03140100, 0},
    {0x04030000, 0},
    {0x04050000, 0},
    {0x04060400, 0},
    {0x04060500, 0},
    {0x04070200, 0},
    {0x05040000, 0},
    {0x05060100, 0},
    {0x05060200, 0},
    {0x07050000, 0},
    {0x09020000, 0},
    {0x0A030000, 0},
    {0x01030100, 1},
    {0x010A0100, 1},
    {0x02200000, 1},
    {0x01040400, 4},
    {0x01080201, 4},
    {0x01080202, 4},
    {0x010C0400, 4},
    {0x020A0000, 4},
    {0x04070000, 4},
    {0x07020100, 5},
    {0x07020200, 5},
    {0x01080101, 8},
    {0x01080102, 8},
    {0x010E0100, 8},
    {0x010E0101, 8},
    {0x01070100, 16},
    {0x01140100, 16},
    {0x04070100, 16},
    {0x01040100, 20},
    {0x010E8481, 24},
    {0x01102000, 24},
    {0x011C0100, 24},
    {0x010E0301, 32},
    {0x010E0302, 32},
    {0x01190200, 32},
    {0x02020100, 32},
    {0x02060000, 32},
    {0x03030000, 32},
    {0x03040000, 32},
    {0x05050100, 32},
    {0x05050200, 32},
    {0x03080000, 36},
    {0x04040000, 40},
    {0x05020000, 48},
    {0x010C0100, 64},
    {0x010C0200, 64},
    {0x05010000, 64},
    {0x05030000, 64},
    {0x05070200, 64},
    {0x010E0201, 76},
    {0x010E0202, 76},
    {0x010E0203, 76},
    {0x01150500, 104},
    {0x01150700, 104},
    {0x01150800, 104},
    {0x03070100, 136},
    {0x03070200, 136},
    {0x07030000, 168},
    {0x04060100, 196},
    {0x01040500, 256},
    {0x01150200, 256},
    {0x01150301, 256},
    {0x01150302, 256},
    {0x02020300, 256},
    {0x01150100, 364},
    {0x03020000, 384},
    {0x07010000, 392},
    {0x02020000, 512},
    {0x0A010000, 864},
    {0x010C0300, 1032},
    {0x01130200, 1032},
    {0x01010000, 2464},
    {0x03010000, 4104},
    {0x01130300, 16928},
};
const uint32_t dcmdFixedLengthCount = sizeof(dcmdFixedLengths) / sizeof(dcmdFixedLengths[0]);

// Opcodes that take the caller's size, and this length when the caller gives none.
const DcmdLengthRow dcmdDefaultLengths[] = {
    {0x010E0384, 0},
    {0x010E0385, 0},
    {0x010EE100, 0},
    {0x010EE101, 0},
    {0x010F0200, 0},
    {0x010F0800, 0},
    {0x01170200, 0},
    {0x02020200, 0},
    {0x0C030000, 0},
    {0x0C040000, 0},
    {0x011A0100, 1},
    {0x011A0200, 1},
    {0x011B0100, 1},
    {0x01170500, 4},
    {0x030B0000, 4},
    {0x01300300, 8},
    {0x030D0000, 8},
    {0x030F0400, 8},
    {0x030F0600, 8},
    {0x030F0700, 8},
    {0x03100400, 8},
    {0x0B050000, 8},
    {0x0B060000, 8},
    {0x05070100, 12},
    {0x01200100, 16},
    {0x01200200, 16},
    {0x01200300, 16},
    {0x03010100, 16},
    {0x030F0100, 16},
    {0x030F0B00, 16},
    {0x03100100, 16},
    {0x03100200, 16},
    {0x03150100, 16},
    {0x03150300, 16},
    {0x0C060000, 16},
    {0x01040300, 20},
    {0x03100300, 20},
    {0x010F0600, 24},
    {0x03020200, 28},
    {0x01400100, 32},
    {0x02010000, 32},
    {0x02010100, 32},
    {0x020D0100, 32},
    {0x020D0200, 32},
    {0x030E0100, 32},
    {0x03150200, 32},
    {0x03150400, 32},
    {0x07040000, 32},
    {0x0C050000, 32},
    {0x01180300, 40},
    {0x03010200, 40},
    {0x030F0C00, 40},
    {0x01170300, 44},
    {0x01020100, 64},
    {0x01020200, 64},
    {0x010C0700, 64},
    {0x01120400, 72},
    {0x030F0300, 72},
    {0x030F0500, 72},
    {0x010F0500, 80},
    {0x01190500, 80},
    {0x011C0300, 80},
    {0x0C020000, 80},
    {0x0A020000, 96},
    {0x030F0900, 144},
    {0x030F0A00, 152},
    {0x01140200, 168},
    {0x01140300, 168},
    {0x01070200, 208},
    {0x01070300, 208},
    {0x030F0800, 288},
    {0x04060000, 288},
    {0x0C010000, 392},
    {0x03110200, 872},
    {0x04010000, 872},
    {0x04020000, 872},
    {0x04060200, 872},
    {0x04060300, 872},
    {0x01090200, 1024},
    {0x010B0100, 1024},
    {0x01300100, 1312},
    {0x01300200, 4104},
    {0x09010000, 4616},
    {0x01170600, 8472},
    {0x01180200, 32768},
    {0x01170400, 65544},
    {0x01120100, 204800},
    {0x030E0200, 262152},
};
const uint32_t dcmdDefaultLengthCount = sizeof(dcmdDefaultLengths) / sizeof(dcmdDefaultLengths[0]);

// Host to controller (flags 0x09).
const uint32_t dcmdWriteOpcodes[] = {
    0x01020200, 0x01070300, 0x01080102, 0x01080202, 0x010C0200, 0x010C0400,
    0x010E0202, 0x010E0385, 0x010EE101, 0x010F0200, 0x01130200, 0x01140300,
    0x01150100, 0x01150302, 0x01150500, 0x01150700, 0x01150800, 0x01190500,
    0x01200200, 0x01300200, 0x01300300, 0x03040000, 0x03070100, 0x030F0100,
    0x030F0400, 0x030F0500, 0x030F0600, 0x030F0700, 0x03100100, 0x03100400,
    0x03150300, 0x03150400, 0x04020000, 0x04040000, 0x04060000, 0x05050200,
    0x07020200, 0x0B050000, 0x0C060000,
};
const uint32_t dcmdWriteOpcodesCount = sizeof(dcmdWriteOpcodes) / sizeof(dcmdWriteOpcodes[0]);

// Both ways (flags 0x19).
const uint32_t dcmdBothWaysOpcodes[] = {
    0x010F0600, 0x01300100, 0x01400100, 0x020D0200, 0x03020200, 0x030F0300,
    0x04070100, 0x07040000,
};
const uint32_t dcmdBothWaysOpcodesCount = sizeof(dcmdBothWaysOpcodes) / sizeof(dcmdBothWaysOpcodes[0]);

// No data (flags 0x01). Every other opcode reads (0x11).
const uint32_t dcmdNoDataOpcodes[] = {
    0x01030200, 0x01030300, 0x01030400, 0x01030500, 0x01040200, 0x01050000,
    0x01070400, 0x01070500, 0x01070600, 0x01090100, 0x010A0200, 0x010A0300,
    0x010A0400, 0x010D0000, 0x010E0103, 0x010E0204, 0x010F0100, 0x010F0300,
    0x010F0400, 0x01101000, 0x01120200, 0x01120500, 0x01130100, 0x01150900,
    0x01170100, 0x01180100, 0x01190000, 0x011A0200, 0x011B0100, 0x011C0200,
    0x01200400, 0x01200600, 0x0200E100, 0x0200E101, 0x02020400, 0x02030100,
    0x02040100, 0x02040200, 0x02050100, 0x02050200, 0x02070100, 0x02070200,
    0x02080100, 0x02080200, 0x02090100, 0x02090200, 0x020B0100, 0x020B0200,
    0x020C0100, 0x020C0300, 0x020C0500, 0x020E0100, 0x020E0200, 0x020F0100,
    0x020F0200, 0x03040010, 0x03040020, 0x03040030, 0x03040070, 0x03040080,
    0x03050100, 0x03050200, 0x03060100, 0x03060200, 0x03090000, 0x030A0100,
    0x030A0200, 0x030C0000, 0x030D0100, 0x030E0000, 0x030F0200, 0x030F0D00,
    0x03110100, 0x03110300, 0x03120100, 0x03120200, 0x03130100, 0x03130200,
    0x03140100, 0x04030000, 0x04050000, 0x04060400, 0x04060500, 0x04070200,
    0x05040000, 0x05060100, 0x05060200, 0x07050000, 0x09020000, 0x0A030000,
    0x0C030000, 0x0C040000,
};
const uint32_t dcmdNoDataOpcodesCount = sizeof(dcmdNoDataOpcodes) / sizeof(dcmdNoDataOpcodes[0]);

// Opcodes whose mailbox byte is set to 1 whatever the caller gave.
const DcmdMboxFlagRow dcmdMboxFlags[] = {
    {0x01010000, 0},
    {0x01170200, 0},
    {0x01170600, 2},
    {0x03010000, 0},
    {0x03010100, 2},
    {0x03010200, 0},
    {0x03040010, 4},
    {0x03070100, 4},
    {0x03090000, 5},
    {0x030B0100, 0},
    {0x030D0000, 0},
    {0x030D0100, 2},
    {0x030E0200, 0},
    {0x03100200, 4},
    {0x03100300, 4},
    {0x03150200, 0},
    {0x03150400, 0},
    {0x04010000, 0},
    {0x04020000, 0},
    {0x04030000, 1},
    {0x04060200, 1},
    {0x04060300, 1},
    {0x04060400, 1},
    {0x04060500, 1},
    {0x04070000, 0},
};
const uint32_t dcmdMboxFlagCount = sizeof(dcmdMboxFlags) / sizeof(dcmdMboxFlags[0]);

// Own table of the private-DCMD parameter object; any other opcode reads with 0xFFFF bytes.
const DcmdTableRow dcmdPrvRows[] = {
    {0x010DE100, 0x01, 0, false},  {0x010E0182, 0x09, 8, false},  {0x010E0382, 0x09, 32, false},
    {0x010E0383, 0x09, 32, false}, {0x010E0482, 0x09, 0, true},   {0x010E8481, 0x11, 24, false},
    {0x010E8483, 0x11, 24, false}, {0x010E8482, 0x09, 24, false}, {0x010E8486, 0x09, 0, true},
    {0x010EE100, 0x11, 0, true},   {0x010EE300, 0x11, 0, true},   {0x01120600, 0x11, 0, true},
    {0x010EE101, 0x09, 0, true},   {0x011E0401, 0x09, 0, false},  {0x011E0402, 0x09, 0, false},
    {0x0200E100, 0x01, 0, false},  {0x0305E100, 0x01, 0, false},  {0x0C041000, 0x01, 0, false},
};
const uint32_t dcmdPrvRowCount = sizeof(dcmdPrvRows) / sizeof(dcmdPrvRows[0]);

// Driver commands; any other opcode: no data direction, the caller's size or 0xFFFF.
const DcmdTableRow driverRows[] = {
    {0xF0010100, 0x11, 112, false}, {0xF0010200, 0x11, 112, false}, {0xF0010300, 0x11, 1536, false},
    {0xF0020100, 0x11, 0, false},   {0xF0020200, 0x01, 4, false},   {0xF0020300, 0x11, 4, false},
    {0xF0020B00, 0x19, 12, true},   {0xF0020C00, 0x19, 20, true},   {0xF0040200, 0x01, 64, false},
    {0xF0040500, 0x11, 0xFFFF, true},
};
const uint32_t driverRowCount = sizeof(driverRows) / sizeof(driverRows[0]);

namespace {
bool contains(const uint32_t* table, uint32_t count, uint32_t opcode) {
    for (uint32_t i = 0; i < count; ++i)
        if (table[i] == opcode) return true;
    return false;
}

const DcmdTableRow* findRow(const DcmdTableRow* rows, uint32_t count, uint32_t opcode) {
    for (uint32_t i = 0; i < count; ++i)
        if (rows[i].opcode == opcode) return &rows[i];
    return nullptr;
}
}  // namespace

uint32_t dcmdDataLength(uint32_t opcode, uint32_t callerSize) {
    for (uint32_t i = 0; i < dcmdFixedLengthCount; ++i)
        if (dcmdFixedLengths[i].opcode == opcode) return dcmdFixedLengths[i].length;
    for (uint32_t i = 0; i < dcmdDefaultLengthCount; ++i)
        if (dcmdDefaultLengths[i].opcode == opcode) return callerSize != 0 ? callerSize : dcmdDefaultLengths[i].length;
    return kUnlistedLength;
}

uint16_t dcmdFrameFlags(uint32_t opcode) {
    if (contains(dcmdWriteOpcodes, dcmdWriteOpcodesCount, opcode)) return 0x09;
    if (contains(dcmdBothWaysOpcodes, dcmdBothWaysOpcodesCount, opcode)) return 0x19;
    if (contains(dcmdNoDataOpcodes, dcmdNoDataOpcodesCount, opcode)) return 0x01;
    return 0x11;
}

int dcmdForcedMboxByte(uint32_t opcode) {
    for (uint32_t i = 0; i < dcmdMboxFlagCount; ++i)
        if (dcmdMboxFlags[i].opcode == opcode) return dcmdMboxFlags[i].byte;
    return -1;
}

uint32_t dcmdPrvDataLength(uint32_t opcode, uint32_t callerSize) {
    const DcmdTableRow* row = findRow(dcmdPrvRows, dcmdPrvRowCount, opcode);
    if (row == nullptr) return kUnlistedLength;
    return row->callerSize ? callerSize : row->length;
}

uint16_t dcmdPrvFrameFlags(uint32_t opcode) {
    const DcmdTableRow* row = findRow(dcmdPrvRows, dcmdPrvRowCount, opcode);
    return row != nullptr ? row->flags : 0x11;
}

uint32_t driverDataLength(uint32_t opcode, uint32_t callerSize) {
    const DcmdTableRow* row = findRow(driverRows, driverRowCount, opcode);
    if (row == nullptr) return callerSize != 0 ? callerSize : kUnlistedLength;
    if (row->callerSize && callerSize != 0) return callerSize;
    return row->length;
}

uint16_t driverFrameFlags(uint32_t opcode) {
    const DcmdTableRow* row = findRow(driverRows, driverRowCount, opcode);
    return row != nullptr ? row->flags : 0x01;
}
// clang-format on
