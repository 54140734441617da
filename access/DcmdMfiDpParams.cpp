// Parameter object of a firmware DCMD.
#include "access/DcmdMfiDpParams.h"

#include "access/DcmdTables.h"
#include "access/frameAddress.h"
#include "firmware/MfiFrameLayout.h"

DcmdMfiDpParams::DcmdMfiDpParams(uint32_t opcode, uint32_t w0, uint32_t w1, uint32_t w2, void* dataBuffer,
                                 uint32_t callerSize, uint16_t extraShort, uint32_t extraWord)
    : DcmdMfiDpParams(opcode, DcmdMbox(w0, w1, w2), dataBuffer, callerSize, extraShort, extraWord) {}

DcmdMfiDpParams::DcmdMfiDpParams(uint32_t opcode, const DcmdMbox& mbox, void* dataBuffer, uint32_t callerSize,
                                 uint16_t extraShort, uint32_t extraWord)
    : MfiDpParams(dataBuffer, MFI_CMD_DCMD), opcode(opcode), mbox(mbox), callerSize(callerSize),
      extraShort(extraShort), extraWord(extraWord) {
    setBufferSize(callerSize);
    // Virtual calls here reach this class's versions, also for the subclass.
    forceMailboxFlag();
    buildFrame();
}

DcmdMfiDpParams::~DcmdMfiDpParams() {}

uint32_t DcmdMfiDpParams::getDataLength() const { return dcmdDataLength(opcode, callerSize); }

uint16_t DcmdMfiDpParams::getFrameFlags() const { return dcmdFrameFlags(opcode); }

void DcmdMfiDpParams::forceMailboxFlag() {
    int byte = dcmdForcedMboxByte(opcode);
    if (byte >= 0 && byte < 12) mbox.b[byte] = 1;
}

void DcmdMfiDpParams::buildFrame() {
    MfiFrame& f = getFrame();
    uint32_t length = getDataLength();
    f.setU8(MFI_OFF_CMD, MFI_CMD_DCMD);
    f.setU8(MFI_OFF_STATUS, 0xFF);
    f.setU8(MFI_OFF_SGE_COUNT, 1);
    f.setU32(MFI_OFF_CONTEXT, frameAddress(f.getFrame()));
    f.setU16(MFI_OFF_FLAGS, getFrameFlags());
    f.setU16(MFI_OFF_TIMEOUT, 0);
    f.setU32(MFI_OFF_XFER_LEN, length);
    f.setU32(MFI_DCMD_OFF_OPCODE, opcode);
    for (int i = 0; i < 3; ++i) f.setU32(MFI_DCMD_OFF_MBOX + 4 * i, mbox.w[i]);
    f.setU32(MFI_DCMD_OFF_BUF, frameAddress(getDataBuffer()));
    f.setU32(MFI_DCMD_OFF_LEN, length);
}
