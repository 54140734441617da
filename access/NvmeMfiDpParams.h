// Parameter object of an NVMe command.
#pragma once

#include "access/MfiDpParams.h"

class NvmeMfiDpParams : public MfiDpParams {
public:
    // commandBuffer: a 4-byte header followed by the 64-byte NVMe command.
    NvmeMfiDpParams(uint8_t frameCommand, uint8_t deviceId, uint8_t commandSize, const uint8_t* commandBuffer,
                    uint32_t dataLength, void* dataBuffer, uint8_t direction, uint16_t nvmeParam, uint8_t value1 = 0,
                    uint32_t value2 = 0, uint16_t libShort = 0, uint32_t libWord = 0);
    ~NvmeMfiDpParams() override;

    uint8_t getKind() const override { return kNvme; }
    void buildFrame() override;

    uint8_t getDeviceId() const { return deviceId; }
    const uint8_t* getCommandBuffer() const { return commandBuffer; }
    uint16_t getNvmeParam() const { return nvmeParam; }

private:
    uint8_t deviceId;
    uint8_t commandSize;
    const uint8_t* commandBuffer;
    uint16_t nvmeParam;
    uint8_t value1;
    uint32_t value2;
};
