// Configuration pages (header request, page-length cache, realloc of a short buffer), the table of
// expected page lengths, RAID actions and the RAID configuration page reader.
#include "libs/quarrix_ir3/Ir3Pages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "libs/quarrix_ir3/Ir3Debug.h"
#include "libs/quarrix_ir3/Ir3System.h"
#include "libs/quarrix_ir3/Ir3Transport.h"
#include "qxcore/QxHeap.h"
#include "qxcore/QxPages.h"

namespace qxir3 {

namespace {

static_assert(QX_SUCCESS == qxcore::kPageSuccess && QX_IOC_STATUS_BASE == qxcore::kPageIocStatusBase &&
                  QX_ERR_MEMORY_ALLOC_FAILED == qxcore::kPageNoMemory,
              "page requests answer the library's own statuses");

const uint8_t kFunctionIocFacts = 3;
const uint8_t kFunctionRaidAction = 0x15;
const uint32_t kSenseSize = 256;

using Buffer = qxcore::HeapBytes;
using qxcore::ZeroedBytes;

using qxcore::MaskedIocStatus;

uint16_t* cacheEntry(const QX_CONFIG_PAGE_REQ_S* req) {
    uint32_t type = 0;
    uint32_t number = 0;
    uint32_t slot = req->ctrlId & 0x00FFFFFF;
    if (!qxcore::PageLengthSlot(req->request, 24, &type, &number) || slot >= QX_MAX_CONTROLLERS) return nullptr;
    return &gQXSystemIR.pageLengthCache[slot][type][number];
}

// Pages whose length differs from one address to the next: the log page, a volume's page 0 (its
// members), a physical disk's page 1 (its paths) and a RAID configuration (its elements). A length
// learned for one of them would cut another short.
bool lengthVaries(const uint8_t* request) {
    const uint8_t type = request[23] & 0xF, number = request[22];
    if (qxcore::IsExtendedPage(request)) return number == 0 && (request[6] == kExtLog || request[6] == kExtRaidConfig);
    return (type == kPageRaidVolume && number == 0) || (type == kPageRaidPhysDisk && number == 1);
}

uint32_t send(uint32_t ctrlId, uint8_t* frame, uint32_t frameSize, uint8_t* reply, uint8_t* dataIn, uint32_t dataInSize,
              uint8_t* dataOut, uint32_t dataOutSize) {
    QX_MPI_IOCTL_S io;
    std::memset(&io, 0, sizeof(io));
    io.ctrlId = ctrlId;
    io.pMessageFrame = frame;
    io.messageFrameSize = frameSize;
    io.pReplyFrame = reply;
    io.replyFrameSize = kReplySize;
    io.pDataRead = dataIn;
    io.dataReadSize = dataInSize;
    io.pDataWrite = dataOut;
    io.dataWriteSize = dataOutSize;
    io.direction = dataOut != nullptr ? 1 : 0;
    return SendMpiIoctl(&io);
}

// Expected lengths by page type (or extended type) and number; one row per type.
struct LengthRow {
    uint8_t type;
    uint8_t first;
    uint8_t last;
    uint16_t bytes;
};
const LengthRow kExpectedLengths[] = {
    {0, 0, 0, 20},  {0, 1, 1, 8},    {0, 3, 3, 10},   {0, 5, 5, 48},  {0, 6, 6, 28},   {0, 7, 7, 40},   {0, 8, 8, 40},
    {0, 9, 9, 32},  {0, 10, 10, 20}, {0, 11, 11, 48}, {1, 0, 0, 28},  {1, 1, 1, 24},   {1, 6, 6, 60},   {1, 7, 7, 32},
    {1, 8, 8, 24},  {2, 1, 1, 32},   {2, 2, 2, 112},  {2, 3, 3, 96},  {2, 4, 4, 24},   {8, 0, 0, 44},   {8, 1, 1, 64},
    {9, 0, 0, 76},  {9, 1, 1, 260},  {9, 2, 2, 12},   {9, 3, 3, 12},  {9, 4, 4, 108},  {9, 5, 5, 32},   {9, 6, 6, 8},
    {9, 7, 7, 64},  {9, 8, 31, 8},   {10, 0, 0, 120}, {10, 1, 1, 36}, {16, 0, 0, 36},  {16, 1, 1, 32},  {16, 4, 4, 48},
    {16, 5, 5, 28}, {16, 6, 6, 28},  {16, 7, 7, 32},  {16, 8, 8, 20}, {17, 0, 0, 60},  {17, 1, 1, 44},  {18, 0, 0, 56},
    {18, 1, 1, 48}, {19, 0, 0, 32},  {19, 1, 1, 28},  {19, 2, 2, 24}, {19, 3, 3, 32},  {19, 4, 4, 40},  {20, 0, 0, 68},
    {21, 0, 0, 40}, {22, 0, 0, 56},  {23, 0, 0, 28},  {24, 0, 0, 36}, {25, 0, 1, 156}, {26, 0, 31, 12}, {27, 0, 0, 12},
};

uint32_t gConfigPageSize[31][32];

}  // namespace

void BuildConfigPageSizes() {
    std::memset(gConfigPageSize, 0, sizeof(gConfigPageSize));
    for (const LengthRow& row : kExpectedLengths)
        for (uint32_t n = row.first; n <= row.last; ++n) gConfigPageSize[row.type][n] = row.bytes;
}

uint32_t ExpectedPageLength(uint8_t typeOrExtType, uint8_t number) {
    if (typeOrExtType >= 31 || number >= 32) return 0;
    return gConfigPageSize[typeOrExtType][number];
}

void PreparePageRequest(QX_CONFIG_PAGE_REQ_S* req, uint32_t ctrlId, uint8_t type, uint8_t extType, uint8_t number,
                        uint32_t address) {
    req->ctrlId = ctrlId;
    qxcore::PreparePageTemplate(req->request, type, extType, number, address);
}

void ForgetPage(uint32_t ctrlId, uint8_t type, uint8_t extType, uint8_t number, uint32_t address) {
    QX_CONFIG_PAGE_REQ_S req;
    std::memset(&req, 0, sizeof(req));
    PreparePageRequest(&req, ctrlId, type, extType, number, address);
    ForgetPageLength(&req);
}

uint32_t GetConfigPageSize(QX_CONFIG_PAGE_REQ_S* req) {
    uint32_t length = 0;
    qxcore::PageResult r = qxcore::RequestPageHeader(SendMpiIoctl, req->ctrlId, req->request, &length);
    if (r.step == qxcore::kPageNoBuffers) QXDebugLog("GetConfigPageSize: Memory alloc failed\n");
    if (r.step == qxcore::kPageRefused) QXDebugLog("GetConfigPageSize: Error: maskedIOCStatus = 0x%x", r.masked);
    if (r.step != qxcore::kPageDone) return r.rval;
    req->size = length;
    if (qxcore::IsExtendedPage(req->request)) {
        uint16_t ext = rd16(req->request, 4);
        QXDebugLog("GetConfigPageSize: dataLen = %d or 0x%x, extpagelen = %d or 0x%x\n", req->size, req->size, ext,
                   ext);
    } else {
        QXDebugLog("GetConfigPageSize: dataLen = %d or 0x%x pagelen = %d or 0x%x\n", req->size, req->size,
                   req->request[21], req->request[21]);
    }
    return QX_SUCCESS;
}

void ForgetPageLength(const QX_CONFIG_PAGE_REQ_S* req) {
    if (uint16_t* cached = cacheEntry(req)) *cached = 0;
}

uint32_t GetConfigPage(QX_CONFIG_PAGE_REQ_S* req, uint8_t action) {
    uint32_t capacity = req->size;
    uint16_t* cached = cacheEntry(req);
    const bool fromCache = cached != nullptr && *cached != 0 && !lengthVaries(req->request);
    if (!fromCache) {
        uint32_t rval = GetConfigPageSize(req);
        if (rval != QX_SUCCESS) {
            req->size = capacity;
            return rval;
        }
        if (cached != nullptr && req->size <= 0xFFFF) *cached = static_cast<uint16_t>(req->size);
    } else {
        req->size = *cached;
        qxcore::SetRequestPageLength(req->request, req->size);
    }
    if (action != kActionHeader && action != kActionReadCurrent && action != kActionReadDefault &&
        action != kActionReadNvram) {
        QXDebugLog("GetConfigPage: Invalid Action requested (0x%x) \n", action);
        req->size = capacity;
        return QX_ERR_INVALID_PARAMETER;
    }
    uint32_t length = req->size;
    const uint8_t type = req->request[23] & 0xF;
    qxcore::PageResult r =
        qxcore::ReadPageData(SendMpiIoctl, req->ctrlId, req->request, action, false, length, &req->data, capacity);
    // A length the page's answer does not confirm is not kept: a page answered shorter than it
    // (a new firmware's pages), or longer (the length came from a short header). The next read of
    // the page asks its length again.
    if (cached != nullptr && qxcore::LengthUnconfirmed(r, length)) {
        QXDebugLog("GetConfigPage: page answered other than its length %d; the length is not kept\n", length);
        *cached = 0;
    }
    if (r.step == qxcore::kPageNotSent) QXDebugLog("GetConfigPage: SendMpiIoctl failed with rval = %d \n", r.rval);
    if (r.step == qxcore::kPageDone || r.step == qxcore::kPageRefused || r.step == qxcore::kPageNoRoom) {
        QXDebugLog("GetConfigPage: maskedIOCStatus = %d or 0x%x success = 0x%x\n", r.masked, r.masked, 0u);
        QXDebugLog("Rval now is rval=%d maskedIOCStatus=%d\n", 0u, r.masked);
    }
    switch (r.step) {
        case qxcore::kPageDone:
            QXDebugLog(
                "GetConfigPage: Successfully obtained configuration page: pageType %d, pageNumber %d, dataLen "
                "%d, rval 0x%X\n",
                type, req->request[22], length, 0u);
            return QX_SUCCESS;
        case qxcore::kPageNotSent:
        case qxcore::kPageRefused:
            QXDebugLog(
                "GetConfigPage: Failed to get configuration page: pageType %d, pageNumber %d, dataLen %d, rval 0x%X\n",
                type, req->request[22], length, r.rval);
            break;
        case qxcore::kPageNoBuffers:
        case qxcore::kPageNoRoom:
            QXDebugLog("GetConfigPage: Memory alloc failed\n");
            break;
        case qxcore::kPageShort:
            QXDebugLog(
                "GetConfigPage: Page shorter than its header: pageType %d, pageNumber %d, dataLen %d, rval 0x%X\n",
                type, req->request[22], length, r.rval);
            break;
    }
    req->size = capacity;
    return r.rval;
}

uint32_t WriteConfigPage(QX_CONFIG_PAGE_REQ_S* req, uint8_t action) {
    uint32_t capacity = req->size;
    // The header before the write is a read: asked once more when it fails or gives fewer bytes
    // than the page the caller holds, as nothing is written yet.
    uint32_t rval = qxcore::AskHeaderAgain(
        capacity, [&] { return GetConfigPageSize(req); }, [&] { return req->size; });
    if (rval == QX_SUCCESS && req->size > capacity) rval = QX_ERR_INCORRECT_DATA_SIZE;
    // A header shorter than the page the caller holds would cut the page written.
    if (rval == QX_SUCCESS && req->size < capacity) {
        QXDebugLog("WriteConfigPage: header gives 0x%x bytes of a 0x%x-byte page\n", req->size, capacity);
        rval = qxcore::kPageShortAnswer;
        qxcore::NotePageOutcome(req->request, false, rval);
    }
    if (rval == QX_SUCCESS) {
        qxcore::PageResult r =
            qxcore::WritePageData(SendMpiIoctl, req->ctrlId, req->request, action, req->data, req->size);
        if (r.step == qxcore::kPageNoBuffers) {
            QXDebugLog("GetConfigPage: Memory alloc failed\n");
            return r.rval;
        }
        rval = r.rval;
    }
    if (rval != QX_SUCCESS)
        QXDebugLog(
            "WriteConfigPage: Failed to get configuration page: pageType %d, pageNumber %d, dataLen %d, rval 0x%X\n",
            req->request[23] & 0xF, req->request[22], req->size, rval);
    return rval;
}

namespace {
// One read of a page into the caller's buffer; a page shorter than need fails as short.
uint32_t readPageOnce(uint32_t ctrlId, uint8_t type, uint8_t extType, uint8_t number, uint32_t address,
                      uint8_t** buffer, uint32_t size, uint32_t need, const qxcore::PageEntries* entries,
                      uint32_t* length) {
    QX_CONFIG_PAGE_REQ_S req;
    std::memset(&req, 0, sizeof(req));
    req.data = *buffer;
    req.size = size;
    PreparePageRequest(&req, ctrlId, type, extType, number, address);
    uint32_t rval = GetConfigPage(&req, kActionReadCurrent);
    if (rval == QX_SUCCESS && entries != nullptr) {
        const uint32_t listed = qxcore::EntriesNeed(req.data, req.size, *entries);
        if (listed > need) need = listed;
    }
    if (rval == QX_SUCCESS && req.size < need) {
        QXDebugLog("ReadPage: page type %d number %d holds %d bytes, %d are read\n", type, number, req.size, need);
        std::memset(req.data, 0, size);
        rval = qxcore::kPageShortAnswer;
        qxcore::NotePageOutcome(req.request, false, rval);
        // The next read of the page asks its length again rather than take the short one.
        ForgetPageLength(&req);
    }
    *buffer = req.data;
    *length = req.size;
    return rval;
}
}  // namespace

uint32_t ReadPage(uint32_t ctrlId, uint8_t type, uint8_t extType, uint8_t number, uint32_t address, uint8_t** buffer,
                  uint32_t size, uint32_t* length, uint32_t need, bool notThereFails,
                  const qxcore::PageEntries* entries) {
    uint32_t held = 0;
    uint32_t rval = qxcore::AskOnceMore(
        [&] { return readPageOnce(ctrlId, type, extType, number, address, buffer, size, need, entries, &held); },
        notThereFails ? qxcore::RequestAskedAgain : qxcore::PageAskedAgain,
        [&] {
            // A length the read did not confirm is dropped already; a refused or failed read is
            // asked once more with the length it had.
            QXDebugLog("ReadPage: page type %d number %d failed; asking once more\n", type, number);
        });
    if (length != nullptr) *length = rval == QX_SUCCESS ? held : 0;
    return rval;
}

uint32_t RaidActionRequest(QX_RAID_ACTION_S* action) {
    Buffer frame(ZeroedBytes(20));
    Buffer reply(ZeroedBytes(kReplySize));
    Buffer data(action->dataSize != 0 ? ZeroedBytes(action->dataSize) : nullptr);
    if (!frame || !reply || (action->dataSize != 0 && !data)) {
        QXDebugLog("RaidActionRequest: Memory alloc failed\n");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    std::memcpy(frame.get(), action->request, 20);
    frame.get()[3] = kFunctionRaidAction;
    frame.get()[8] = frame.get()[9] = 0;
    uint8_t* in = nullptr;
    uint8_t* out = nullptr;
    if (action->dataSize != 0) {
        if (action->direction == 1) {
            std::memcpy(data.get(), action->data, action->dataSize);
            out = data.get();
        } else {
            in = data.get();
        }
    }
    uint32_t rval = send(action->ctrlId, frame.get(), 20, reply.get(), in, in != nullptr ? action->dataSize : 0, out,
                         out != nullptr ? action->dataSize : 0);
    if (rval != QX_SUCCESS) return rval;
    std::memcpy(action->reply, reply.get(), sizeof(action->reply));
    uint32_t masked = MaskedIocStatus(reply.get());
    return masked != 0 ? QX_IOC_STATUS_BASE | masked : QX_SUCCESS;
}

uint32_t GetRaidConfigPage(uint32_t ctrlId, uint32_t address, uint8_t** buffer, uint32_t size, uint32_t* length,
                           const qxcore::PageEntries* entries) {
    std::memset(*buffer, 0, size < 56 ? size : 56);
    if (length != nullptr) *length = 0;
    if (IsCtrlIT(ctrlId)) return QX_ERR_INVALID_CONFIG_PAGE;
    uint32_t rval =
        ReadPage(ctrlId, kPageExtended, kExtRaidConfig, 0, address, buffer, size, length, 0, false, entries);
    if (rval == 0x22 || rval == (QX_IOC_STATUS_BASE | 0x22)) return QX_SUCCESS;
    return rval;
}

uint32_t GetNumberOfNativeVolumes(uint32_t ctrlId, uint32_t* count) {
    *count = 0;
    if (IsCtrlIT(ctrlId)) return QX_SUCCESS;
    uint8_t* page = ZeroedBytes(56);
    if (page == nullptr) {
        QXDebugLog("GetNumberOfNativeVolumes: Memory alloc failed\n");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    uint32_t rval = GetRaidConfigPage(ctrlId, kActiveRaidConfig, &page, 56);
    if (rval == QX_SUCCESS) *count = page[10];
    std::free(page);
    return rval;
}

uint32_t GetNumberOfForeignVolumes(uint32_t ctrlId, uint32_t* count) {
    *count = 0;
    uint8_t* page = ZeroedBytes(56);
    if (page == nullptr) {
        QXDebugLog("GetNumberOfForeignVolumes: Memory alloc failed\n");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    uint32_t rval = QX_SUCCESS;
    // The get-next form walks the configurations by number; 255 asks for the first.
    uint32_t previous = 255;
    for (uint32_t walked = 0; walked < 256; ++walked) {
        uint32_t length = 0;
        rval = GetRaidConfigPage(ctrlId, previous, &page, 56, &length);
        if (rval != QX_SUCCESS) {
            QXDebugLog("GetNumberOfForeignVolumes returned %x\n", rval);
            break;
        }
        if (length == 0 || page[44] == 0 || (previous != 255 && page[11] <= previous)) break;
        if ((page[12] & 1) != 0) *count += page[10];
        previous = page[11];
    }
    std::free(page);
    return rval;
}

uint32_t GetVolumePage0(uint32_t ctrlId, uint16_t volumeHandle, uint8_t** buffer) {
    return ReadPage(ctrlId, kPageRaidVolume, 0, 0, 0x10000000u | volumeHandle, buffer, 44, nullptr, 40);
}

uint32_t GetPhysDiskPage0(uint32_t ctrlId, uint8_t physDiskNum, uint8_t** buffer) {
    return ReadPage(ctrlId, kPageRaidPhysDisk, 0, 0, 0x10000000u | physDiskNum, buffer, 120, nullptr, 81);
}

uint32_t GetIOCFacts(uint32_t ctrlId, uint8_t* reply68) {
    Buffer frame(ZeroedBytes(12));
    Buffer reply(ZeroedBytes(68));
    Buffer sense(ZeroedBytes(kSenseSize));
    if (!frame || !reply) {
        QXDebugLog("GetIOCFacts: Memory alloc failed\n");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    if (!sense) {
        QXDebugLog("GetPortFacts: Memory alloc failed\n");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    frame.get()[3] = kFunctionIocFacts;
    QX_MPI_IOCTL_S io;
    std::memset(&io, 0, sizeof(io));
    io.ctrlId = ctrlId;
    io.pMessageFrame = frame.get();
    io.messageFrameSize = 12;
    io.pReplyFrame = reply.get();
    io.replyFrameSize = 68;
    io.pSenseData = sense.get();
    io.senseDataSize = kSenseSize;
    uint32_t rval = SendMpiIoctl(&io);
    if (rval != QX_SUCCESS) {
        QXDebugLog("IOC Facts rVal :%d\n", rval);
        return rval;
    }
    std::memcpy(reply68, reply.get(), 68);
    return QX_SUCCESS;
}

void SasAddressText(uint64_t address, char* text17) {
    std::snprintf(text17, 17, "%.8x%.8x", static_cast<uint32_t>(address >> 32), static_cast<uint32_t>(address));
}

}  // namespace qxir3
