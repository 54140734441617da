// Configuration-page header and read exchanges.
#include "qxcore/QxPages.h"

#include <cstdlib>
#include <cstring>

#include "qxcore/QxHeap.h"

namespace qxcore {

namespace {

thread_local uint32_t shortPages = 0;
thread_local uint8_t shortType = 0, shortNumber = 0;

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
    if (!frame || !reply) return result(kPageNoBuffers, kPageNoMemory);
    buildFrame(frame.get(), request, 0, true);
    MpiRequest io = MpiExchange(ctrlId, frame.get(), kConfigFrameSize, reply.get(), kPageReplySize);
    uint32_t rval = send(&io);
    if (rval != kPageSuccess) return result(kPageNotSent, rval);
    if (MaskedIocStatus(reply.get()) != 0) return refused(reply.get());
    std::memcpy(request + 20, reply.get() + 20, 4);
    if ((reply.get()[23] & 0xF) == kPageTypeExtended) {
        uint16_t ext = rd16(reply.get(), 4);
        *length = 4u * ext;
        wr16(request, 4, ext);
    } else {
        *length = 4u * reply.get()[21];
    }
    return result(kPageDone, kPageSuccess);
}

void NoteShortPage(const uint8_t* request) {
    ++shortPages;
    shortType = (request[23] & 0xF) == kPageTypeExtended ? request[6] : request[23] & 0xF;
    shortNumber = request[22];
}

uint32_t ShortPageCount(uint8_t* type, uint8_t* number) {
    *type = shortType;
    *number = shortNumber;
    return shortPages;
}

PageResult ReadPageData(MpiSender send, uint32_t ctrlId, const uint8_t* request, uint8_t action, bool clearFlags,
                        uint32_t length, uint8_t** data, uint32_t capacity) {
    Buffer frame(ZeroedBytes(kConfigFrameSize));
    Buffer page(ZeroedBytes(length));
    Buffer reply(ZeroedBytes(kPageReplySize));
    if (!frame || !page || !reply) return result(kPageNoBuffers, kPageNoMemory);
    buildFrame(frame.get(), request, action, clearFlags);
    MpiRequest io = MpiExchange(ctrlId, frame.get(), kConfigFrameSize, reply.get(), kPageReplySize);
    io.pDataRead = page.get();
    io.dataReadSize = length;
    uint32_t rval = send(&io);
    if (rval != kPageSuccess) return result(kPageNotSent, rval);
    if (MaskedIocStatus(reply.get()) != 0) return refused(reply.get());
    const uint32_t answered = answeredLength(request, reply.get());
    if (answered < length) {
        NoteShortPage(request);
        return result(kPageShort, kPageShortAnswer);
    }
    if (capacity < length) {
        uint8_t* larger = static_cast<uint8_t*>(std::realloc(*data, length));
        if (larger == nullptr) return result(kPageNoRoom, kPageNoMemory);
        *data = larger;
    }
    std::memcpy(*data, page.get(), length);
    PageResult done = result(kPageDone, kPageSuccess);
    done.answered = answered;
    return done;
}

PageResult WritePageData(MpiSender send, uint32_t ctrlId, const uint8_t* request, uint8_t action, const uint8_t* data,
                         uint32_t length) {
    Buffer frame(ZeroedBytes(kConfigFrameSize));
    Buffer page(ZeroedBytes(length));
    Buffer reply(ZeroedBytes(kPageReplySize));
    if (!frame || !page || !reply) return result(kPageNoBuffers, kPageNoMemory);
    buildFrame(frame.get(), request, action, false);
    std::memcpy(page.get(), data, length);
    MpiRequest io = MpiExchange(ctrlId, frame.get(), kConfigFrameSize, reply.get(), kPageReplySize);
    io.pDataWrite = page.get();
    io.dataWriteSize = length;
    io.direction = 1;
    uint32_t rval = send(&io);
    if (rval != kPageSuccess) return result(kPageNotSent, rval);
    if (MaskedIocStatus(reply.get()) != 0) return refused(reply.get());
    return result(kPageDone, kPageSuccess);
}

}  // namespace qxcore
