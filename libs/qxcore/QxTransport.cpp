// Driver records of a message-interface request and of a driver control call.
#include "qxcore/QxTransport.h"

#include <cstdlib>
#include <cstring>

#include "qxcore/QxBytes.h"

namespace qxcore {

namespace {

uint32_t addressOf(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

thread_local uint32_t stayedBusy = 0;

}  // namespace

void NoteDriverStayedBusy() { ++stayedBusy; }

uint32_t DriverStayedBusyCount() { return stayedBusy; }

void FillMpiHeader(uint8_t* record, uint32_t iocNumber, const MpiRequest* r) {
    wr32(record, 0, iocNumber);
    wr32(record, 4, 0);
    wr32(record, 8, 0);
    wr32(record, 12, r->timeout < kMinTimeout ? kMinTimeout : r->timeout);
    wr32(record, 16, addressOf(r->pReplyFrame));
    wr32(record, 20, addressOf(r->pDataRead));
    wr32(record, 24, addressOf(r->pDataWrite));
    wr32(record, 28, addressOf(r->pSenseData));
    wr32(record, 32, r->replyFrameSize);
    wr32(record, 36, r->dataReadSize);
    wr32(record, 40, r->dataWriteSize);
    wr32(record, 44, r->senseDataSize);
    wr32(record, 48, r->messageFrameSize / 4);
}

HeapBytes NewControlMpiRecord(uint32_t iocNumber, const MpiRequest* r) {
    HeapBytes record(static_cast<uint8_t*>(std::calloc(1, 55 + r->messageFrameSize)));
    if (!record) return record;
    FillMpiHeader(record.get(), iocNumber, r);
    std::memcpy(record.get() + kMpiRecordHeader, r->pMessageFrame, r->messageFrameSize);
    return record;
}

void FillMgmtMpiRecord(uint8_t* record, uint32_t iocNumber, const MpiRequest* r) {
    FillMpiHeader(record, iocNumber, r);
    wr32(record, kMpiRecordHeader, addressOf(r->pMessageFrame));
}

void FillControlHeader(uint8_t* record, uint32_t iocNumber, uint32_t payloadSize) {
    wr32(record, 0, iocNumber);
    wr32(record, 4, 0);
    wr32(record, 8, payloadSize + kControlHeader);
}

}  // namespace qxcore
