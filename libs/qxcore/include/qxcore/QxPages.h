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

// Each page request of the calling thread (a header, a read, a write) notes its outcome by the
// request it sent, so that the program can name the read or write a command failed on. A read the
// library finds shorter than the fields it takes is noted again as short.
void NotePageOutcome(const uint8_t* request, bool write, uint32_t status);
// A mark of the outcomes noted so far.
uint32_t PageOutcomeMark();
// The page whose latest request since `mark` ended with `status` (the last such): its type (an
// extended page's extended type), number and whether it was a write (1) or not (0); false when none.
bool PageFailedSince(uint32_t mark, uint32_t status, uint8_t* type, uint8_t* number, uint8_t* write);

// A SCSI read a library sends a device for itself notes its outcome the same way (the same marks),
// by its CDB and the device's target id, once it is asked for the last time.
void NoteScsiReadOutcome(const uint8_t* cdb, uint8_t cdbLength, uint16_t targetId, uint32_t status);
// What a SCSI read asks of the device besides its operation: the page of an INQUIRY of vital
// product data, of RECEIVE DIAGNOSTIC RESULTS, MODE SENSE or LOG SENSE, the service action of READ
// CAPACITY (16), the ATA command of an ATA pass-through; kScsiReadNoDetail for none.
const uint16_t kScsiReadNoDetail = 0xFFFF;
uint16_t ScsiReadDetail(const uint8_t* cdb, uint8_t cdbLength);
// The SCSI read whose latest outcome since `mark` ended with `status` (the last such): its
// operation code, detail and target id; false when none.
bool ScsiReadFailedSince(uint32_t mark, uint32_t status, uint8_t* opcode, uint16_t* detail, uint16_t* targetId);

// Whether a request to a device or a page the adapter named that failed is asked once more: any
// refusal, a short answer, a request the driver failed; not a success, the memory or the caller's
// own errors (an unknown controller, a bad pointer, size or action).
inline bool RequestAskedAgain(uint32_t rval) {
    switch (rval) {
        case kPageSuccess:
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

// The same for a single page read, where "the page is not there" is an answer.
inline bool PageAskedAgain(uint32_t rval) { return rval != kPageNotThere && RequestAskedAgain(rval); }

// A request or page read (its header and contents) that failed is asked once more, and only once:
// `attempt` sends it and answers its status, `again` tells a failure asked once more, and `forget`
// runs before the second attempt (a page's cached length, so that its length is asked again).
template <typename Attempt, typename Again, typename Forget>
uint32_t AskOnceMore(Attempt attempt, Again again, Forget forget) {
    const uint32_t rval = attempt();
    if (!again(rval)) return rval;
    forget();
    return attempt();
}

// A page header asked again (`ask` answers its status, `bytes` the page's bytes it gave): once more
// when it fails, or when it gives fewer bytes than `before`, what a header of the same page gave a
// moment ago (it came back short); the page is not there is an answer.
template <typename Ask, typename Bytes>
uint32_t AskHeaderAgain(uint32_t before, Ask ask, Bytes bytes) {
    return AskOnceMore(
        ask, [&](uint32_t rval) { return PageAskedAgain(rval) || (rval == kPageSuccess && bytes() < before); }, [] {});
}

// What one exchange of a page record (the emulated page command) came to: a header that failed or
// gave no page, whether a write went out, and whether its answer was asked once more already.
struct PageRecordExchange {
    bool headerFailed = false;
    bool written = false;
    bool settled = false;
};

// The exchange of a page record, asked once more when it failed before anything was written, its
// length asked again (`forget`); a header that failed answers QX_ERR_INVALID_CONFIG_PAGE.
template <typename Once, typename Forget>
uint32_t AskRecordOnceMore(PageRecordExchange* x, Once once, Forget forget) {
    const uint32_t rval = AskOnceMore(
        [&] {
            *x = PageRecordExchange();
            return once();
        },
        [&](uint32_t r) { return !x->written && !x->settled && PageAskedAgain(r); }, forget);
    return x->headerFailed ? static_cast<uint32_t>(QX_ERR_INVALID_CONFIG_PAGE) : rval;
}

inline uint32_t MaskedIocStatus(const uint8_t* reply) { return rd16(reply, 14) & 0x7FFF; }

// The length a page's own header gives, from the `held` bytes of it read; `held` when they do not
// reach its length field.
inline uint32_t PageOwnLength(const uint8_t* page, uint32_t held, bool extended) {
    if (extended) return held >= 6 ? 4u * rd16(page, 4) : held;
    return held >= 2 ? 4u * page[1] : held;
}
// Where a page that lists entries keeps them: its count's byte, the end of the first entry's fields
// the caller takes, the step from one entry to the next, and the most entries the caller takes.
struct PageEntries {
    uint32_t countAt;
    uint32_t firstEnd;
    uint32_t stride;
    uint32_t most;
};
// The bytes a page of `held` bytes must hold for every entry its count gives.
inline uint32_t EntriesNeed(const uint8_t* page, uint32_t held, const PageEntries& entries) {
    if (held <= entries.countAt) return entries.countAt + 1;
    const uint32_t count = page[entries.countAt] < entries.most ? page[entries.countAt] : entries.most;
    return count == 0 ? entries.countAt + 1 : entries.firstEnd + entries.stride * (count - 1);
}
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
    uint32_t rval;          // the status to answer
    uint32_t masked;        // the reply's masked IOC status (kPageRefused)
    uint32_t logInfo;       // the reply's log information, low 20 bits (kPageRefused)
    uint32_t answered = 0;  // the page length the read's reply gives (kPageDone)
};

// Whether the read's answer leaves a cached page length of `length` unconfirmed: the page came back
// shorter than it, or gave a longer one.
inline bool LengthUnconfirmed(const PageResult& r, uint32_t length) {
    return r.step == kPageShort || (r.step == kPageDone && r.answered > length);
}

// The header request (action 0). Done: the request holds the header's bytes 20 to 23 (and the
// extended length of an extended page) and *length the page length in bytes.
PageResult RequestPageHeader(MpiSender send, uint32_t ctrlId, uint8_t* request, uint32_t* length);

// Reads `length` bytes of the page with `action` (clearFlags zeroes frame bytes 8 and 9). Done:
// the page is in *data, which was enlarged with realloc when capacity was less than length. A reply
// whose page header gives fewer bytes than `length` is kPageShort, and *data is left as it was; one
// that gives more tells that `length` (a header's, a cached one) was short of the page.
PageResult ReadPageData(MpiSender send, uint32_t ctrlId, const uint8_t* request, uint8_t action, bool clearFlags,
                        uint32_t length, uint8_t** data, uint32_t capacity);

// Writes `length` bytes of data as the page with `action`.
PageResult WritePageData(MpiSender send, uint32_t ctrlId, const uint8_t* request, uint8_t action, const uint8_t* data,
                         uint32_t length);

}  // namespace qxcore
