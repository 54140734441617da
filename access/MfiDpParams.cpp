// Parameter object that builds an MFI frame.
#include "access/MfiDpParams.h"

#include "firmware/MfiFrameLayout.h"

MfiDpParams::MfiDpParams(void* dataBuffer, uint8_t frameCommand)
    : DpParams(dataBuffer), frameCommand(frameCommand), bufferSize(0) {}

MfiDpParams::~MfiDpParams() {}

uint8_t MfiDpParams::getDirection() const {
    return static_cast<uint8_t>((getFrameFlags() & MFI_FLAGS_DIR_MASK) >> MFI_FLAGS_DIR_SHIFT);
}
