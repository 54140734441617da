// Parameter object of an NVMe command.
#include "access/NvmeMfiDpParams.h"

#include "access/frameAddress.h"
#include "firmware/MfiFrameLayout.h"

NvmeMfiDpParams::NvmeMfiDpParams(uint8_t frameCommand, uint8_t deviceId, uint8_t commandSize,
                                 const uint8_t* commandBuffer, uint32_t dataLength, void* dataBuffer, uint8_t direction,
                                 uint16_t nvmeParam, uint8_t value1, uint32_t value2, uint16_t libShort,
                                 uint32_t libWord)
    : MfiDpParams(dataBuffer, frameCommand, dataLength, flagsWithDirection(false, direction), libShort, libWord),
      deviceId(deviceId),
      commandSize(commandSize),
      commandBuffer(commandBuffer),
      nvmeParam(nvmeParam),
      value1(value1),
      value2(value2) {
    buildFrame();
}

NvmeMfiDpParams::~NvmeMfiDpParams() {}

void NvmeMfiDpParams::buildFrame() {
    MfiFrame& f = getFrame();
    f.setU8(MFI_OFF_CMD, getFrameCommand());
    f.setU8(MFI_OFF_STATUS, 0);
    f.setU16(MFI_NVME_OFF_DEVICE, deviceId);
    f.setU8(MFI_OFF_SGE_COUNT, 2);
    f.setU32(MFI_OFF_CONTEXT, frameAddress(f.getFrame()));
    f.setU16(MFI_OFF_FLAGS, flags);
    f.setU16(MFI_OFF_TIMEOUT, 30);
    f.setU32(MFI_NVME_OFF_PARAM, nvmeParam);
    f.setU32(MFI_NVME_OFF_LEN, dataLength);
    f.setU32(MFI_NVME_OFF_BUF, frameAddress(getDataBuffer()));
    f.setU32(MFI_NVME_OFF_LEN2, dataLength);
}
