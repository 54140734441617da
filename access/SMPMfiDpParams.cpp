// Parameter object of an SMP request.
#include "access/SMPMfiDpParams.h"

#include "access/frameAddress.h"
#include "firmware/MfiFrameLayout.h"

SMPMfiDpParams::SMPMfiDpParams(uint8_t frameCommand, uint64_t sasAddress, uint8_t direction, void* requestBuffer,
                               void* responseBuffer, uint32_t requestLength, uint32_t responseLength, uint8_t value1,
                               uint8_t value2, uint8_t value3, uint16_t, uint32_t libWord, uint8_t physicalPort,
                               uint8_t portValid)
    : MfiDpParams(requestBuffer, frameCommand, responseLength, flagsWithDirection(false, direction), 180, libWord),
      sasAddress(sasAddress),
      responseBuffer(responseBuffer),
      requestLength(requestLength),
      values{value1, value2, value3},
      value4(180),  // the fixed short is stored over the caller's 16-bit value
      physicalPort(physicalPort & 0x7F),
      portValid(portValid & 1) {
    buildFrame();
}

SMPMfiDpParams::~SMPMfiDpParams() {}

void SMPMfiDpParams::buildFrame() {
    MfiFrame& f = getFrame();
    f.setU8(MFI_OFF_CMD, getFrameCommand());
    f.setU8(MFI_OFF_STATUS, 0);
    f.setU8(MFI_SMP_OFF_PORT, portValid ? static_cast<uint8_t>(1 | (physicalPort << 1)) : 0);
    f.setU8(MFI_OFF_SGE_COUNT, 2);
    f.setU32(MFI_OFF_CONTEXT, 0);
    f.setU16(MFI_OFF_FLAGS, flags);
    f.setU16(MFI_OFF_TIMEOUT, 180);
    f.setU32(MFI_OFF_XFER_LEN, dataLength);
    f.setU64(MFI_SMP_OFF_SAS_ADDR, sasAddress);
    f.setU32(MFI_SMP_OFF_RESP_BUF, frameAddress(responseBuffer));
    f.setU32(MFI_SMP_OFF_RESP_LEN, dataLength);
    f.setU32(MFI_SMP_OFF_REQ_BUF, frameAddress(getDataBuffer()));
    f.setU32(MFI_SMP_OFF_REQ_LEN, requestLength);
}
