// Parameter object of a SCSI command to a drive.
#include "access/DcdbMfiDpParams.h"

#include <cstring>

#include "access/frameAddress.h"
#include "firmware/MfiFrameLayout.h"

DcdbMfiDpParams::DcdbMfiDpParams(uint8_t frameCommand, uint8_t targetId, uint8_t lun, uint8_t cdbLength,
                                 const uint8_t* cdbBytes, uint32_t dataLength, void* dataBuffer, uint8_t direction,
                                 uint8_t senseLength, void* senseBuffer, uint16_t libShort, uint32_t libWord)
    : MfiDpParams(dataBuffer, frameCommand, dataLength, flagsWithDirection(true, direction), libShort, libWord),
      targetId(targetId),
      lun(lun),
      cdbLength(cdbLength > MFI_DCDB_MAX_CDB ? MFI_DCDB_MAX_CDB : cdbLength),
      senseLength(senseLength),
      senseBuffer(senseBuffer) {
    std::memset(cdb, 0, sizeof(cdb));
    if (cdbBytes != nullptr) std::memcpy(cdb, cdbBytes, this->cdbLength);
    buildFrame();
}

DcdbMfiDpParams::~DcdbMfiDpParams() {}

void DcdbMfiDpParams::buildFrame() {
    MfiFrame& f = getFrame();
    f.setU8(MFI_OFF_CMD, getFrameCommand());
    f.setU8(MFI_SCSI_OFF_SENSE_LEN, senseLength);
    f.setU8(MFI_OFF_STATUS, 0xFF);
    f.setU8(MFI_SCSI_OFF_SCSI_STATUS, 0);
    f.setU8(MFI_SCSI_OFF_TARGET, targetId);
    f.setU8(MFI_SCSI_OFF_LUN, lun);
    f.setU8(MFI_SCSI_OFF_CDB_LEN, cdbLength);
    f.setU8(MFI_OFF_SGE_COUNT, 1);
    f.setU32(MFI_OFF_CONTEXT, frameAddress(f.getFrame()));
    f.setU16(MFI_OFF_FLAGS, flags);
    f.setU16(MFI_OFF_TIMEOUT, 30);
    f.setU32(MFI_OFF_XFER_LEN, dataLength);
    f.setU32(MFI_SCSI_OFF_SENSE_BUF, frameAddress(senseBuffer));
    f.setBytes(MFI_SCSI_OFF_CDB, cdb, sizeof(cdb));
    f.setU32(MFI_SCSI_OFF_BUF, frameAddress(getDataBuffer()));
    f.setU32(MFI_SCSI_OFF_LEN, dataLength);
}
