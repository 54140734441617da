// Parameter object of an SMP request to an expander.
#pragma once

#include "access/MfiDpParams.h"

class SMPMfiDpParams : public MfiDpParams {
public:
    SMPMfiDpParams(uint8_t frameCommand, uint64_t sasAddress, uint8_t direction, void* requestBuffer,
                   void* responseBuffer, uint32_t requestLength, uint32_t responseLength, uint8_t value1 = 0,
                   uint8_t value2 = 0, uint8_t value3 = 0, uint16_t value4 = 0, uint32_t libWord = 0,
                   uint8_t physicalPort = 0, uint8_t portValid = 0);
    ~SMPMfiDpParams() override;

    uint8_t getKind() const override { return kSmp; }
    void buildFrame() override;

    uint64_t getSasAddress() const { return sasAddress; }
    void* getRequestBuffer() const { return getDataBuffer(); }
    void* getResponseBuffer() const { return responseBuffer; }
    uint32_t getRequestLength() const { return requestLength; }
    // Also the data length.
    uint32_t getResponseLength() const { return dataLength; }
    uint8_t getPhysicalPort() const { return physicalPort; }
    bool isPortValid() const { return (portValid & 1) != 0; }

private:
    uint64_t sasAddress;
    void* responseBuffer;
    uint32_t requestLength;
    uint8_t values[3];
    uint16_t value4;
    uint8_t physicalPort;  // 7 bits
    uint8_t portValid;     // bit 0
};
