// SCSI IO request frames (function 0x00, or 0x16 for hidden drives) with sense decoding and
// retries, the SATA pass-through (0x1C), and the INQUIRY and READ CAPACITY commands built on them.
#include "libs/quarrix_ir3/Ir3Scsi.h"

#include <cstring>
#include <vector>

#include "firmware/ScsiAnswer.h"
#include "libs/quarrix_ir3/Ir3Debug.h"
#include "libs/quarrix_ir3/Ir3DeviceCache.h"
#include "libs/quarrix_ir3/Ir3Status.h"
#include "libs/quarrix_ir3/Ir3System.h"
#include "libs/quarrix_ir3/Ir3Transport.h"
#include "qxcore/QxPages.h"

namespace qxir3 {

namespace {

const uint8_t kFunctionScsiIo = 0x00;
const uint8_t kFunctionRaidPassThrough = 0x16;
const uint8_t kFunctionSata = 0x1C;
const uint32_t kSenseSize = 256;
const uint32_t kReplySize = 256;
const uint32_t kSataReply = 48;
const uint32_t kRetryWaitMs = 1000;
const uint16_t kDataUnderrun = 0x45;
const uint8_t kCheckCondition = 2;

uint32_t be32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
}

struct Sense {
    uint8_t key, asc, ascq;
};

// Decodes fixed or descriptor sense; true when the command should be tried again.
bool retryFromSense(const uint8_t* sense, Sense* last) {
    const uint8_t code = sense[0] & 0x7F;
    if (code == 0x70 || code == 0x71) {
        *last = {static_cast<uint8_t>(sense[2] & 0x0F), sense[12], sense[13]};
    } else if (code == 0x72 || code == 0x73) {
        *last = {static_cast<uint8_t>(sense[1] & 0x0F), sense[2], sense[3]};
    } else {
        QXDebugLog(
            "FireScsiCmd: Sense data does not have valid response format, SenseData[0]:x%x set to 0x05/0x20/0x00",
            sense[0]);
        *last = {5, 0x20, 0};
        return false;
    }
    QXDebugLog("FireScsiCmd: SenseFormat:0x%x SenseKey:0x%x ASC:0x%x ASCQ:0x%x", code, last->key, last->asc,
               last->ascq);
    if (last->asc == 0x29) return true;
    if (last->key != 2) return false;
    if (last->asc == 0 && last->ascq == 0) return true;
    static const uint8_t kBecomingReady[] = {0x00, 0x01, 0x02, 0x07, 0x09, 0x11, 0x1A, 0xF2};
    if (last->asc != 0x04) return false;
    for (uint8_t q : kBecomingReady)
        if (q == last->ascq) return true;
    return false;
}

}  // namespace

