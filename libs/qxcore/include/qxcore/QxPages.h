// The configuration-page requests both libraries send: the header request that gives a page's
// length, the page-length cache slot of a request, and the exchange that reads a page.
#pragma once

#include <cstdint>

#include "firmware/QxLibStatus.h"
#include "qxcore/QxBytes.h"
#include "qxcore/QxTransport.h"

namespace qxcore {

const uint32_t kConfigFrameSize = 28;
const uint32_t kPageReplySize = 256;
const uint8_t kPageTypeExtended = 15;
const uint8_t kExtPageLog = 0x14;

// Statuses of a page request besides the sender's own; each library's codes are the same.
const uint32_t kPageSuccess = 0x0000;
const uint32_t kPageIocStatusBase = 0x4000;
const uint32_t kPageNoMemory = 0x8015;
// A page answered shorter than it was asked for: the IOC status of a data underrun.
const uint32_t kPageShortAnswer = kPageIocStatusBase | 0x45;

// "The page is not there": the answer of a page the adapter does not hold and of a walk's end.
const uint32_t kPageNotThere = kPageIocStatusBase | 0x22;

// Whether a single page read that failed is asked once more: a refusal other than "the page is
// not there", a short page, a request the driver failed; not a success, the memory or the
// caller's own errors (an unknown controller, a bad pointer, size or action).
inline bool PageAskedAgain(uint32_t rval) {
    switch (rval) {
        case kPageSuccess:
        case kPageNotThere:
        case kPageNoMemory:
        case QX_ERR_INVALID_CTRL:
        case QX_ERR_INCORRECT_DATA_POINTER:
        case QX_ERR_INCORRECT_DATA_SIZE:
        case QX_ERR_INVALID_PARAMETER:
            return false;
        default:
            return true;
    }
}

inline uint32_t MaskedIocStatus(const uint8_t* reply) { return rd16(reply, 14) & 0x7FFF; }
inline bool IsExtendedPage(const uint8_t* request) { return (request[23] & 0xF) == kPageTypeExtended; }
// The IOC log page 0, whose length changes and is never taken from the cache.
inline bool IsLogPage0(const uint8_t* request) {
    return IsExtendedPage(request) && request[6] == kExtPageLog && request[22] == 0;
}

// The request template of a page: function 4, the extended type at byte 6, the number at 22,
// the type at 23 and the page address at 24; the rest zero.
void PreparePageTemplate(uint8_t* request, uint8_t type, uint8_t extType, uint8_t number, uint32_t address);
// The cache slot of a request: its type (the extended type of an extended page) and number;
// false for a type of `types` or above or a number above 15.
bool PageLengthSlot(const uint8_t* request, uint32_t types, uint32_t* type, uint32_t* number);
// Writes a known page length into the request's length field (extended or plain).
void SetRequestPageLength(uint8_t* request, uint32_t length);

// Where a page request stopped.
enum PageStep { kPageDone, kPageNoBuffers, kPageNotSent, kPageRefused, kPageNoRoom, kPageShort };
struct PageResult {
    PageStep step;
    uint32_t rval;     // the status to answer
    uint32_t masked;   // the reply's masked IOC status (kPageRefused)
    uint32_t logInfo;  // the reply's log information, low 20 bits (kPageRefused)
};

// The header request (action 0). Done: the request holds the header's bytes 20 to 23 (and the
// extended length of an extended page) and *length the page length in bytes.
PageResult RequestPageHeader(MpiSender send, uint32_t ctrlId, uint8_t* request, uint32_t* length);

// Reads `length` bytes of the page with `action` (clearFlags zeroes frame bytes 8 and 9). Done:
// the page is in *data, which was enlarged with realloc when capacity was less than length. A reply
// whose page header gives fewer bytes than `length` is kPageShort, and *data is left as it was.
PageResult ReadPageData(MpiSender send, uint32_t ctrlId, const uint8_t* request, uint8_t action, bool clearFlags,
                        uint32_t length, uint8_t** data, uint32_t capacity);

// Writes `length` bytes of data as the page with `action`.
PageResult WritePageData(MpiSender send, uint32_t ctrlId, const uint8_t* request, uint8_t action, const uint8_t* data,
                         uint32_t length);

}  // namespace qxcore
