// SCSI, SATA, SMP and NVMe pass-through: the requests built from the header blocks, the sense
// decoding and busy retries of SCSI commands, the reply limits of the other three.
#include "libs/quarrix_it/ItPassthru.h"

#include <cstring>
#include <memory>

#include "libs/quarrix_it/ItDeviceCache.h"
#include "libs/quarrix_it/ItLog.h"
#include "libs/quarrix_it/ItOs.h"
#include "libs/quarrix_it/ItState.h"
#include "libs/quarrix_it/ItTransport.h"

namespace qxit {

namespace {

const uint8_t kFnScsiIo = 0x00;
const uint8_t kFnSmp = 0x1A;
const uint8_t kFnSata = 0x1C;
const uint8_t kFnNvme = 0x33;
const uint32_t kScsiRequest = 96;
const uint32_t kSataRequest = 48;
const uint32_t kSmpRequestHead = 32;
const uint32_t kNvmeRequestHead = 32;
const uint32_t kScsiReply = 256;
const uint32_t kSataReply = 48;
const uint32_t kNvmeReply = 24;
const uint32_t kSenseSize = 256;
const uint32_t kSenseCopied = 32;
const uint16_t kIocDeviceGone = 0x43;
const uint8_t kCheckCondition = 2;

typedef std::unique_ptr<uint8_t[]> Bytes;
Bytes zeroed(uint32_t n) { return Bytes(new uint8_t[n ? n : 1]()); }

uint16_t maskedStatus(const uint8_t* reply) { return rd16(reply, 14) & 0x7FFF; }

// Key, ASC and ASCQ of a sense buffer; false when its response code is no known format.
bool decodeSense(const uint8_t* sense, uint8_t* key, uint8_t* asc, uint8_t* ascq) {
    uint8_t code = sense[0] & 0x7F;
    if (code == 0x70 || code == 0x71) {
        *key = sense[2] & 0x0F;
        *asc = sense[12];
        *ascq = sense[13];
        return true;
    }
    if (code == 0x72 || code == 0x73) {
        *key = sense[1] & 0x0F;
        *asc = sense[2];
        *ascq = sense[3];
        return true;
    }
    *key = 5;
    *asc = 0x20;
    *ascq = 0;
    return false;
}

bool senseIsBusy(uint8_t key, uint8_t asc, uint8_t ascq) {
    if (asc == 0x29) return true;
    if (key == 2 && asc == 0 && ascq == 0) return true;
    if (key == 2 && asc == 4) {
        static const uint8_t notReady[] = {0, 1, 2, 7, 9, 0x11, 0x1A, 0xF2};
        for (uint8_t q : notReady)
            if (q == ascq) return true;
    }
    return key == 6 && asc == 0x2A && ascq == 0x10;
}

// The device handle of a target, or 0xFFFF when the cache has no such device.
uint16_t mapBusTargetToDevHandle(uint32_t ctrlId, uint16_t targetId) {
    QX_IT_CTRL_S* slot = GetCtrl(ctrlId);
    QX_IT_PD_INFO_S* e = slot != nullptr ? FindPdByTarget(slot, targetId) : nullptr;
    return e != nullptr ? e->devHandle : 0xFFFF;
}

// A request over the frame with its reply and sense buffers; the data are set by the caller.
QX_MPI_IOCTL_S mpiRequest(uint32_t ctrlId, void* frame, uint32_t frameSize, uint8_t* reply, uint32_t replySize,
                          uint8_t* sense, uint32_t senseSize, uint32_t timeout) {
    QX_MPI_IOCTL_S r = MpiExchange(ctrlId, frame, frameSize, reply, replySize);
    r.pSenseData = sense;
    r.senseDataSize = senseSize;
    r.timeout = timeout;
    return r;
}

// Reads land in buffer; any other direction sends it.
void setTransfer(QX_MPI_IOCTL_S* r, bool read, uint8_t* buffer, uint32_t length) {
    if (read) {
        r->pDataRead = buffer;
        r->dataReadSize = length;
    } else {
        r->pDataWrite = buffer;
        r->dataWriteSize = length;
    }
}

// The packet checks every handler makes before its worker; 0 to go on.
uint32_t checkPacket(QxLibCmdParam* packet, uint32_t minimum, const char* self) {
    if (packet->dataSize < minimum) {
        QXLog(kLogError, "%s: Error: Invalid dataSize 0x%x", self, packet->dataSize);
        return QX_ERR_INCORRECT_DATA_SIZE;
    }
    if (packet->pData == 0) {
        QXLog(kLogError, "%s: Error: pData is NULL", self);
        return QX_ERR_INCORRECT_DATA_POINTER;
    }
    if (GetCtrl(packet->ctrlId) == nullptr) {
        QXLog(kLogError, "%s: Error: Invalid ctrlId 0x%x", self, packet->ctrlId);
        return QX_ERR_INVALID_CTRL;
    }
    return QX_SUCCESS;
}

// The target id of a cached device id, or 0xFFFF.
uint16_t targetOf(uint32_t ctrlId, uint16_t deviceId) {
    QX_IT_PD_INFO_S* e = FindPdById(GetCtrl(ctrlId), deviceId);
    return e != nullptr ? e->targetId : 0xFFFF;
}

// A block whose first field is a 16-bit device id: checked, the id replaced by the device's target
// id, then the worker.
uint32_t runOnTarget(QxLibCmdParam* packet, uint32_t header, const char* self,
                     uint32_t (*worker)(uint32_t, uint8_t*, uint32_t)) {
    uint32_t rval = checkPacket(packet, header, self);
    if (rval != QX_SUCCESS) return rval;
    uint8_t* block = static_cast<uint8_t*>(packetData(packet));
    uint16_t target = targetOf(packet->ctrlId, rd16(block, 0));
    if (target == 0xFFFF) return kErrDeviceGone;
    wr16(block, 0, target);
    return worker(packet->ctrlId, block, packet->dataSize);
}

// One SCSI IO exchange; fills the header's status, sense and read data. *busy when the sense
// asks for another attempt.
uint32_t scsiAttempt(QX_MPI_IOCTL_S* r, uint8_t* block, uint8_t direction, bool* busy, uint32_t retry) {
    *busy = false;
    uint8_t* reply = static_cast<uint8_t*>(r->pReplyFrame);
    uint8_t* sense = static_cast<uint8_t*>(r->pSenseData);
    std::memset(reply, 0, kScsiReply);
    std::memset(sense, 0, kSenseSize);
    uint32_t rval = SendMpiIoctl(r);
    if (rval != QX_SUCCESS) return rval;
    uint16_t ioc = maskedStatus(reply);
    block[10] = reply[12];
    uint8_t state = reply[13];
    QXLOG_AS("FireScsiCmd", kLogInfo, "pScsiIoRply->SCSIStatus = 0x%x maskedIOCStatus 0x%x", reply[12], ioc);
    QXLOG_AS("FireScsiCmd", kLogInfo, "pScsiIoRply->SCSIState = %d", state);
    if (direction == QX_DIR_FROM_DEVICE) std::memcpy(block + kScsiHeader, r->pDataRead, r->dataReadSize);
    if (reply[12] == kCheckCondition && (state & 1)) {
        std::memcpy(block + 28, sense, kSenseCopied);
        QXHexDump(kLogData, "SCSI CMD: psp->pRequestSenseData", sense, kSenseCopied);
        uint8_t key, asc, ascq;
        if (!decodeSense(sense, &key, &asc, &ascq))
            QXLOG_AS("FireScsiCmd", kLogError,
                     "Sense data does not have valid response format, SenseData[0]:x%x set to 0x05/0x20/0x00",
                     sense[0]);
        QXLOG_AS("FireScsiCmd", kLogInfo, "SenseFormat:0x%x SenseKey:0x%x ASC:0x%x ASCQ:0x%x", sense[0] & 0x7F, key,
                 asc, ascq);
        if (senseIsBusy(key, asc, ascq)) {
            QXLOG_AS("FireScsiCmd", kLogInfo, "Retry:0x%x set busy_state", retry);
            QXMsSleep(1000);
            *busy = true;
            rval = kErrScsiBusy;
        }
    }
    if (ioc == kIocDeviceGone) {
        QXLOG_AS("FireScsiCmd", kLogError, "device is not present, it might be removed");
        *busy = false;
        return kErrDeviceGone;
    }
    uint32_t transferred = rd32(reply, 20);
    if (ioc == kIocUnderrun && transferred != 0) {
        uint32_t asked = rd32(block, 60);
        wr32(block, 60, transferred < asked ? transferred : asked);
        QXLOG_AS("FireScsiCmd", kLogInfo, "FireScsiCmd : psp->dataSize 0x%x pScsiIoRply->TransferCount 0x%x ", asked,
                 transferred);
    } else if (ioc != 0) {
        rval = QX_IOC_STATUS_BASE + ioc;
    }
    return rval;
}

}  // namespace

uint32_t FireScsiCmd(uint32_t ctrlId, uint8_t* block, uint32_t room) {
    uint8_t direction = block[4];
    uint8_t cdbLength = block[11];
    uint32_t length = rd32(block, 60);
    if (direction == QX_DIR_BOTH) {
        QXLOG(kLogError, "Invalid direction. Must be either read or write. dir %d", direction);
        return kErrInvalidDirection;
    }
    if (cdbLength > kMaxCdb || room < kScsiHeader || length > room - kScsiHeader) {
        QXLOG(kLogError, "cdb length 0x%x or data length 0x%x does not fit 0x%x", cdbLength, length, room);
        return QX_ERR_INCORRECT_DATA_SIZE;
    }
    uint8_t frame[kScsiRequest];
    std::memset(frame, 0, sizeof(frame));
    wr16(frame, 0, rd16(block, 0));
    frame[3] = kFnScsiIo;
    frame[20] = 24;
    wr32(frame, 28, length);
    wr16(frame, 36, cdbLength);
    frame[53] = block[3];
    if (direction == QX_DIR_FROM_DEVICE && block[2] <= 1)
        wr32(frame, 60, 0x02000000);
    else if (direction == QX_DIR_TO_DEVICE)
        wr32(frame, 60, 0x01000000);
    std::memcpy(frame + 64, block + 12, cdbLength);
    Bytes reply = zeroed(kScsiReply), sense = zeroed(kSenseSize), data;
    QX_MPI_IOCTL_S r =
        mpiRequest(ctrlId, frame, sizeof(frame), reply.get(), kScsiReply, sense.get(), kSenseSize, rd16(block, 8));
    if (direction == QX_DIR_FROM_DEVICE || direction == QX_DIR_TO_DEVICE) {
        data = zeroed(length);
        if (direction == QX_DIR_TO_DEVICE) std::memcpy(data.get(), block + kScsiHeader, length);
        setTransfer(&r, direction == QX_DIR_FROM_DEVICE, data.get(), length);
    }
    QXLOG(kLogInfo, "Before SendMpiIoctl psp %d", length);
    uint32_t limit = gQXDebugIT.scsiCommandRetryCount;
    uint32_t rval = QX_SUCCESS;
    for (uint32_t retry = 0;; ++retry) {
        bool busy = false;
        rval = scsiAttempt(&r, block, direction, &busy, retry);
        QXLOG(kLogInfo, "busy_state = %d, retry=%d, rval=%d", busy ? 1 : 0, retry, rval);
        if (!busy || retry >= limit || rval == QX_SUCCESS) break;
    }
    return rval;
}

uint32_t FireSATACmd(uint32_t ctrlId, uint8_t* block, uint32_t room) {
    uint8_t direction = block[1];
    uint32_t responseLength = rd32(block, 32);
    uint32_t length = rd32(block, 36);
    if (direction == QX_DIR_BOTH) {
        QXLOG(kLogError, "Invalid direction. Must be either read or write. dir 0x%x", direction);
        return kErrInvalidDirection;
    }
    if (responseLength > kMaxStpResponse || room < kStpHeader + responseLength ||
        length > room - kStpHeader - responseLength) {
        QXLOG(kLogError, "response length 0x%x or data length 0x%x does not fit 0x%x", responseLength, length, room);
        return QX_ERR_INCORRECT_DATA_SIZE;
    }
    uint16_t handle = mapBusTargetToDevHandle(ctrlId, block[0]);
    if (handle == 0xFFFF) return kErrDeviceGone;
    uint8_t frame[kSataRequest];
    std::memset(frame, 0, sizeof(frame));
    wr16(frame, 0, handle);
    frame[3] = kFnSata;
    wr16(frame, 4, rd16(block, 4));
    wr32(frame, 24, length);
    std::memcpy(frame + 28, block + 8, 20);
    uint8_t* data = block + kStpHeader + responseLength;
    Bytes reply = zeroed(kSataReply), sense = zeroed(kSenseSize), buffer = zeroed(length);
    QX_MPI_IOCTL_S r =
        mpiRequest(ctrlId, frame, sizeof(frame), reply.get(), kSataReply, sense.get(), kSenseSize, rd16(block, 2));
    if (direction != QX_DIR_FROM_DEVICE) std::memcpy(buffer.get(), data, length);
    setTransfer(&r, direction == QX_DIR_FROM_DEVICE, buffer.get(), length);
    uint32_t rval = SendMpiIoctl(&r);
    if (rval != QX_SUCCESS) return rval;
    block[28] = reply[13];
    uint16_t ioc = maskedStatus(reply.get());
    if (ioc != 0) {
        QXLOG(kLogError, "STP Passthru failed!! maskedIOCStatus 0x%x", ioc);
        return QX_IOC_STATUS_BASE + ioc;
    }
    std::memcpy(block + kStpHeader, reply.get() + 20, responseLength);
    if (direction == QX_DIR_FROM_DEVICE) std::memcpy(data, buffer.get(), length);
    return QX_SUCCESS;
}

uint32_t FireSMPCmd(uint32_t ctrlId, uint8_t* block, uint32_t room, bool portSelection) {
    uint32_t responseLength = rd32(block, 16);
    uint32_t requestLength = rd32(block, 20);
    if (room < kSmpHeader || responseLength > room - kSmpHeader || requestLength > room - kSmpHeader - responseLength ||
        requestLength > 0xFFFF) {
        QXLOG(kLogError, "response length 0x%x or request length 0x%x does not fit 0x%x", responseLength, requestLength,
              room);
        return QX_ERR_INCORRECT_DATA_SIZE;
    }
    QX_IT_CTRL_S* slot = GetCtrl(ctrlId);
    if (slot == nullptr) return QX_ERR_INVALID_CTRL;
    // Frames go in whole dwords.
    uint32_t frameSize = (kSmpRequestHead + requestLength + 3) & ~3u;
    Bytes frame = zeroed(frameSize);
    frame[0] = 0x80;
    frame[1] = portSelection ? block[12] : 0xFF;
    frame[3] = kFnSmp;
    wr16(frame.get(), 4, static_cast<uint16_t>(requestLength));
    std::memcpy(frame.get() + 16, block, 8);
    std::memcpy(frame.get() + kSmpRequestHead, block + kSmpHeader + responseLength, requestLength);
    uint32_t replySize = responseLength == 0 ? 28 : responseLength + 24;
    QXLOG(kLogInfo, "psmp->responseLen = 0x%x, mpiIoctl.replyFrameSize = 0x%x", responseLength, replySize);
    Bytes reply = zeroed(replySize), sense = zeroed(kSenseSize);
    QXHexDump(kLogData, "MSG_SMP_PASSTHROUGH_REQUEST", frame.get(), kSmpRequestHead + requestLength);
    QX_MPI_IOCTL_S r = mpiRequest(ctrlId, frame.get(), frameSize, reply.get(), replySize, sense.get(), kSenseSize,
                                  rd16(block, portSelection ? 8 : 10));
    uint32_t rval = SendMpiIoctl(&r);
    if (rval != QX_SUCCESS) return rval;
    uint8_t* rep = reply.get();
    uint32_t dataLength = rd16(rep, 4);
    uint32_t dumped = dataLength + 28 < replySize ? dataLength + 28 : replySize;
    QXHexDump(kLogData, "MPI2_SMP_PASSTHROUGH_REPLY", rep, dumped);
    block[portSelection ? 11 : 9] = rep[13];
    uint16_t s = maskedStatus(rep);
    if (s != 0 && s != 4 && s != 7 && s != 0x91) {
        QXLOG(kLogError, "SMP Passthru failed!! maskedIOCStatus 0x%x", s);
        return QX_IOC_STATUS_BASE + s;
    }
    if (s == 4 || s == 7) {
        uint32_t factsReply = 4u * slot->m_iocFactsReply[54];
        if (replySize <= factsReply) return QX_IOC_STATUS_BASE + s;
        QXLOG(kLogError, "requested reply frame size (0x%x) is greater than iocfacts reply frame size (0x%x)",
              replySize, factsReply);
    }
    if (rep[13] != 0) {
        QXLOG(kLogError, "Non zero SASStatus. SASStatus from reply frame = 0x%X", rep[13]);
        return QX_SUCCESS;
    }
    if (dataLength == 0) {
        QXLOG(kLogInfo, "IOCStatus is SUCCESS but response data length from reply frame is zero");
        return QX_SUCCESS;
    }
    if (dataLength > responseLength)
        QXLOG(kLogError,
              "response data len is greater than response len expected, response data len from FW = 0x%x, response "
              "data len expected = 0x%x",
              dataLength, responseLength);
    uint32_t n = dataLength < responseLength ? dataLength : responseLength;
    // The reply buffer holds at most its own size after the 24-byte head.
    if (n > replySize - 24) n = replySize - 24;
    std::memcpy(block + kSmpHeader, rep + 24, n);
    QXHexDump(kLogData, "Response Data Buffer", block + kSmpHeader, n);
    return s == 0x91 ? kErrSmpOverrun : QX_SUCCESS;
}

uint32_t FireNVMECmd(uint32_t ctrlId, uint8_t* block, uint32_t room) {
    uint16_t cmdLength = rd16(block, 8);
    uint16_t errLength = rd16(block, 140);
    uint32_t length = rd32(block, 224);
    QXLOG(kLogTrace, "Entry: nvmeRequestLen 0x%x nvmeErrReplyLength 0x%x", cmdLength + kNvmeRequestHead, kNvmeReply);
    if (cmdLength > kNvmeMaxCmdLength) {
        QXLOG(kLogInfo, "pnvme->encapsulatedCmdLength 0x%X should be less than equal to QX_NVME_MAX_CMD_LENGTH 0x%x",
              cmdLength, kNvmeMaxCmdLength);
        return QX_ERR_INCORRECT_DATA_SIZE;
    }
    if (errLength > kNvmeMaxErrRspLength) {
        QXLOG(kLogInfo,
              "pnvme->errorResponseAllocationLength 0x%X should be less than equal to QX_NVME_MAX_ERR_RSP_LENGTH 0x%x",
              errLength, kNvmeMaxErrRspLength);
        return QX_ERR_INCORRECT_DATA_SIZE;
    }
    if (room < kNvmeHeader || length > room - kNvmeHeader) {
        QXLOG(kLogError, "data length 0x%x does not fit 0x%x", length, room);
        return QX_ERR_INCORRECT_DATA_SIZE;
    }
    uint16_t handle = mapBusTargetToDevHandle(ctrlId, rd16(block, 0));
    if (handle == 0xFFFF) {
        QXLOG(kLogError, "mapBusTargetToDevHandle failed targetId: 0x%x ", rd16(block, 0));
        return kErrDeviceGone;
    }
    uint8_t direction = block[2];
    if (direction == QX_DIR_BOTH) {
        QXLOG(kLogError, "Invalid direction. Must be either read or write. dir 0x%x", direction);
        return kErrInvalidDirection;
    }
    uint32_t frameSize = (kNvmeRequestHead + cmdLength + 3) & ~3u;
    Bytes frame = zeroed(frameSize);
    wr16(frame.get(), 0, handle);
    frame[3] = kFnNvme;
    wr16(frame.get(), 4, cmdLength);
    wr16(frame.get(), 26, rd16(block, 138));
    wr32(frame.get(), 28, length);
    std::memcpy(frame.get() + kNvmeRequestHead, block + 10, cmdLength);
    QXLOG(kLogInfo, "NVME command sent is of pNvmeReq->EncapsulatedCommandLength 0x%x", cmdLength);
    Bytes reply = zeroed(kNvmeReply), error = zeroed(errLength), data = zeroed(length);
    QX_MPI_IOCTL_S r =
        mpiRequest(ctrlId, frame.get(), frameSize, reply.get(), kNvmeReply, error.get(), errLength, rd16(block, 6));
    if (direction != QX_DIR_FROM_DEVICE) std::memcpy(data.get(), block + kNvmeHeader, length);
    setTransfer(&r, direction == QX_DIR_FROM_DEVICE, data.get(), length);
    QXLOG(kLogInfo, "Sending sendmpiIoctl");
    uint32_t rval = SendMpiIoctl(&r);
    if (rval != QX_SUCCESS) {
        QXLOG(kLogError, "NVME Encapsulated passthru failed");
        return rval;
    }
    uint16_t ioc = maskedStatus(reply.get());
    QXLOG(kLogError, "maskedIOCStatus 0x%x DevHandle 0x%x", ioc, handle);
    QXHexDump(kLogData, "PTR_MPI26_NVME_ENCAPSULATED_ERROR_REPLY Dump", reply.get(), kNvmeReply);
    QXHexDump(kLogData, "NVME_COMPLETION_QUEUE_ENTRY_GENERIC Dump", error.get(), errLength);
    std::memcpy(block + 176, reply.get(), kNvmeReply);
    std::memcpy(block + 142, error.get(), errLength);
    if (ioc != 0) {
        QXLOG(kLogError, "NVME Encapsulated Passthru failed!! maskedIOCStatus %x", ioc);
        rval = QX_IOC_STATUS_BASE + ioc;
    } else if (direction == QX_DIR_FROM_DEVICE) {
        std::memcpy(block + kNvmeHeader, data.get(), length);
    }
    QXLOG(kLogTrace, "exit, rval = 0x%x", rval);
    return rval;
}

uint32_t SendSCSIPassthru(QxLibCmdParam* packet) {
    return runOnTarget(packet, kScsiHeader, "SendSCSIPassthru", FireScsiCmd);
}

uint32_t SendSTPPassthru(QxLibCmdParam* packet) {
    uint32_t rval = checkPacket(packet, kStpHeader, "SendSTPPassthru");
    if (rval != QX_SUCCESS) return rval;
    uint8_t* block = static_cast<uint8_t*>(packetData(packet));
    uint16_t target = targetOf(packet->ctrlId, block[0]);
    // The block carries an 8-bit target id.
    if (target > 0xFF) return kErrDeviceGone;
    block[0] = static_cast<uint8_t>(target);
    return FireSATACmd(packet->ctrlId, block, packet->dataSize);
}

uint32_t SendNVMEEncapPassthru(QxLibCmdParam* packet) {
    return runOnTarget(packet, kNvmeHeader, "SendNVMEEncapPassthru", FireNVMECmd);
}

uint32_t SendSMPPassthru(QxLibCmdParam* packet, bool portSelection) {
    if (packet->dataSize < kSmpHeader) {
        if (portSelection) QXLOG(kLogError, "Error: Invalid dataSize 0x%x", packet->dataSize);
        return QX_ERR_INCORRECT_DATA_SIZE;
    }
    if (packet->pData == 0) {
        if (portSelection) QXLOG(kLogError, "Error: pData is NULL");
        return QX_ERR_INCORRECT_DATA_POINTER;
    }
    return FireSMPCmd(packet->ctrlId, static_cast<uint8_t*>(packetData(packet)), packet->dataSize, portSelection);
}

uint32_t SendSMPPassthruNoPort(QxLibCmdParam* packet) { return SendSMPPassthru(packet, false); }
uint32_t SendSMPPassthruPort(QxLibCmdParam* packet) { return SendSMPPassthru(packet, true); }

}  // namespace qxit
