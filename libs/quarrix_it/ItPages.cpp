// Configuration pages (header first, then the page, with a cache of page lengths) and the
// other message-interface and driver requests.
#include "libs/quarrix_it/ItPages.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "libs/quarrix_it/ItLog.h"
#include "libs/quarrix_it/ItState.h"
#include "libs/quarrix_it/ItTransport.h"
#include "qxcore/QxHeap.h"
#include "qxcore/QxPageNeeds.h"
#include "qxcore/QxPages.h"

namespace qxit {

namespace {

static_assert(QX_SUCCESS == qxcore::kPageSuccess && QX_IOC_STATUS_BASE == qxcore::kPageIocStatusBase &&
                  QX_ERR_MEMORY_ALLOC_FAILED == qxcore::kPageNoMemory,
              "page requests answer the library's own statuses");

const uint8_t kFunctionIocFacts = 3;
const uint8_t kFunctionIoUnitControl = 0x1B;

using Buffer = qxcore::HeapBytes;
using qxcore::ZeroedBytes;

// The page-length cache entry of a request in its controller's table, or null for a page
// without one or a controller not in the table.
uint16_t* cacheEntry(const QX_CONFIG_PAGE_REQ_S* req) {
    uint32_t type = 0;
    uint32_t number = 0;
    const uint8_t slot = GetCtrlIndex(req->ctrlId);
    if (!qxcore::PageLengthSlot(req->request, kPageLengthTypes, &type, &number) || slot >= kMaxControllers)
        return nullptr;
    return &gQXSystemIT.ctrl[slot].pageLengthCache[type * kPageLengthNumbers + number];
}

uint32_t send(uint32_t ctrlId, uint8_t* frame, uint32_t frameSize, uint8_t* reply, uint32_t replySize, uint8_t* dataIn,
              uint32_t dataInSize, uint8_t* dataOut, uint32_t dataOutSize) {
    QX_MPI_IOCTL_S io = MpiExchange(ctrlId, frame, frameSize, reply, replySize);
    io.pDataRead = dataIn;
    io.dataReadSize = dataInSize;
    io.pDataWrite = dataOut;
    io.dataWriteSize = dataOutSize;
    return SendMpiIoctl(&io);
}

}  // namespace

void PreparePageRequest(QX_CONFIG_PAGE_REQ_S* req, uint32_t ctrlId, uint8_t pageType, uint8_t extPageType,
                        uint8_t pageNumber, uint32_t pageAddress) {
    req->ctrlId = ctrlId;
    qxcore::PreparePageTemplate(req->request, pageType, extPageType, pageNumber, pageAddress);
}

uint32_t GetConfigPageSize(QX_CONFIG_PAGE_REQ_S* req) {
    uint32_t length = 0;
    qxcore::PageResult r = qxcore::RequestPageHeader(SendMpiIoctl, req->ctrlId, req->request, &length);
    if (r.step == qxcore::kPageNoBuffers)
        QXLOG(kLogError, "[mpiIoctl.pReplyFrame] Memory alloc failed replyFrameSize 0x%x", kReplySize);
    if (r.step == qxcore::kPageRefused) QXLOG(kLogError, "Error: maskedIOCStatus = 0x%x", r.masked);
    if (r.step != qxcore::kPageDone) return r.rval;
    req->dataLen = length;
    if (qxcore::IsExtendedPage(req->request)) {
        uint16_t ext = rd16(req->request, 4);
        QXLOG(kLogInfo, "dataLen = 0x%x or %u, extpagelen = 0x%x or %u", req->dataLen, req->dataLen, ext, ext);
    } else {
        QXLOG(kLogInfo, "dataLen = 0x%x or %u pagelen = 0x%x or %u", req->dataLen, req->dataLen, req->request[21],
              req->request[21]);
    }
    return QX_SUCCESS;
}

namespace {
uint32_t readPage(QX_CONFIG_PAGE_REQ_S* req, uint8_t action, uint32_t capacity);
}

void ForgetPageLength(const QX_CONFIG_PAGE_REQ_S* req) {
    if (uint16_t* cached = cacheEntry(req)) *cached = 0;
}

void ForgetPage(uint32_t ctrlId, uint8_t pageType, uint8_t extPageType, uint8_t pageNumber, uint32_t pageAddress) {
    QX_CONFIG_PAGE_REQ_S req;
    std::memset(&req, 0, sizeof(req));
    PreparePageRequest(&req, ctrlId, pageType, extPageType, pageNumber, pageAddress);
    ForgetPageLength(&req);
}

uint32_t GetConfigPage(QX_CONFIG_PAGE_REQ_S* req, uint8_t action) {
    if (gQXSystemIT.modeWord == 1) return QX_SUCCESS;
    uint32_t capacity = req->dataLen;
    uint32_t rval = readPage(req, action, capacity);
    // A failed read leaves the record describing the caller's buffer, so that reusing the record
    // never copies a page's length into a smaller buffer.
    if (rval != QX_SUCCESS) req->dataLen = capacity;
    return rval;
}

namespace {
uint32_t readPage(QX_CONFIG_PAGE_REQ_S* req, uint8_t action, uint32_t capacity) {
    QXLog(kLogTrace, "%s: Entry", "GetConfigPage");
    QXLog(kLogTrace, "%s: picp->dataLen 0x%x ", "GetConfigPage", req->dataLen);
    uint16_t* cached = cacheEntry(req);
    const bool fromCache = cached != nullptr && *cached != 0 && !qxcore::IsLogPage0(req->request);
    if (!fromCache) {
        uint32_t rval = GetConfigPageSize(req);
        if (rval != QX_SUCCESS) return rval;
        if (cached != nullptr && req->dataLen <= 0xFFFF) *cached = static_cast<uint16_t>(req->dataLen);
        QXLog(kLogTrace, "%s: 2. picp->dataLen 0x%x ", "GetConfigPage", req->dataLen);
    } else {
        req->dataLen = *cached;
        qxcore::SetRequestPageLength(req->request, req->dataLen);
        QXLog(kLogTrace, "%s: 3.  picp->dataLen 0x%x ", "GetConfigPage", req->dataLen);
    }
    if (action != kActionHeader && action != kActionReadCurrent && action != kActionDefault &&
        action != kActionReadDefault && action != kActionReadNvram) {
        QXLog(kLogError, "%s: Invalid Action requested (0x%x) ", "GetConfigPage", action);
        return QX_ERR_INVALID_PARAMETER;
    }
    qxcore::PageResult r = qxcore::ReadPageData(SendMpiIoctl, req->ctrlId, req->request, action, true, req->dataLen,
                                                &req->pData, capacity);
    // A length the page's answer does not confirm is not kept: a page answered shorter than it
    // (a new firmware's pages), or longer (the length came from a short header). The next read of
    // the page asks its length again.
    if (cached != nullptr && qxcore::LengthUnconfirmed(r, req->dataLen)) {
        QXLog(kLogInfo, "%s: page answered other than its length 0x%x; the length is not kept", "GetConfigPage",
              req->dataLen);
        *cached = 0;
    }
    switch (r.step) {
        case qxcore::kPageDone:
            break;
        case qxcore::kPageNoBuffers:
            QXLog(kLogError, "%s: [mpiIoctl.pDataRead] Memory alloc failed", "GetConfigPage");
            return r.rval;
        case qxcore::kPageNotSent:
            QXLog(kLogError, "%s: SendMpiIoctl failed with rval = 0x%x and errno = 0x%x", "GetConfigPage", r.rval, 0u);
            return r.rval;
        case qxcore::kPageRefused: {
            QXLog(kLogTrace, "%s: maskedIOCStatus = 0x%x", "GetConfigPage", r.masked);
            uint32_t rval = (r.masked == 0x20 && r.logInfo == 0xF0001) ? 0xF0001 : r.rval;
            QXLog(kLogError,
                  "%s: Failed to get configuration page: pageType 0x%x, pageNumber 0x%x, dataLen 0x%x, rval 0x%x",
                  "GetConfigPage", req->request[23], req->request[22], req->dataLen, rval);
            return rval;
        }
        case qxcore::kPageNoRoom:
            QXLog(kLogTrace, "%s: maskedIOCStatus = 0x%x", "GetConfigPage", 0u);
            req->dataLen = capacity;
            QXLog(kLogError, "%s: [tmp] Memory alloc failed", "GetConfigPage");
            return r.rval;
        case qxcore::kPageShort:
            QXLog(kLogError,
                  "%s: Page shorter than its header: pageType 0x%x, pageNumber 0x%x, dataLen 0x%x, rval 0x%x",
                  "GetConfigPage", req->request[23], req->request[22], req->dataLen, r.rval);
            return r.rval;
    }
    QXLog(kLogTrace, "%s: maskedIOCStatus = 0x%x", "GetConfigPage", 0u);
    QXLog(kLogInfo,
          "%s: Successfully obtained configuration page: pageType 0x%x, pageNumber 0x%x, dataLen 0x%x, rval 0x%x",
          "GetConfigPage", req->request[23], req->request[22], req->dataLen, 0u);
    return QX_SUCCESS;
}
}  // namespace

uint32_t WriteConfigPage(QX_CONFIG_PAGE_REQ_S* req, uint8_t action) {
    QXLOG(kLogTrace, "Enter");
    qxcore::PageResult r =
        qxcore::WritePageData(SendMpiIoctl, req->ctrlId, req->request, action, req->pData, req->dataLen);
    if (r.step == qxcore::kPageNoBuffers) {
        QXLOG(kLogError, "[mpiIoctl.pDataWrite] Memory alloc failed");
        return r.rval;
    }
    uint32_t rval = r.rval;
    if (rval != QX_SUCCESS)
        QXLOG(kLogError, "Failed to write configuration page: pageType 0x%x, pageNumber 0x%x, dataLen 0x%x, rval 0x%x",
              req->request[23], req->request[22], req->dataLen, rval);
    QXLOG(kLogTrace, "Exit: rval 0x%x", rval);
    return rval;
}

namespace {
// One read of a page into a fresh buffer; a page shorter than need fails as short.
uint32_t readPageOnce(QX_CONFIG_PAGE_REQ_S* req, uint8_t pageType, uint8_t pageNumber, uint8_t action,
                      uint32_t initialSize, uint32_t need) {
    req->pData = ZeroedBytes(initialSize);
    if (req->pData == nullptr) return QX_ERR_MEMORY_ALLOC_FAILED;
    req->dataLen = initialSize;
    uint32_t rval = GetConfigPage(req, action);
    if (rval == QX_SUCCESS && req->dataLen < need) {
        QXLOG_AS("ReadPage", kLogError, "Page type 0x%x number 0x%x holds 0x%x bytes, 0x%x are read", pageType,
                 pageNumber, req->dataLen, need);
        std::memset(req->pData, 0, initialSize);
        rval = qxcore::kPageShortAnswer;
        qxcore::NotePageOutcome(req->request, false, rval);
        // The next read of the page asks its length again rather than take the short one.
        ForgetPageLength(req);
    }
    return rval;
}
}  // namespace

uint32_t ReadPage(uint32_t ctrlId, uint8_t pageType, uint8_t extPageType, uint8_t pageNumber, uint32_t pageAddress,
                  uint8_t action, uint8_t** buffer, uint32_t initialSize, uint32_t* length, uint32_t need,
                  bool notThereFails) {
    QX_CONFIG_PAGE_REQ_S req;
    std::memset(&req, 0, sizeof(req));
    PreparePageRequest(&req, ctrlId, pageType, extPageType, pageNumber, pageAddress);
    uint32_t rval = qxcore::AskOnceMore(
        [&] { return readPageOnce(&req, pageType, pageNumber, action, initialSize, need); },
        notThereFails ? qxcore::RequestAskedAgain : qxcore::PageAskedAgain,
        [&] {
            // A length the read did not confirm is dropped already; a refused or failed read is
            // asked once more with the length it had.
            QXLOG_AS("ReadPage", kLogInfo, "Page type 0x%x number 0x%x failed; asking once more", pageType, pageNumber);
            std::free(req.pData);
            PreparePageRequest(&req, ctrlId, pageType, extPageType, pageNumber, pageAddress);
        });
    *buffer = req.pData;
    if (length != nullptr) *length = rval == QX_SUCCESS ? req.dataLen : initialSize;
    return rval;
}

uint32_t GetIOCFacts(uint32_t ctrlId, uint8_t* reply68) {
    QXLOG(kLogTrace, "Entry");
    uint8_t frame[12] = {0};
    frame[3] = kFunctionIocFacts;
    uint8_t reply[kIocFactsSize] = {0};
    uint32_t rval = send(ctrlId, frame, sizeof(frame), reply, sizeof(reply), nullptr, 0, nullptr, 0);
    if (rval == QX_SUCCESS) {
        std::memcpy(reply68, reply, kIocFactsSize);
        QXLOG(kLogInfo, "*  IOC Facts Reply - MPI Adapter 0x%x", ctrlId);
        QXLOG(kLogInfo, "FW Version 0x%x, MaxDevHandle 0x%x", rd32(reply, 32), rd16(reply, 56));
    }
    QXLOG(kLogTrace, "Exit rval = 0x%x", rval);
    return rval;
}

uint32_t GetIOCPage0(uint32_t ctrlId, uint8_t** page) {
    uint32_t length = 0;
    uint32_t rval = ReadPage(ctrlId, 1, 0, 0, 0, kActionReadCurrent, page, 28, &length, qxcore::kItSetUpIocPage0);
    if (rval == QX_SUCCESS) {
        QXLOG(kLogInfo, "*  IOC Page 0 Settings - MPI Adapter 0x%x", ctrlId);
        QXLOG(kLogInfo, "VendorID 0x%x DeviceID 0x%x RevisionID 0x%x", rd16(*page, 12), rd16(*page, 14), (*page)[16]);
    }
    return rval;
}

uint32_t DoIoUnitControlRequestResponse(uint8_t phy, uint32_t ctrlId, uint8_t operation, uint8_t* reply20) {
    uint8_t frame[44] = {0};
    frame[0] = operation;
    frame[3] = kFunctionIoUnitControl;
    if (operation == 6 || operation == 7 || operation == 8) frame[14] = phy;
    uint8_t reply[20] = {0};
    Buffer sense(ZeroedBytes(256));
    if (!sense) return QX_ERR_MEMORY_ALLOC_FAILED;
    QX_MPI_IOCTL_S io = MpiExchange(ctrlId, frame, sizeof(frame), reply, sizeof(reply));
    io.pSenseData = sense.get();
    io.senseDataSize = 256;
    uint32_t rval = SendMpiIoctl(&io);
    if (rval == QX_SUCCESS) std::memcpy(reply20, reply, sizeof(reply));
    return rval;
}

uint32_t GetAdapterInfoCommon(uint32_t ctrlId, uint8_t* record) {
    std::memset(record, 0, 80);
    QXLOG(kLogTrace, "Entry");
    uint32_t rval = DriverPassThru(ctrlId, kReqAdapterInfo, record, 80, nullptr);
    if (rval == QX_SUCCESS) {
        uint32_t type = rd32(record, 0);
        QXLOG(kLogInfo, "%s",
              type == 0   ? "Adapter Type is SCSI."
              : type == 1 ? "Adapter Type is SCSI OVER FC."
              : type == 7 ? "Adapter Type is SAS3."
                          : "Unknown Adapter Type.");
        QXLOG(kLogInfo, "PCI Device HW ID -0x%x", rd32(record, 8));
        QXLOG(kLogInfo, "Driver Version - %.36s", reinterpret_cast<const char*>(record + 36));
        QXLOG(kLogInfo, "[Bus:Device:Function] [0x%x:0x%x:0x%x]", rd32(record, 72) >> 8, record[72] & 0x1F,
              record[72] >> 5);
    }
    QXLOG(kLogTrace, "Exit rval 0x%x", rval);
    return rval;
}

uint32_t GetEventQuery(uint32_t ctrlId, uint8_t* record20) {
    std::memset(record20, 0, 20);
    return DriverPassThru(ctrlId, kReqEventQuery, record20, 20, nullptr);
}

uint32_t EnableEvent(uint32_t ctrlId, uint8_t* record16) {
    return DriverPassThru(ctrlId, kReqEventEnable, record16, 16, nullptr);
}

uint32_t GetEventsPageFunc(uint32_t ctrlId, uint8_t* buffer, uint32_t length) {
    std::memset(buffer, 0, length);
    uint32_t rval = DriverPassThru(ctrlId, kReqEventReport, buffer, length, nullptr);
    QXLOG(kLogTrace, "Exit returned 0x%x events (eventPageSize/sizeof(MPI_EVENTS_QUEUE) = 0x%x/0x%x) with rval 0x%x",
          length / 200, length, 200u, rval);
    return rval;
}

}  // namespace qxit