uint32_t FireScsiCmd(uint32_t ctrlId, uint16_t devHandle, bool hidden, uint8_t* block, uint32_t room) {
    const uint8_t direction = block[4];
    const uint8_t cdbLength = block[11];
    const uint32_t length = rd32(block, 60);
    if (direction == 3) {
        QXDebugLog("FireScsiCmd: Invalid direction. Must be either read or write. dir %d\n", direction);
        return QX_ERR_INVALID_DIRECTION;
    }
    // The CDB and the data stay inside the caller's block.
    if (cdbLength > kMaxCdbLength || room < kScsiBlockHead || length > room - kScsiBlockHead)
        return QX_ERR_INVALID_PARAMETER;
    uint8_t frame[kScsiFrameSize] = {0};
    wr16(frame, 0, devHandle);
    frame[3] = hidden ? kFunctionRaidPassThrough : kFunctionScsiIo;
    frame[20] = 24;
    wr32(frame, 28, direction == 0 ? 0 : length);
    wr16(frame, 36, cdbLength);
    frame[53] = block[3];
    if (direction == 2) wr32(frame, 60, block[2] <= 1 ? 0x02000000 : 0);
    if (direction == 1) wr32(frame, 60, 0x01000000);
    std::memcpy(frame + 64, block + 12, cdbLength);
    std::vector<uint8_t> data(length == 0 ? 1 : length, 0);
    if (direction == 1) std::memcpy(data.data(), block + kScsiBlockHead, length);
    QXDebugLog("FireScsiCmd: Before SendMpiIoctl psp %d\n", length);
    Sense last = {0, 0, 0};
    uint32_t rval = QX_SUCCESS;
    for (uint32_t attempt = 0;; ++attempt) {
        std::vector<uint8_t> reply(kReplySize, 0), sense(kSenseSize, 0);
        QX_MPI_IOCTL_S io;
        std::memset(&io, 0, sizeof(io));
        io.ctrlId = ctrlId;
        io.pMessageFrame = frame;
        io.messageFrameSize = sizeof(frame);
        io.pReplyFrame = reply.data();
        io.replyFrameSize = kReplySize;
        io.pSenseData = sense.data();
        io.senseDataSize = kSenseSize;
        io.timeout = rd16(block, 8);
        if (direction == 2) {
            io.pDataRead = data.data();
            io.dataReadSize = length;
        } else if (direction == 1) {
            io.pDataWrite = data.data();
            io.dataWriteSize = length;
            io.direction = 1;
        }
        bool retry = false;
        rval = SendMpiIoctl(&io);
        if (rval == QX_SUCCESS) {
            block[10] = reply[12];
            const uint16_t masked = rd16(reply.data(), 14) & 0x7FFF;
            QXDebugLog("pScsiIoRply->SCSIStatus = 0x%x maskedIOCStatus 0x%x\n", reply[12], masked);
            if (direction == 2) std::memcpy(block + kScsiBlockHead, data.data(), length);
            if (reply[12] == kCheckCondition && (reply[13] & 1) != 0) {
                std::memcpy(block + 28, sense.data(), 32);
                QXDebugDump("SCSI CMD: psp->pRequestSenseData", block + 28, 32);
                retry = retryFromSense(sense.data(), &last);
                if (retry) {
                    QXDebugLog("FireScsiCmd: Retry:0x%x set busy_state", attempt);
                    QXMsSleep(kRetryWaitMs);
                }
            }
            if (last.key == 6 && last.asc == 0x2A && last.ascq == 0x10) {
                QXDebugLog("FireScsiCmd: SenseFormat:0x%x SenseKey:0x%x ASC:0x%x ASCQ:0x%x, Retry:%d set busy_state\n",
                           sense[0] & 0x7F, last.key, last.asc, last.ascq, attempt);
                QXMsSleep(kRetryWaitMs);
                retry = true;
            }
            if (masked == 0) {
                block[10] = 0;
            } else if (masked == kDataUnderrun && rd32(reply.data(), 20) != 0) {
                // The count the IOC reports, never beyond what was asked.
                wr32(block, 60, rd32(reply.data(), 20) < length ? rd32(reply.data(), 20) : length);
                QXDebugLog("FireScsiCmd : psp->dataSize 0x%x pScsiIoRply->TransferCount 0x%x \n", length,
                           rd32(reply.data(), 20));
            } else {
                rval = QX_IOC_STATUS_BASE | masked;
            }
        }
        if (!(retry && rval != QX_SUCCESS && attempt < gQXSystemIR.scsiCommandRetryCount)) break;
    }
    return rval;
}

namespace {

// One read; *answered when the device answered with a SCSI status or sense of its own.
uint32_t readOnce(uint32_t ctrlId, uint16_t devHandle, bool hidden, const uint8_t* cdb, uint8_t cdbLength,
                  uint8_t* data, uint32_t length, uint16_t timeout, bool* answered) {
    std::vector<uint8_t> block(kScsiBlockHead + length, 0);
    block[4] = 2;
    wr16(block.data(), 8, timeout);
    block[11] = cdbLength;
    std::memcpy(block.data() + 12, cdb, cdbLength);
    wr32(block.data(), 60, length);
    std::memset(data, 0, length);
    uint32_t rval = FireScsiCmd(ctrlId, devHandle, hidden, block.data(), static_cast<uint32_t>(block.size()));
    *answered = block[10] != 0 || block[28] != 0;
    if (rval != QX_SUCCESS) return rval;
    // A command the device answered with sense (CHECK CONDITION) leaves the caller without data.
    if (*answered) return QX_ERR_FAILED;
    // An answer the transfer stopped short of is no answer: the underrun fails the read.
    if (scsiBlockShort(block.data(), length)) {
        QXDebugLog("ScsiRead: opcode 0x%x moved 0x%x of its answer\n", cdb[0], rd32(block.data(), 60));
        return QX_IOC_STATUS_BASE | kDataUnderrun;
    }
    std::memcpy(data, block.data() + kScsiBlockHead, length);
    return QX_SUCCESS;
}

}  // namespace

