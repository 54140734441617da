// The opcode, mailbox and caller size of the parameter kinds that build a DCMD frame.
#pragma once

#include <cstdint>

#include "access/DcmdMbox.h"

class DcmdFrameFields {
public:
    DcmdFrameFields(uint32_t opcode, const DcmdMbox& mbox, uint32_t callerSize)
        : opcode(opcode), mbox(mbox), callerSize(callerSize) {}

    uint32_t getOpcode() const { return opcode; }
    uint32_t getMboxWord0() const { return mbox.w[0]; }
    uint32_t getMboxWord1() const { return mbox.w[1]; }
    uint32_t getMboxWord2() const { return mbox.w[2]; }
    const DcmdMbox& getMbox() const { return mbox; }
    // 0: the opcode's own length.
    uint32_t getCallerSize() const { return callerSize; }

protected:
    uint32_t opcode;
    DcmdMbox mbox;
    uint32_t callerSize;
};
