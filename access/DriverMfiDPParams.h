// Parameter object of a driver command (opcodes 0xF0xxxxxx).
#pragma once

#include "access/DcmdFrameFields.h"
#include "access/DcmdMbox.h"
#include "access/MfiDpParams.h"

class DriverMfiDPParams : public MfiDpParams, public DcmdFrameFields {
public:
    // callerSize 0: the opcode's own length. A non-zero callerSize is also taken as the
    // size of the buffer.
    DriverMfiDPParams(uint32_t opcode, uint32_t w0, uint32_t w1, uint32_t w2, void* dataBuffer, uint32_t callerSize = 0,
                      uint16_t extraShort = 0, uint32_t extraWord = 0);
    ~DriverMfiDPParams() override;

    uint8_t getKind() const override { return kDriver; }
    void buildFrame() override;
    uint32_t getDataLength() const override;
    uint16_t getFrameFlags() const override;
};
