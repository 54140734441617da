// The SMP pass-through request (function 0x1A) routed by SAS address, and its reply.
#include "libs/quarrix_ir3/Ir3Smp.h"

#include <cstring>
#include <vector>

#include "libs/quarrix_ir3/Ir3Debug.h"
#include "libs/quarrix_ir3/Ir3Status.h"
#include "libs/quarrix_ir3/Ir3System.h"
#include "libs/quarrix_ir3/Ir3Transport.h"

namespace qxir3 {

namespace {

const uint8_t kFunctionSmp = 0x1A;
const uint32_t kSenseSize = 256;
const uint32_t kReplyHead = 24;

}  // namespace

uint32_t FireSMPCmd(uint32_t ctrlId, uint8_t* block, uint32_t room) {
    const uint32_t responseLength = rd32(block, 16);
    const uint32_t requestLength = rd32(block, 20);
    if (room < kSmpBlockHead || responseLength > room - kSmpBlockHead ||
        requestLength > room - kSmpBlockHead - responseLength || requestLength > kMaxFrameSize - kSmpRequestHead) {
        QXDebugLog("FireSMPCmd: response length %u or request length %u does not fit %u\n", responseLength,
                   requestLength, room);
        return QX_ERR_INCORRECT_DATA_SIZE;
    }
    std::vector<uint8_t> frame(kSmpRequestHead + requestLength, 0);
    frame[0] = 0x80;
    frame[1] = 0xFF;
    frame[3] = kFunctionSmp;
    wr16(frame.data(), 4, static_cast<uint16_t>(requestLength));
    std::memcpy(frame.data() + 16, block, 8);
    std::memcpy(frame.data() + kSmpRequestHead, block + kSmpBlockHead + responseLength, requestLength);
    const uint32_t replySize = responseLength == 0 ? 28 : responseLength + kReplyHead;
    QXDebugLog("FireSMPCmd: psmp->responseLen = %d, mpiIoctl.replyFrameSize = %d\n", responseLength, replySize);
    QXDebugDump("MSG_SMP_PASSTHROUGH_REQUEST", frame.data(), static_cast<uint32_t>(frame.size()));
    std::vector<uint8_t> reply(replySize, 0), sense(kSenseSize, 0);
    QX_MPI_IOCTL_S io;
    std::memset(&io, 0, sizeof(io));
    io.ctrlId = ctrlId;
    io.pMessageFrame = frame.data();
    io.messageFrameSize = static_cast<uint32_t>(frame.size());
    io.pReplyFrame = reply.data();
    io.replyFrameSize = replySize;
    io.pSenseData = sense.data();
    io.senseDataSize = kSenseSize;
    io.timeout = rd16(block, 10);
    uint32_t rval = SendMpiIoctl(&io);
    if (rval != QX_SUCCESS) return rval;
    const uint32_t dataLength = rd16(reply.data(), 4);
    // The dump stays inside the reply buffer whatever length the firmware reports.
    const uint32_t dumped = dataLength + 28 < replySize ? dataLength + 28 : replySize;
    QXDebugDump("MPI2_SMP_PASSTHROUGH_REPLY", reply.data(), dumped);
    block[9] = reply[13];
    const uint16_t masked = rd16(reply.data(), 14) & 0x7FFF;
    if (masked != 0 && masked != 4 && masked != 7 && masked != 0x91) {
        QXDebugLog("FireSMPCmd: SMP Passthru failed!! maskedIOCStatus %x\n", masked);
        return QX_IOC_STATUS_BASE | masked;
    }
    if (masked == 4 || masked == 7) {
        QX_CTRL_S* ctrl = GetCtrl(ctrlId);
        const uint32_t factsReply = ctrl != nullptr ? 4u * ctrl->m_iocFactsReply[54] : 0;
        if (ctrl == nullptr || replySize <= factsReply) return QX_IOC_STATUS_BASE | masked;
        QXDebugLog("FireSMPCmd: requested reply frame size (%d) is greater than iocfacts reply frame size (%d)\n",
                   replySize, factsReply);
    }
    if (reply[13] != 0) {
        QXDebugLog("FireSMPCmd: Non zero SASStatus. SASStatus from reply frame = 0x%X\n", reply[13]);
        return QX_SUCCESS;
    }
    if (dataLength == 0) {
        QXDebugLog("FireSMPCmd: IOCStatus is SUCCESS but response data length from reply frame is zero\n");
        return QX_SUCCESS;
    }
    if (dataLength > responseLength)
        QXDebugLog(
            "FireSMPCmd: response data len is greater than response len expected, response data len from FW = %d, "
            "response data len expected = %d\n",
            dataLength, responseLength);
    uint32_t n = dataLength < responseLength ? dataLength : responseLength;
    if (n > replySize - kReplyHead) n = replySize - kReplyHead;
    std::memcpy(block + kSmpBlockHead, reply.data() + kReplyHead, n);
    QXDebugDump("Response Data Buffer", block + kSmpBlockHead, n);
    return masked == 0x91 ? QX_ERR_SMP_DATA_OVERRUN : QX_SUCCESS;
}

uint32_t SendSMPPassthru(QxLibCmdParam* packet) {
    if (GetCtrl(packet->ctrlId) == nullptr) {
        QXDebugLog("SendSMPPassthru: pCtrl is NULL, ctrlId %d\n", packet->ctrlId);
        return QX_ERR_INVALID_CTRL;
    }
    return FireSMPCmd(packet->ctrlId, static_cast<uint8_t*>(packetData(packet)), packet->dataSize);
}

}  // namespace qxir3
