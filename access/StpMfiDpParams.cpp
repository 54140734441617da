// Parameter object of a SATA command through STP.
#include "access/StpMfiDpParams.h"

#include <cstring>

#include "access/frameAddress.h"
#include "firmware/MfiFrameLayout.h"

StpMfiDpParams::StpMfiDpParams(uint8_t frameCommand, uint8_t deviceId, uint8_t value1, const uint8_t* fisBytes,
                               uint8_t fisLength, void* responseBuffer, uint32_t dataLength, void* dataBuffer,
                               uint8_t direction, uint32_t stpFlags, uint8_t value2, uint32_t value3, uint16_t libShort,
                               uint32_t libWord)
    : MfiDpParams(dataBuffer, frameCommand, dataLength, flagsWithDirection(true, direction), libShort, libWord),
      deviceId(deviceId),
      value1(value1),
      fisLength(fisLength > MFI_STP_MAX_FIS ? MFI_STP_MAX_FIS : fisLength),
      responseBuffer(responseBuffer),
      stpFlags(stpFlags),
      value2(value2),
      value3(value3) {
    std::memset(fis, 0, sizeof(fis));
    if (fisBytes != nullptr) std::memcpy(fis, fisBytes, this->fisLength);
    buildFrame();
}

StpMfiDpParams::~StpMfiDpParams() {}

void StpMfiDpParams::buildFrame() {
    MfiFrame& f = getFrame();
    f.setU8(MFI_OFF_CMD, getFrameCommand());
    f.setU8(MFI_OFF_STATUS, 0xFF);
    f.setU8(MFI_STP_OFF_DEVICE, deviceId);
    f.setU8(MFI_OFF_SGE_COUNT, 2);
    f.setU32(MFI_OFF_CONTEXT, frameAddress(f.getFrame()));
    f.setU16(MFI_OFF_FLAGS, flags);
    f.setU16(MFI_OFF_TIMEOUT, 30);
    f.setU32(MFI_OFF_XFER_LEN, dataLength);
    f.setBytes(MFI_STP_OFF_FIS, fis, sizeof(fis));
    f.setU32(MFI_STP_OFF_FLAGS, stpFlags);
    f.setU32(MFI_STP_OFF_RESP_BUF, frameAddress(responseBuffer));
    f.setU32(MFI_STP_OFF_RESP_LEN, fisLength);
    f.setU32(MFI_STP_OFF_BUF, frameAddress(getDataBuffer()));
    f.setU32(MFI_STP_OFF_LEN, dataLength);
}
