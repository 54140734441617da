// Parameter object of a firmware DCMD; length, direction and forced mailbox byte come from the opcode tables.
#pragma once

#include "access/DcmdFrameFields.h"
#include "access/DcmdMbox.h"
#include "access/MfiDpParams.h"

class DcmdMfiDpParams : public MfiDpParams, public DcmdFrameFields {
public:
    // callerSize 0: the opcode's own length. A non-zero callerSize is also taken as the
    // size of the buffer.
    DcmdMfiDpParams(uint32_t opcode, uint32_t w0, uint32_t w1, uint32_t w2, void* dataBuffer, uint32_t callerSize = 0,
                    uint16_t extraShort = 0, uint32_t extraWord = 0);
    DcmdMfiDpParams(uint32_t opcode, const DcmdMbox& mbox, void* dataBuffer, uint32_t callerSize = 0,
                    uint16_t extraShort = 0, uint32_t extraWord = 0);
    ~DcmdMfiDpParams() override;

    uint8_t getKind() const override { return kDcmd; }
    void buildFrame() override;
    uint32_t getDataLength() const override;
    uint16_t getFrameFlags() const override;
    virtual void forceMailboxFlag();
};
