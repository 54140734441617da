// Parameter object that builds an MFI frame.
#include "access/MfiDpParams.h"

#include "access/frameAddress.h"
#include "firmware/MfiFrameLayout.h"

MfiDpParams::MfiDpParams(void* dataBuffer, uint8_t frameCommand) : MfiDpParams(dataBuffer, frameCommand, 0, 0, 0, 0) {}

MfiDpParams::MfiDpParams(void* dataBuffer, uint8_t frameCommand, uint32_t dataLength, uint16_t flags, uint16_t libShort,
                         uint32_t libWord)
    : DpParams(dataBuffer),
      dataLength(dataLength),
      flags(flags),
      libShort(libShort),
      libWord(libWord),
      frameCommand(frameCommand),
      bufferSize(0) {}

MfiDpParams::~MfiDpParams() {}

uint8_t MfiDpParams::getDirection() const {
    return static_cast<uint8_t>((getFrameFlags() & MFI_FLAGS_DIR_MASK) >> MFI_FLAGS_DIR_SHIFT);
}

void MfiDpParams::buildDcmdFrame(uint32_t opcode, const uint32_t mbox[3], uint8_t sgeCount) {
    MfiFrame& f = getFrame();
    uint32_t length = getDataLength();
    f.setU8(MFI_OFF_CMD, MFI_CMD_DCMD);
    f.setU8(MFI_OFF_STATUS, 0xFF);
    f.setU8(MFI_OFF_SGE_COUNT, sgeCount);
    f.setU32(MFI_OFF_CONTEXT, frameAddress(f.getFrame()));
    f.setU16(MFI_OFF_FLAGS, getFrameFlags());
    f.setU16(MFI_OFF_TIMEOUT, 0);
    f.setU32(MFI_OFF_XFER_LEN, length);
    f.setU32(MFI_DCMD_OFF_OPCODE, opcode);
    for (int i = 0; i < 3; ++i) f.setU32(MFI_DCMD_OFF_MBOX + 4 * i, mbox[i]);
    f.setU32(MFI_DCMD_OFF_BUF, frameAddress(getDataBuffer()));
    f.setU32(MFI_DCMD_OFF_LEN, length);
}
