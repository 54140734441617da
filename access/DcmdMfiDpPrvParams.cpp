// DCMD parameter object with its own length and direction table.
#include "access/DcmdMfiDpPrvParams.h"

#include "access/DcmdTables.h"
#include "firmware/MfiFrameLayout.h"

DcmdMfiDpPrvParams::DcmdMfiDpPrvParams(uint32_t opcode, uint32_t w0, uint32_t w1, uint32_t w2, void* dataBuffer,
                                       uint32_t callerSize, uint16_t extraShort, uint32_t extraWord)
    : DcmdMfiDpParams(opcode, w0, w1, w2, dataBuffer, callerSize, extraShort, extraWord) {
    rewriteLength();
}

DcmdMfiDpPrvParams::DcmdMfiDpPrvParams(uint32_t opcode, const DcmdMbox& mbox, void* dataBuffer, uint32_t callerSize,
                                       uint16_t extraShort, uint32_t extraWord)
    : DcmdMfiDpParams(opcode, mbox, dataBuffer, callerSize, extraShort, extraWord) {
    rewriteLength();
}

DcmdMfiDpPrvParams::~DcmdMfiDpPrvParams() {}

uint32_t DcmdMfiDpPrvParams::getDataLength() const { return dcmdPrvDataLength(opcode, callerSize); }

uint16_t DcmdMfiDpPrvParams::getFrameFlags() const { return dcmdPrvFrameFlags(opcode); }

// The flags word of the frame stays the one the base built.
void DcmdMfiDpPrvParams::rewriteLength() {
    getFrame().setU32(MFI_OFF_XFER_LEN, getDataLength());
    getFrame().setU32(MFI_DCMD_OFF_LEN, getDataLength());
}
