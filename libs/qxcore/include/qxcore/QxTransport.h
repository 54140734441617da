// The driver records both libraries send for a message-interface request or a driver control
// call, and the busy retry around a driver call.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "qxcore/QxHeap.h"

namespace qxcore {

// One message-interface exchange; the caller owns every buffer.
struct MpiRequest {
    void* pDataWrite;
    void* pMessageFrame;
    void* pReplyFrame;
    void* pDataRead;
    void* pSenseData;
    uint32_t ctrlId;
    uint16_t direction;  // 0 data in, 1 data out; the transport does not read it
    uint8_t reserved1[6];
    uint32_t timeout;  // seconds; raised to kMinTimeout
    uint32_t reserved2;
    uint32_t dataWriteSize;
    uint32_t messageFrameSize;  // a multiple of 4
    uint32_t replyFrameSize;
    uint32_t dataReadSize;
    uint32_t senseDataSize;
};

// A library's road to the driver for one request.
typedef uint32_t (*MpiSender)(MpiRequest* request);

const uint32_t kMinTimeout = 180;
const uint32_t kMpiRecordHeader = 52;  // the frame (control device) or its address follows
const uint32_t kMgmtMpiRecordSize = 56;
const uint32_t kControlHeader = 12;
const uint32_t kBusyRetryMs = 2000;
const uint32_t kBusyCounterLimit = 360;  // the counter grows by 2 per attempt: 181 attempts

// A cleared exchange of one request frame and its reply buffer, both the caller's.
inline MpiRequest MpiExchange(uint32_t ctrlId, void* frame, uint32_t frameSize, void* reply, uint32_t replySize) {
    MpiRequest io = {};
    io.ctrlId = ctrlId;
    io.pMessageFrame = frame;
    io.messageFrameSize = frameSize;
    io.pReplyFrame = reply;
    io.replyFrameSize = replySize;
    return io;
}

// Bytes 0 to 51 of an MPI command record: IOC number, port 0, data size 0, the time-out (at least
// kMinTimeout), the buffer addresses and sizes, and the frame length in 32-bit words.
void FillMpiHeader(uint8_t* record, uint32_t iocNumber, const MpiRequest* request);
// The control device's record: 55 + frame bytes zeroed, the header, the frame copied in at
// byte 52; null when out of memory.
HeapBytes NewControlMpiRecord(uint32_t iocNumber, const MpiRequest* request);
// The management road's 56-byte record: the header, then the frame's address.
void FillMgmtMpiRecord(uint8_t* record56, uint32_t iocNumber, const MpiRequest* request);
// The 12-byte header of a driver control record: IOC number, port 0, payload size + 12.
void FillControlHeader(uint8_t* record, uint32_t iocNumber, uint32_t payloadSize);

// Whether the errno of a refused driver request is one of an adapter the driver has (an I/O error,
// busy, a time-out), rather than the answer to a port or number without one.
inline bool DriverFailedItsAdapter(int error) {
    return error == EIO || error == EAGAIN || error == EBUSY || error == ETIMEDOUT;
}

// A driver call asked once more when it fails: attempt() gives 0 on success, failed(rc) is told of
// each failure; the last result.
template <class Attempt, class Failed>
int AskOnceMore(Attempt attempt, Failed failed) {
    int rc = 0;
    for (int n = 0; n < 2; ++n) {
        rc = attempt();
        if (rc == 0) break;
        failed(rc);
    }
    return rc;
}

// What one driver call did: sent false when its record could not be made.
struct DriverCall {
    bool sent;
    int rc;
    int error;
};
enum DriverOutcome { kDriverDone, kDriverNotSent, kDriverRefused, kDriverBusy };
struct DriverResult {
    DriverOutcome outcome;
    int rc;     // the last call's result
    int error;  // and its errno
};

// A driver request the driver stayed busy for through the busy retries, counted for the calling
// thread, whatever status the library then answers: the program reads the count around its
// packets.
void NoteDriverStayedBusy();
uint32_t DriverStayedBusyCount();

// The changes of the program's command, for the calling thread. Before each of its packets the
// program says whether it watches a command, whether a read stayed busy before the command's
// first change (nothing that changes an adapter goes out then) and whether a change went out
// already. A request the driver stays busy for before the first change bars the changes after it.
void GateChanges(bool watching, bool barred, bool changed);
// Whether a change may go out now; a barred one counts as a request the driver stayed busy for.
bool ChangeMayGo();
void NoteChangeSent();
uint32_t ChangesSentCount();
// Whether an MPI request changes the adapter: a page write, a firmware download, a RAID action
// that acts, a toolbox clean, two-wire write or security operation, an enclosure processor write,
// an IO unit control, a SCSI request with data out.
bool IsChangeRequest(const MpiRequest* request);

// Calls attempt() until it succeeds, fails with an errno other than EAGAIN, or the busy counter
// would pass kBusyCounterLimit; sleep(kBusyRetryMs) between busy attempts.
template <class Attempt, class Sleep>
DriverResult RetryWhileBusy(Attempt attempt, Sleep sleep) {
    for (uint32_t counter = 0;; counter += 2) {
        DriverCall call = attempt();
        if (!call.sent) return DriverResult{kDriverNotSent, call.rc, call.error};
        if (call.rc == 0) return DriverResult{kDriverDone, 0, 0};
        if (call.error != EAGAIN) return DriverResult{kDriverRefused, call.rc, call.error};
        if (counter + 2 > kBusyCounterLimit) {
            NoteDriverStayedBusy();
            return DriverResult{kDriverBusy, call.rc, call.error};
        }
        sleep(kBusyRetryMs);
    }
}

// A request that changes the adapter: not sent while changes are barred (answered as busy), and
// counted once the driver took it.
template <class Send>
DriverResult GatedRequest(const MpiRequest* request, Send send) {
    const bool change = IsChangeRequest(request);
    if (change && !ChangeMayGo()) return DriverResult{kDriverBusy, -1, EAGAIN};
    DriverResult result = send();
    if (change && result.outcome == kDriverDone) NoteChangeSent();
    return result;
}

// One MPI request on the control device: a fresh record per attempt, ioctl(record) the platform
// call, retried while the driver is busy.

template <class Ioctl, class Sleep>
DriverResult SendControlMpi(uint32_t iocNumber, const MpiRequest* request, Ioctl ioctl, Sleep sleep) {
    return GatedRequest(request, [&]() {
        return RetryWhileBusy(
            [&]() {
                HeapBytes record = NewControlMpiRecord(iocNumber, request);
                if (!record) return DriverCall{false, 0, 0};
                int rc = ioctl(record.get());
                return DriverCall{true, rc, errno};
            },
            sleep);
    });
}

// One MPI request on the management road: one 56-byte record for every attempt, invoke(record)
// the platform call, retried while the driver is busy.
template <class Invoke, class Sleep>
DriverResult SendMgmtMpi(uint32_t iocNumber, const MpiRequest* request, Invoke invoke, Sleep sleep) {
    uint8_t record[kMgmtMpiRecordSize] = {0};
    FillMgmtMpiRecord(record, iocNumber, request);
    return GatedRequest(request, [&]() {
        return RetryWhileBusy(
            [&]() {
                int rc = invoke(record);
                return DriverCall{true, rc, errno};
            },
            sleep);
    });
}

// One driver control call (either road) over a record of the 12-byte header and a copy of the
// payload; invoke(record) is the platform call. The payload is copied back after success only.
template <class Invoke>
DriverCall ControlCall(uint32_t iocNumber, void* payload, uint32_t size, Invoke invoke) {
    std::unique_ptr<uint8_t, void (*)(void*)> record(static_cast<uint8_t*>(std::calloc(1, size + kControlHeader)),
                                                     std::free);
    if (!record) return DriverCall{false, 0, 0};
    FillControlHeader(record.get(), iocNumber, size);
    std::memcpy(record.get() + kControlHeader, payload, size);
    int rc = invoke(record.get());
    int error = errno;
    if (rc == 0) std::memcpy(payload, record.get() + kControlHeader, size);
    return DriverCall{true, rc, error};
}

}  // namespace qxcore
