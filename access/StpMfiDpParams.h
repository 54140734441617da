// Parameter object of a SATA command (FIS) through STP.
#pragma once

#include "access/MfiDpParams.h"

class StpMfiDpParams : public MfiDpParams {
public:
    // A FIS above 20 bytes is cut; its length is also the response length.
    StpMfiDpParams(uint8_t frameCommand, uint8_t deviceId, uint8_t value1, const uint8_t* fis, uint8_t fisLength,
                   void* responseBuffer, uint32_t dataLength, void* dataBuffer, uint8_t direction, uint32_t stpFlags,
                   uint8_t value2 = 0, uint32_t value3 = 0, uint16_t libShort = 0, uint32_t libWord = 0);
    ~StpMfiDpParams() override;

    uint8_t getKind() const override { return kStp; }
    void buildFrame() override;

    uint8_t getDeviceId() const { return deviceId; }
    uint8_t getFisLength() const { return fisLength; }
    void* getResponseBuffer() const { return responseBuffer; }
    uint32_t getStpFlags() const { return stpFlags; }

private:
    uint8_t deviceId;
    uint8_t value1;
    uint8_t fis[20];
    uint8_t fisLength;
    void* responseBuffer;
    uint32_t stpFlags;
    uint8_t value2;
    uint32_t value3;
};
