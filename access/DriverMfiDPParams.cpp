// Parameter object of a driver command.
#include "access/DriverMfiDPParams.h"

#include "access/DcmdTables.h"
#include "access/frameAddress.h"
#include "firmware/MfiFrameLayout.h"

DriverMfiDPParams::DriverMfiDPParams(uint32_t opcode, uint32_t w0, uint32_t w1, uint32_t w2, void* dataBuffer,
                                     uint32_t callerSize, uint16_t, uint32_t)
    : MfiDpParams(dataBuffer, MFI_CMD_DCMD), opcode(opcode), mbox(w0, w1, w2), callerSize(callerSize) {
    setBufferSize(callerSize);
    buildFrame();
}

DriverMfiDPParams::~DriverMfiDPParams() {}

uint32_t DriverMfiDPParams::getDataLength() const { return driverDataLength(opcode, callerSize); }

uint16_t DriverMfiDPParams::getFrameFlags() const { return driverFrameFlags(opcode); }

void DriverMfiDPParams::buildFrame() {
    MfiFrame& f = getFrame();
    uint32_t length = getDataLength();
    f.setU8(MFI_OFF_CMD, MFI_CMD_DCMD);
    f.setU8(MFI_OFF_STATUS, 0xFF);
    f.setU8(MFI_OFF_SGE_COUNT, 0);
    f.setU32(MFI_OFF_CONTEXT, frameAddress(f.getFrame()));
    f.setU16(MFI_OFF_FLAGS, getFrameFlags());
    f.setU16(MFI_OFF_TIMEOUT, 0);
    f.setU32(MFI_OFF_XFER_LEN, length);
    f.setU32(MFI_DCMD_OFF_OPCODE, opcode);
    for (int i = 0; i < 3; ++i) f.setU32(MFI_DCMD_OFF_MBOX + 4 * i, mbox.w[i]);
    f.setU32(MFI_DCMD_OFF_BUF, frameAddress(getDataBuffer()));
    f.setU32(MFI_DCMD_OFF_LEN, length);
}
