// DCMD parameter object with its own length and direction table.
#pragma once

#include "access/DcmdMfiDpParams.h"

class DcmdMfiDpPrvParams : public DcmdMfiDpParams {
public:
    DcmdMfiDpPrvParams(uint32_t opcode, uint32_t w0, uint32_t w1, uint32_t w2, void* dataBuffer,
                       uint32_t callerSize = 0, uint16_t extraShort = 0, uint32_t extraWord = 0);
    DcmdMfiDpPrvParams(uint32_t opcode, const DcmdMbox& mbox, void* dataBuffer, uint32_t callerSize = 0,
                       uint16_t extraShort = 0, uint32_t extraWord = 0);
    ~DcmdMfiDpPrvParams() override;

    uint32_t getDataLength() const override;
    uint16_t getFrameFlags() const override;

private:
    void rewriteLength();
};
