// Configuration-page header and read exchanges.
#include "qxcore/QxPages.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "qxcore/QxHeap.h"

namespace qxcore {

namespace {

// The latest outcome of each page request of the calling thread, by page and direction (a SCSI
// read's: its operation code, detail and target id in type, number and address); the oldest gives
// way once the slots are full.
struct Outcome {
    uint8_t type;
    uint16_t number;
    bool write;
    uint32_t address;
    uint32_t status;
    uint32_t mark;
};
const uint32_t kOutcomeSlots = 16;
thread_local Outcome outcomes[kOutcomeSlots] = {};
// The SCSI reads' own slots, so that neither kind gives way to the other.
const uint32_t kScsiOutcomeSlots = 8;
thread_local Outcome scsiOutcomes[kScsiOutcomeSlots] = {};
thread_local uint32_t outcomeMark = 0;

// The slot of an outcome: the one `same` finds, else the oldest.
template <size_t N, typename Same>
Outcome* slotOf(Outcome (&slots)[N], Same same) {
    Outcome* slot = &slots[0];
    for (Outcome& o : slots) {
        if (o.mark != 0 && same(o)) return &o;
        if (o.mark < slot->mark) slot = &o;
    }
    return slot;
}

// The latest outcome since the mark that failed with the status, or null.
template <size_t N>
const Outcome* failedSince(const Outcome (&slots)[N], uint32_t mark, uint32_t status) {
    const Outcome* found = nullptr;
    for (const Outcome& o : slots)
        if (o.mark > mark && o.status == status && status != kPageSuccess && (found == nullptr || o.mark > found->mark))
            found = &o;
    return found;
}

const uint8_t kFunctionConfig = 4;

using Buffer = qxcore::HeapBytes;
using qxcore::ZeroedBytes;

void buildFrame(uint8_t* frame, const uint8_t* request, uint8_t action, bool clearFlags) {
    std::memcpy(frame, request, kConfigFrameSize);
    frame[0] = action;
    frame[3] = kFunctionConfig;
    if (clearFlags) frame[8] = frame[9] = 0;
}

PageResult result(PageStep step, uint32_t rval) { return PageResult{step, rval, 0, 0}; }

// The result, its outcome noted for the request's page.
PageResult noted(const uint8_t* request, bool write, const PageResult& r) {
    NotePageOutcome(request, write, r.rval);
    return r;
}

// The page length the reply's header gives, in bytes.
uint32_t answeredLength(const uint8_t* request, const uint8_t* reply) {
    return IsExtendedPage(request) ? 4u * rd16(reply, 4) : 4u * reply[21];
}

PageResult refused(const uint8_t* reply) {
    uint32_t masked = MaskedIocStatus(reply);
    return PageResult{kPageRefused, kPageIocStatusBase | masked, masked, rd32(reply, 16) & 0xFFFFF};
}

}  // namespace

void PreparePageTemplate(uint8_t* request, uint8_t type, uint8_t extType, uint8_t number, uint32_t address) {
    std::memset(request, 0, kConfigFrameSize);
    request[3] = kFunctionConfig;
    request[6] = extType;
    request[22] = number;
    request[23] = type;
    wr32(request, 24, address);
}

bool PageLengthSlot(const uint8_t* request, uint32_t types, uint32_t* type, uint32_t* number) {
    *type = IsExtendedPage(request) ? request[6] : (request[23] & 0xF);
    *number = request[22];
    return *type < types && *number < 16;
}

void SetRequestPageLength(uint8_t* request, uint32_t length) {
    if (IsExtendedPage(request))
        wr16(request, 4, static_cast<uint16_t>(length / 4));
    else
        request[21] = static_cast<uint8_t>(length / 4);
}

PageResult RequestPageHeader(MpiSender send, uint32_t ctrlId, uint8_t* request, uint32_t* length) {
    Buffer frame(ZeroedBytes(kConfigFrameSize));
    Buffer reply(ZeroedBytes(kPageReplySize));
    if (!frame || !reply) return noted(request, false, result(kPageNoBuffers, kPageNoMemory));
    buildFrame(frame.get(), request, 0, true);
    MpiRequest io = MpiExchange(ctrlId, frame.get(), kConfigFrameSize, reply.get(), kPageReplySize);
    uint32_t rval = send(&io);
    if (rval != kPageSuccess) return noted(request, false, result(kPageNotSent, rval));
    if (MaskedIocStatus(reply.get()) != 0) return noted(request, false, refused(reply.get()));
    std::memcpy(request + 20, reply.get() + 20, 4);
    if ((reply.get()[23] & 0xF) == kPageTypeExtended) {
        uint16_t ext = rd16(reply.get(), 4);
        *length = 4u * ext;
        wr16(request, 4, ext);
    } else {
        *length = 4u * reply.get()[21];
    }
    return noted(request, false, result(kPageDone, kPageSuccess));
}

void NotePageOutcome(const uint8_t* request, bool write, uint32_t status) {
    const uint8_t type = (request[23] & 0xF) == kPageTypeExtended ? request[6] : request[23] & 0xF;
    const uint32_t address = rd32(request, 24);
    Outcome* slot = slotOf(outcomes, [&](const Outcome& o) {
        return o.type == type && o.number == request[22] && o.write == write && o.address == address;
    });
    *slot = Outcome{type, request[22], write, address, status, ++outcomeMark};
}

uint32_t PageOutcomeMark() { return outcomeMark; }

bool PageFailedSince(uint32_t mark, uint32_t status, uint8_t* type, uint8_t* number, uint8_t* write) {
    const Outcome* found = failedSince(outcomes, mark, status);
    if (found == nullptr) return false;
    *type = found->type;
    *number = static_cast<uint8_t>(found->number);
    *write = found->write ? 1 : 0;
    return true;
}

uint16_t ScsiReadDetail(const uint8_t* cdb, uint8_t cdbLength) {
    if (cdbLength < 6) return kScsiReadNoDetail;
    switch (cdb[0]) {
        case 0x12:  // INQUIRY: a page of vital product data
        case 0x1C:  // RECEIVE DIAGNOSTIC RESULTS: a page
            return (cdb[1] & 1) != 0 ? cdb[2] : kScsiReadNoDetail;
        case 0x1A:  // MODE SENSE (6)
        case 0x5A:  // MODE SENSE (10)
        case 0x4D:  // LOG SENSE
            return cdb[2] & 0x3F;
        case 0x9E:  // SERVICE ACTION IN (16)
            return cdb[1] & 0x1F;
        case 0xA1:  // ATA PASS-THROUGH (12)
            return cdbLength >= 12 ? cdb[9] : kScsiReadNoDetail;
        case 0x85:  // ATA PASS-THROUGH (16)
            return cdbLength >= 16 ? cdb[14] : kScsiReadNoDetail;
        default:
            return kScsiReadNoDetail;
    }
}

void NoteScsiReadOutcome(const uint8_t* cdb, uint8_t cdbLength, uint16_t targetId, uint32_t status) {
    if (cdb == nullptr || cdbLength == 0) return;
    const uint16_t detail = ScsiReadDetail(cdb, cdbLength);
    Outcome* slot = slotOf(scsiOutcomes, [&](const Outcome& o) {
        return o.type == cdb[0] && o.number == detail && o.address == targetId;
    });
    *slot = Outcome{cdb[0], detail, false, targetId, status, ++outcomeMark};
}

bool ScsiReadFailedSince(uint32_t mark, uint32_t status, uint8_t* opcode, uint16_t* detail, uint16_t* targetId) {
    const Outcome* found = failedSince(scsiOutcomes, mark, status);
    if (found == nullptr) return false;
    *opcode = found->type;
    *detail = found->number;
    *targetId = static_cast<uint16_t>(found->address);
    return true;
}

PageResult ReadPageData(MpiSender send, uint32_t ctrlId, const uint8_t* request, uint8_t action, bool clearFlags,
                        uint32_t length, uint8_t** data, uint32_t capacity) {
    Buffer frame(ZeroedBytes(kConfigFrameSize));
    Buffer page(ZeroedBytes(length));
    Buffer reply(ZeroedBytes(kPageReplySize));
    if (!frame || !page || !reply) return noted(request, false, result(kPageNoBuffers, kPageNoMemory));
    buildFrame(frame.get(), request, action, clearFlags);
    MpiRequest io = MpiExchange(ctrlId, frame.get(), kConfigFrameSize, reply.get(), kPageReplySize);
    io.pDataRead = page.get();
    io.dataReadSize = length;
    uint32_t rval = send(&io);
    if (rval != kPageSuccess) return noted(request, false, result(kPageNotSent, rval));
    if (MaskedIocStatus(reply.get()) != 0) return noted(request, false, refused(reply.get()));
    const uint32_t answered = answeredLength(request, reply.get());
    if (answered < length) return noted(request, false, result(kPageShort, kPageShortAnswer));
    if (capacity < length) {
        uint8_t* larger = static_cast<uint8_t*>(std::realloc(*data, length));
        if (larger == nullptr) return noted(request, false, result(kPageNoRoom, kPageNoMemory));
        *data = larger;
    }
    std::memcpy(*data, page.get(), length);
    PageResult done = result(kPageDone, kPageSuccess);
    done.answered = answered;
    return noted(request, false, done);
}

PageResult WritePageData(MpiSender send, uint32_t ctrlId, const uint8_t* request, uint8_t action, const uint8_t* data,
                         uint32_t length) {
    Buffer frame(ZeroedBytes(kConfigFrameSize));
    Buffer page(ZeroedBytes(length));
    Buffer reply(ZeroedBytes(kPageReplySize));
    if (!frame || !page || !reply) return noted(request, true, result(kPageNoBuffers, kPageNoMemory));
    buildFrame(frame.get(), request, action, false);
    std::memcpy(page.get(), data, length);
    MpiRequest io = MpiExchange(ctrlId, frame.get(), kConfigFrameSize, reply.get(), kPageReplySize);
    io.pDataWrite = page.get();
    io.dataWriteSize = length;
    io.direction = 1;
    uint32_t rval = send(&io);
    if (rval != kPageSuccess) return noted(request, true, result(kPageNotSent, rval));
    if (MaskedIocStatus(reply.get()) != 0) return noted(request, true, refused(reply.get()));
    return noted(request, true, result(kPageDone, kPageSuccess));
}

}  // namespace qxcore
