// Driver records of a message-interface request and of a driver control call.
#include "qxcore/QxTransport.h"

#include <cstdlib>
#include <cstring>

#include "qxcore/QxBytes.h"

namespace qxcore {

namespace {

uint32_t addressOf(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

thread_local uint32_t stayedBusy = 0;

// The program's command as its last packet found it, and what this packet did.
struct ChangeGate {
    bool watching = false;
    bool barred = false;
    bool changed = false;
    uint32_t sent = 0;
};
thread_local ChangeGate gate;

// Message functions and their operations that change an adapter.
const uint8_t kFnScsiIo = 0x00;
const uint8_t kFnConfig = 0x04;
const uint8_t kFnFwDownload = 0x09;
const uint8_t kFnRaidAction = 0x15;
const uint8_t kFnRaidPassThrough = 0x16;
const uint8_t kFnToolbox = 0x17;
const uint8_t kFnSep = 0x18;
const uint8_t kFnIoUnitControl = 0x1B;
const uint8_t kConfigWriteCurrent = 2, kConfigDefault = 3, kConfigWriteNvram = 4;
const uint8_t kToolClean = 0, kToolTwoWire = 3, kToolSecurity = 9;
const uint8_t kTwoWireWrite = 2;
const uint8_t kSepWriteStatus = 0;
// The RAID actions that only read: a disk's indicator structure, a compatibility check.
const uint8_t kRaidIndicator = 0x01, kRaidCompatibility = 0x23;
const uint32_t kScsiDataOut = 0x01000000;

}  // namespace

void NoteDriverStayedBusy() {
    ++stayedBusy;
    if (gate.watching && !gate.changed) gate.barred = true;
}

uint32_t DriverStayedBusyCount() { return stayedBusy; }

void GateChanges(bool watching, bool barred, bool changed) {
    gate.watching = watching;
    gate.barred = watching && barred;
    gate.changed = watching && changed;
}

bool ChangeMayGo() {
    if (!gate.barred) return true;
    NoteDriverStayedBusy();
    return false;
}

void NoteChangeSent() {
    ++gate.sent;
    if (gate.watching) gate.changed = true;
}

uint32_t ChangesSentCount() { return gate.sent; }

bool IsChangeRequest(const MpiRequest* r) {
    const uint8_t* f = static_cast<const uint8_t*>(r->pMessageFrame);
    if (f == nullptr || r->messageFrameSize < 4) return false;
    const auto byteAt = [&](uint32_t at) { return at < r->messageFrameSize ? f[at] : 0; };
    switch (f[3]) {
        case kFnConfig: {
            const uint8_t action = byteAt(0);
            return action == kConfigWriteCurrent || action == kConfigDefault || action == kConfigWriteNvram;
        }
        case kFnRaidAction:
            return byteAt(0) != kRaidIndicator && byteAt(0) != kRaidCompatibility;
        case kFnFwDownload:
        case kFnIoUnitControl:
            return true;
        case kFnToolbox: {
            const uint8_t tool = byteAt(0);
            return tool == kToolClean || tool == kToolSecurity || (tool == kToolTwoWire && byteAt(21) == kTwoWireWrite);
        }
        case kFnSep:
            return r->messageFrameSize > 4 && byteAt(4) == kSepWriteStatus;
        case kFnScsiIo:
        case kFnRaidPassThrough:
            return r->messageFrameSize >= 64 && (rd32(f, 60) & kScsiDataOut) != 0;
        default:
            return false;
    }
}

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
