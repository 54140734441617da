// Parameter object of a SCSI command to a logical or physical drive.
#pragma once

#include "access/MfiDpParams.h"

class DcdbMfiDpParams : public MfiDpParams {
public:
    // frameCommand 3 for a logical drive, 4 for a physical drive; a CDB above 16 bytes is cut.
    DcdbMfiDpParams(uint8_t frameCommand, uint8_t targetId, uint8_t lun, uint8_t cdbLength, const uint8_t* cdb,
                    uint32_t dataLength, void* dataBuffer, uint8_t direction, uint8_t senseLength, void* senseBuffer,
                    uint16_t libShort = 0, uint32_t libWord = 0);
    ~DcdbMfiDpParams() override;

    uint8_t getKind() const override { return kDcdb; }
    void buildFrame() override;

    uint8_t getTargetId() const { return targetId; }
    uint8_t getLun() const { return lun; }
    uint8_t getCdbLength() const { return cdbLength; }
    const uint8_t* getCdb() const { return cdb; }

private:
    uint8_t targetId;
    uint8_t lun;
    uint8_t cdbLength;
    uint8_t cdb[16];
    uint8_t senseLength;
    void* senseBuffer;
};
