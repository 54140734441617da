// Per-opcode lengths, frame flags and forced mailbox bytes, read from the opcode vocabulary.
#include "access/DcmdTables.h"

uint16_t dcmdFlagsOf(DcmdDirection direction) {
    switch (direction) {
        case DcmdDirection::None:
            return 0x01;
        case DcmdDirection::Write:
            return 0x09;
        case DcmdDirection::Both:
            return 0x19;
        case DcmdDirection::Read:
            break;
    }
    return 0x11;
}

uint32_t dcmdDataLength(uint32_t opcode, uint32_t callerSize) {
    const DcmdOpcodeRow* row = findDcmdOpcode(DcmdTable::Dcmd, opcode);
    if (row == nullptr || row->rule == DcmdLengthRule::Unlisted) return kUnlistedLength;
    if (row->rule == DcmdLengthRule::Caller && callerSize != 0) return callerSize;
    return row->length;
}

uint16_t dcmdFrameFlags(uint32_t opcode) {
    const DcmdOpcodeRow* row = findDcmdOpcode(DcmdTable::Dcmd, opcode);
    return dcmdFlagsOf(row != nullptr ? row->direction : DcmdDirection::Read);
}

int dcmdForcedMboxByte(uint32_t opcode) {
    const DcmdOpcodeRow* row = findDcmdOpcode(DcmdTable::Dcmd, opcode);
    return row != nullptr ? row->forcedByte : -1;
}

uint32_t dcmdPrvDataLength(uint32_t opcode, uint32_t callerSize) {
    const DcmdOpcodeRow* row = findDcmdOpcode(DcmdTable::Private, opcode);
    if (row == nullptr) return kUnlistedLength;
    return row->rule == DcmdLengthRule::Caller ? callerSize : row->length;
}

uint16_t dcmdPrvFrameFlags(uint32_t opcode) {
    const DcmdOpcodeRow* row = findDcmdOpcode(DcmdTable::Private, opcode);
    return dcmdFlagsOf(row != nullptr ? row->direction : DcmdDirection::Read);
}

uint32_t driverDataLength(uint32_t opcode, uint32_t callerSize) {
    const DcmdOpcodeRow* row = findDcmdOpcode(DcmdTable::Driver, opcode);
    if (row == nullptr) return callerSize != 0 ? callerSize : kUnlistedLength;
    if (row->rule == DcmdLengthRule::Caller && callerSize != 0) return callerSize;
    return row->length;
}

uint16_t driverFrameFlags(uint32_t opcode) {
    const DcmdOpcodeRow* row = findDcmdOpcode(DcmdTable::Driver, opcode);
    return dcmdFlagsOf(row != nullptr ? row->direction : DcmdDirection::None);
}
