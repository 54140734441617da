// Parameter object of a firmware DCMD.
#include "access/DcmdMfiDpParams.h"

#include "access/DcmdTables.h"
#include "firmware/MfiFrameLayout.h"

DcmdMfiDpParams::DcmdMfiDpParams(uint32_t opcode, uint32_t w0, uint32_t w1, uint32_t w2, void* dataBuffer,
                                 uint32_t callerSize, uint16_t extraShort, uint32_t extraWord)
    : DcmdMfiDpParams(opcode, DcmdMbox(w0, w1, w2), dataBuffer, callerSize, extraShort, extraWord) {}

DcmdMfiDpParams::DcmdMfiDpParams(uint32_t opcode, const DcmdMbox& mbox, void* dataBuffer, uint32_t callerSize,
                                 uint16_t extraShort, uint32_t extraWord)
    : MfiDpParams(dataBuffer, MFI_CMD_DCMD, 0, 0, extraShort, extraWord), DcmdFrameFields(opcode, mbox, callerSize) {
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

void DcmdMfiDpParams::buildFrame() { buildDcmdFrame(opcode, mbox.w, 1); }
