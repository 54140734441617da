// Parameter object of a driver command.
#include "access/DriverMfiDPParams.h"

#include "access/DcmdTables.h"
#include "firmware/MfiFrameLayout.h"

DriverMfiDPParams::DriverMfiDPParams(uint32_t opcode, uint32_t w0, uint32_t w1, uint32_t w2, void* dataBuffer,
                                     uint32_t callerSize, uint16_t, uint32_t)
    : MfiDpParams(dataBuffer, MFI_CMD_DCMD, 0, 0, 180, opcode & 0xFFFF0000u),
      DcmdFrameFields(opcode, DcmdMbox(w0, w1, w2), callerSize) {
    setBufferSize(callerSize);
    buildFrame();
}

DriverMfiDPParams::~DriverMfiDPParams() {}

uint32_t DriverMfiDPParams::getDataLength() const { return driverDataLength(opcode, callerSize); }

uint16_t DriverMfiDPParams::getFrameFlags() const { return driverFrameFlags(opcode); }

void DriverMfiDPParams::buildFrame() { buildDcmdFrame(opcode, mbox.w, 0); }
