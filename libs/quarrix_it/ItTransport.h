// Driver transport: MPI requests, driver control requests and the hard reset, over the control
// device or the management interface.
#pragma once

#include <cstdint>

namespace qxit {

// One message-interface exchange; the caller owns every buffer.
struct QX_MPI_IOCTL_S {
    void* pDataWrite;
    void* pMessageFrame;
    void* pReplyFrame;
    void* pDataRead;
    void* pSenseData;
    uint32_t ctrlId;
    uint32_t reserved1[2];
    uint32_t timeout;  // seconds; raised to kMinTimeout
    uint32_t reserved2;
    uint32_t dataWriteSize;
    uint32_t messageFrameSize;  // a multiple of 4
    uint32_t replyFrameSize;
    uint32_t dataReadSize;
    uint32_t senseDataSize;
};

const uint32_t kMinTimeout = 180;
const uint32_t kIoctlMpiCommand = 0xC0384C14;
const uint32_t kIoctlHardReset = 0xC00C4C18;
const uint32_t kMpiRecordHeader = 52;
const uint32_t kMgmtMpiRecordSize = 56;
const uint32_t kControlHeader = 12;
const uint32_t kBusyRetryMs = 2000;
const uint32_t kBusyCounterLimit = 360;  // the counter grows by 2 per attempt: 181 attempts

// Driver control requests (the same numbers are the management callbacks).
enum : uint32_t {
    kReqAdapterInfo = 16,
    kReqPciInfo = 17,
    kReqMpi = 18,
    kReqEventQuery = 19,
    kReqEventEnable = 20,
    kReqEventReport = 21,
    kReqHardReset = 22,
    kCbEventNotify = 24,
};

extern uint32_t VMWARE_NATIVE_DRV_SUPPORT;
extern int ghVastaDev;
// Management handle per controller slot; 0 = none.
extern uint32_t mgmtHandle[64];

// A cleared exchange of one request frame and its reply buffer, both the caller's.
inline QX_MPI_IOCTL_S MpiExchange(uint32_t ctrlId, void* frame, uint32_t frameSize, void* reply, uint32_t replySize) {
    QX_MPI_IOCTL_S io = {};
    io.ctrlId = ctrlId;
    io.pMessageFrame = frame;
    io.messageFrameSize = frameSize;
    io.pReplyFrame = reply;
    io.replyFrameSize = replySize;
    return io;
}

uint32_t SendMpiIoctl(QX_MPI_IOCTL_S* request);
uint32_t SendKelmsgIoctl(QX_MPI_IOCTL_S* request);
uint32_t DriverPassThru(uint32_t ctrlId, uint32_t request, void* buffer, uint32_t length, uint32_t* out);
uint32_t ResetControllerFunc(uint32_t ctrlId);
uint16_t DestroyMgmtHandles();
// Frees every buffer of a request and clears the pointers.
void FreeMpiIoctlBuffers(QX_MPI_IOCTL_S* request);

}  // namespace qxit
