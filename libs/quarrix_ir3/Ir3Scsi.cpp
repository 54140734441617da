// SCSI IO request frames (function 0x00, or 0x16 for hidden drives) and the INQUIRY and READ
// CAPACITY commands built on them.
#include "libs/quarrix_ir3/Ir3Scsi.h"

#include <cstring>
#include <vector>

#include "libs/quarrix_ir3/Ir3Debug.h"
#include "libs/quarrix_ir3/Ir3Status.h"
#include "libs/quarrix_ir3/Ir3Transport.h"

namespace qxir3 {

namespace {

const uint8_t kFunctionScsiIo = 0x00;
const uint8_t kFunctionRaidPassThrough = 0x16;
const uint32_t kSenseSize = 256;
const uint32_t kReplySize = 256;
const uint32_t kScsiTimeout = 10;
// The largest data transfer this helper asks for.
const uint32_t kMaxScsiData = 4096;

uint32_t be32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
}

}  // namespace

uint32_t ScsiRead(uint32_t ctrlId, uint16_t devHandle, bool hidden, const uint8_t* cdb, uint8_t cdbLength,
                  uint8_t* data, uint32_t length) {
    if (cdbLength == 0 || cdbLength > kMaxCdbLength || length > kMaxScsiData) return QX_ERR_INVALID_PARAMETER;
    std::memset(data, 0, length);
    uint8_t frame[kScsiFrameSize] = {0};
    wr16(frame, 0, devHandle);
    frame[3] = hidden ? kFunctionRaidPassThrough : kFunctionScsiIo;
    frame[20] = 24;
    wr32(frame, 28, length);
    wr16(frame, 36, cdbLength);
    frame[53] = 0;
    wr32(frame, 60, 0x02000000);
    std::memcpy(frame + 64, cdb, cdbLength);
    std::vector<uint8_t> reply(kReplySize, 0), sense(kSenseSize, 0), in(length == 0 ? 1 : length, 0);
    QX_MPI_IOCTL_S io;
    std::memset(&io, 0, sizeof(io));
    io.ctrlId = ctrlId;
    io.pMessageFrame = frame;
    io.messageFrameSize = sizeof(frame);
    io.pReplyFrame = reply.data();
    io.replyFrameSize = kReplySize;
    io.pDataRead = in.data();
    io.dataReadSize = length;
    io.pSenseData = sense.data();
    io.senseDataSize = kSenseSize;
    io.timeout = kScsiTimeout;
    uint32_t rval = SendMpiIoctl(&io);
    if (rval != QX_SUCCESS) return rval;
    uint32_t masked = rd16(reply.data(), 14) & 0x7FFF;
    if (masked != 0) return QX_IOC_STATUS_BASE | masked;
    // A SCSI status other than GOOD fails the command.
    if (reply[12] != 0) return QX_ERR_FAILED;
    std::memcpy(data, in.data(), length);
    return QX_SUCCESS;
}

uint32_t FireSCSIInquiry(uint32_t ctrlId, uint16_t devHandle, bool hidden, uint8_t page, uint8_t length,
                         uint8_t* data) {
    uint8_t cdb[6] = {0x12, 0, 0, 0, length, 0};
    if (page != 0) {
        cdb[1] = 1;
        cdb[2] = page == 0x84 ? 0 : page;
    }
    uint32_t rval = ScsiRead(ctrlId, devHandle, hidden, cdb, sizeof(cdb), data, length);
    if (rval != QX_SUCCESS) QXDebugLog("FireSCSIInquiry failed!! retVal 0x%X\n", rval);
    return rval;
}

uint32_t FireReadCapacity(uint32_t ctrlId, uint16_t devHandle, bool hidden, uint64_t* lastLba, uint32_t* blockLength) {
    QXDebugLog("FireReadCapacity : Entry for targetid %d \n", devHandle);
    *lastLba = 0;
    if (blockLength != nullptr) *blockLength = 0;
    uint8_t cdb10[10] = {0x25};
    uint8_t cap10[8];
    uint32_t rval = ScsiRead(ctrlId, devHandle, hidden, cdb10, sizeof(cdb10), cap10, sizeof(cap10));
    if (rval != QX_SUCCESS) {
        QXDebugLog("FireReadCapacity failed!! retVal 0x%X\n", rval);
        return rval;
    }
    uint32_t lba = be32(cap10);
    if (blockLength != nullptr) *blockLength = be32(cap10 + 4);
    if (lba != 0xFFFFFFFFu) {
        QXDebugLog("FireReadCapacity: pReadCap->lba= 0x%x", lba);
        *lastLba = lba;
        return QX_SUCCESS;
    }
    uint8_t cdb16[16] = {0x9E, 0x10};
    cdb16[13] = 32;
    uint8_t cap16[32];
    rval = ScsiRead(ctrlId, devHandle, hidden, cdb16, sizeof(cdb16), cap16, sizeof(cap16));
    if (rval != QX_SUCCESS) {
        QXDebugLog("FireReadCapacity failed!! retVal 0x%X\n", rval);
        return rval;
    }
    *lastLba = static_cast<uint64_t>(be32(cap16)) << 32 | be32(cap16 + 4);
    if (blockLength != nullptr) *blockLength = be32(cap16 + 8);
    QXDebugLog("FireReadCapacity: lbaHigh = 0x%x, lbaLow = 0x%x", be32(cap16), be32(cap16 + 4));
    return QX_SUCCESS;
}

}  // namespace qxir3