uint32_t ScsiRead(uint32_t ctrlId, uint16_t devHandle, bool hidden, const uint8_t* cdb, uint8_t cdbLength,
                  uint8_t* data, uint32_t length, uint16_t timeout) {
    if (cdbLength == 0 || cdbLength > kMaxCdbLength) return QX_ERR_INVALID_PARAMETER;
    // The device's own answer (a SCSI status, its sense retried already) is not asked again.
    bool answered = false;
    const uint32_t rval = qxcore::AskOnceMore(
        [&] { return readOnce(ctrlId, devHandle, hidden, cdb, cdbLength, data, length, timeout, &answered); },
        [&](uint32_t r) { return !answered && qxcore::RequestAskedAgain(r); }, [] {});
    qxcore::NoteScsiReadOutcome(cdb, cdbLength, devHandle, rval);
    return rval;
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

uint32_t SendSCSIPassthru(QxLibCmdParam* packet) {
    uint8_t* block = static_cast<uint8_t*>(packetData(packet));
    if (GetCtrl(packet->ctrlId) == nullptr) {
        QXDebugLog("SendSCSIPassthru: pCtrl is NULL, ctrlId %d\n", packet->ctrlId);
        return QX_ERR_INVALID_CTRL;
    }
    QX_IR_PD_INFO_S pd;
    if (!GetPdByDeviceId(packet->ctrlId, rd16(block, 0), &pd)) return QX_ERR_DEVICE_NOT_FOUND;
    const bool hidden = pd.physDiskNum != kNotRaidMember;
    wr16(block, 0, hidden ? pd.physDiskNum : pd.targetId);
    return FireScsiCmd(packet->ctrlId, pd.devHandle, hidden, block, packet->dataSize);
}

uint32_t SendSTPPassthru(QxLibCmdParam* packet) {
    uint8_t* block = static_cast<uint8_t*>(packetData(packet));
    if (GetCtrl(packet->ctrlId) == nullptr) {
        QXDebugLog("SendSTPPassthru: pCtrl is NULL, ctrlId %d\n", packet->ctrlId);
        return QX_ERR_INVALID_CTRL;
    }
    QX_IR_PD_INFO_S pd;
    if (!GetPdByDeviceId(packet->ctrlId, block[0], &pd)) return QX_ERR_DEVICE_NOT_FOUND;
    block[0] = static_cast<uint8_t>(pd.targetId);
    const uint8_t direction = block[1];
    if (direction == 3) {
        QXDebugLog("FireSATACmd: Invalid direction. Must be either read or write. dir %d\n", direction);
        return QX_ERR_INVALID_DIRECTION;
    }
    const uint32_t statusLength = rd32(block, 32);
    const uint32_t length = rd32(block, 36);
    // The status and the data stay inside the caller's block.
    if (statusLength > kMaxStatusLength || packet->dataSize < kStpBlockHead ||
        length > packet->dataSize - kStpBlockHead - statusLength)
        return QX_ERR_INVALID_PARAMETER;
    uint8_t frame[48] = {0};
    wr16(frame, 0, pd.devHandle);
    frame[3] = kFunctionSata;
    wr16(frame, 4, rd16(block, 4));
    wr32(frame, 24, length);
    std::memcpy(frame + 28, block + 8, 20);
    std::vector<uint8_t> data(length == 0 ? 1 : length, 0), reply(kSataReply, 0), sense(kSenseSize, 0);
    uint8_t* area = block + kStpBlockHead + statusLength;
    if (direction != 2) std::memcpy(data.data(), area, length);
    QX_MPI_IOCTL_S io;
    std::memset(&io, 0, sizeof(io));
    io.ctrlId = packet->ctrlId;
    io.pMessageFrame = frame;
    io.messageFrameSize = sizeof(frame);
    io.pReplyFrame = reply.data();
    io.replyFrameSize = kSataReply;
    io.pSenseData = sense.data();
    io.senseDataSize = kSenseSize;
    io.timeout = rd16(block, 2);
    if (direction == 2) {
        io.pDataRead = data.data();
        io.dataReadSize = length;
    } else {
        io.pDataWrite = data.data();
        io.dataWriteSize = length;
        io.direction = 1;
    }
    uint32_t rval = SendMpiIoctl(&io);
    if (rval != QX_SUCCESS) return rval;
    const uint16_t masked = rd16(reply.data(), 14) & 0x7FFF;
    if (masked != 0) {
        QXDebugLog("FireSATACmd: STP Passthru failed!! maskedIOCStatus %x\n", masked);
        rval = QX_IOC_STATUS_BASE | masked;
    } else {
        std::memcpy(block + kStpBlockHead, reply.data() + 20, statusLength);
        if (direction == 2) std::memcpy(area, data.data(), length);
    }
    block[28] = reply[13];
    return rval;
}

}  // namespace qxir3
