// Controller records and configuration pages of IT-family adapters.
#include "commands/common/ITUtils.h"

#include <cstring>
#include <memory>

#include "access/Controller.h"
#include "access/FailedRead.h"
#include "access/QuarrixItDp.h"
#include "access/QxItCtrlId.h"
#include "dispatch/ControllerAccess.h"
#include "dispatch/CpController.h"
#include "firmware/QxLibCmd.h"
#include "firmware/QxLibStatus.h"
#include "log/DebugLog.h"

namespace {

const uint8_t kCmdCtrlInfo = 0;
const uint8_t kCmdCtrlProp = 1;
const uint8_t kCmdPciInfo = 11;
const uint8_t kCmdResetCtrl = 26;
const uint32_t kOpSasConfigPage = 0x07040000;

enum : uint8_t { kPageIoc = 1, kPageBios = 2, kPageManufacturing = 9, kPageExtended = 15 };
enum : uint8_t { kExtSasIoUnit = 0x10, kExtSasPhy = 0x13, kExtPcieIoUnit = 0x1B };
enum : uint8_t { kActionHeader = 0, kActionReadCurrent = 1, kActionWriteNvram = 4, kActionReadNvram = 6 };

uint8_t g_ctrlInfo[ITUtils::kCtrlInfoSize];

struct PropCache {
    uint8_t record[ITUtils::kCtrlPropSize];
    uint8_t type;
    uint32_t ctrlId;
    bool valid;
};
PropCache g_ctrlProp;

// The identity of one page as the page record names it.
struct PageId {
    uint8_t pageType;
    uint8_t extType;
    uint8_t number;
    uint8_t version;
    uint32_t address = 0;
};

// The last exchange of a page record (a header, a read, or a write with the reads it asks first):
// the page (an extended page by its extended type) and the status it came to.
struct PageRead {
    uint8_t type;
    uint8_t number;
    int status;
};
PageRead g_lastRead = {0, 0, 0};

void noteRead(uint8_t pageType, uint8_t extType, uint8_t number, int status) {
    g_lastRead.type = (pageType & 0xF) == kPageExtended ? extType : pageType & 0xF;
    g_lastRead.number = number;
    g_lastRead.status = status;
}

// A page that stays shorter than the fields read from it fails as the libraries' short pages do.
int pageShort(const PageId& id) {
    noteRead(id.pageType, id.extType, id.number, kAdapterShortAnswer);
    FailedRead::note(g_lastRead.type, g_lastRead.number, kAdapterShortAnswer);
    return kAdapterShortAnswer;
}

std::unique_ptr<uint8_t[]> pageRecord(const PageId& id, uint8_t action, uint8_t flag, uint8_t length, uint32_t size) {
    std::unique_ptr<uint8_t[]> record(new uint8_t[size]());
    record[0] = action;
    record[1] = flag;
    record[6] = id.extType;
    record[20] = id.version;
    record[21] = length;
    record[22] = id.number;
    record[23] = id.pageType;
    for (int i = 0; i < 4; ++i) record[24 + i] = static_cast<uint8_t>(id.address >> (8 * i));
    return record;
}

// The page's length in words as its header gives it, asked once more when it is shorter than the
// need bytes the caller reads; -1 when the header request fails.
int headerWords(uint8_t type, uint32_t ctrlId, const PageId& id, uint32_t headerSize, bool headerFlag,
                uint8_t headerLength, uint32_t need) {
    uint32_t words = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::unique_ptr<uint8_t[]> header = pageRecord(id, kActionHeader, headerFlag ? 1 : 0, headerLength, headerSize);
        if (ITUtils::sendPageRecord(type, ctrlId, kOpSasConfigPage, QX_DIR_BOTH, header.get(), headerSize, 1) != 0)
            return -1;
        words =
            id.pageType == kPageExtended ? (header[4] | (header[5] << 8)) & 0xFF : header[ITUtils::kPageRecordHead + 1];
        if (4 * words >= need) break;
        debugLog(1, "ITUtils: page %u of type %u holds %u bytes, %u are read", id.number, id.pageType, 4 * words, need);
    }
    return static_cast<int>(words);
}

// The page's length in words as headerWords asks it: 0, -1 when the header request fails, or the
// short status when the page stays too short for the fields the caller reads (asked twice, it is
// no page).
int pageWords(uint8_t type, uint32_t ctrlId, const PageId& id, uint32_t headerSize, bool headerFlag,
              uint8_t headerLength, uint32_t need, uint32_t* words) {
    const int asked = headerWords(type, ctrlId, id, headerSize, headerFlag, headerLength, need);
    if (asked < 0) return -1;
    *words = static_cast<uint32_t>(asked);
    return 4 * *words < need ? pageShort(id) : 0;
}

// Header request, then the read of 31 + 4 x length bytes; copies at most want bytes of the page
// (never more than it holds) to out. headerSize is the header record's size.
int twoStepRead(uint8_t type, uint32_t ctrlId, const PageId& id, uint8_t readAction, uint32_t headerSize,
                bool headerFlag, uint8_t headerLength, uint8_t* out, uint32_t want, uint32_t need,
                uint32_t* pageBytes = nullptr) {
    uint32_t words = 0;
    const int header = pageWords(type, ctrlId, id, headerSize, headerFlag, headerLength, need, &words);
    if (header != 0) return header;
    const uint32_t size = ITUtils::kPageRecordHead + 4 * words;
    std::unique_ptr<uint8_t[]> record = pageRecord(id, readAction, 1, static_cast<uint8_t>(words), size);
    int status = ITUtils::sendPageRecord(type, ctrlId, kOpSasConfigPage, QX_DIR_BOTH, record.get(), size, 1);
    if (status != 0) return status;
    uint32_t n = 4 * words < want ? 4 * words : want;
    std::memcpy(out, record.get() + ITUtils::kPageRecordHead, n);
    if (pageBytes != nullptr) *pageBytes = 4 * words;
    return 0;
}

int oneStepRead(uint8_t type, uint32_t ctrlId, const PageId& id, uint8_t readAction, uint8_t* out, uint32_t n) {
    const uint32_t size = ITUtils::kPageRecordHead + n;
    std::unique_ptr<uint8_t[]> record = pageRecord(id, readAction, 1, static_cast<uint8_t>(n), size);
    int status = ITUtils::sendPageRecord(type, ctrlId, kOpSasConfigPage, QX_DIR_BOTH, record.get(), size, 1);
    if (status == 0) std::memcpy(out, record.get() + ITUtils::kPageRecordHead, n);
    return status;
}

const PageId kMfg0 = {kPageManufacturing, 0, 0, 0};
const PageId kMfg5 = {kPageManufacturing, 0, 5, 0};
const PageId kMfg11 = {kPageManufacturing, 0, 11, 0};
const PageId kSasIoUnit0 = {kPageExtended, kExtSasIoUnit, 0, 5};
const PageId kSasIoUnit1 = {kPageExtended, kExtSasIoUnit, 1, 9};
const PageId kPcieIoUnit0 = {kPageExtended, kExtPcieIoUnit, 0, 0};
const PageId kBios2 = {kPageBios, 0, 2, 0};
const PageId kIoc8 = {kPageIoc, 0, 8, 0};

}  // namespace

ITTarget ITUtils::targetOf(CpController* cpController) {
    return targetOf(cpController != nullptr ? cpController->getController() : nullptr);
}

ITTarget ITUtils::targetOf(Controller* controller) {
    ITTarget t;
    ControllerId* id = controller != nullptr ? controller->getControllerId() : nullptr;
    QxItCtrlId* itId = dynamic_cast<QxItCtrlId*>(id);
    if (id != nullptr) {
        t.type = static_cast<uint8_t>(id->getType());
        t.index = id->getIndex();
    }
    if (itId != nullptr) t.ctrlId = itId->getLibCtrlId();
    return t;
}

int ITUtils::send(uint8_t type, uint8_t cmdType, uint8_t cmd, uint32_t ctrlId, void* data, uint32_t size,
                  uint8_t param0, uint8_t param1) {
    QuarrixItDp* provider = QuarrixItDp::getInstance(type);
    if (provider == nullptr) return -1;
    QxLibCmdParam packet = makeLibPacket(cmdType, cmd, ctrlId, data, size);
    packet.cmdParam_1b[0] = param0;
    packet.cmdParam_1b[1] = param1;
    // The IR3 library reads the command's parameter bytes at packet bytes 16 and 17.
    packet.cmdParam_1b[8] = param0;
    packet.cmdParam_1b[9] = param1;
    return provider->processLibCommand(&packet);
}

int ITUtils::sendDeviceRead(uint8_t type, uint8_t cmd, uint32_t ctrlId, void* block, uint32_t size) {
    QuarrixItDp* provider = QuarrixItDp::getInstance(type);
    if (provider == nullptr) return -1;
    QxLibCmdParam packet = makeLibPacket(QX_CMDTYPE_PASSTHRU, cmd, ctrlId, block, size);
    return provider->processDeviceRead(&packet);
}

int ITUtils::sendPacket(uint8_t type, QxLibCmdParam* packet) {
    QuarrixItDp* provider = QuarrixItDp::getInstance(type);
    return provider != nullptr ? provider->processLibCommand(packet) : -1;
}

int ITUtils::sendPageRecord(uint8_t type, uint32_t ctrlId, uint32_t opcode, uint8_t direction, uint8_t* record,
                            uint32_t size, uint8_t param0) {
    QX_DCMD_INPUT_S input = {};
    input.dataLength = size;
    input.opcode = opcode;
    input.direction = direction;
    input.pData = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(record));
    const int status = send(type, QX_CMDTYPE_PASSTHRU, QX_DCMD, ctrlId, &input, sizeof(input), param0);
    if (opcode == kOpSasConfigPage && size > kPageRecordHead) {
        noteRead(record[23], record[6], record[22], status);
        // Where the library named no request of it (a header that gave no page), the record's read
        // failed.
        if (status != 0) FailedRead::note(g_lastRead.type, g_lastRead.number, status);
    }
    return status;
}

std::string ITUtils::failedPageRead(unsigned ctrlIndex) {
    if (g_lastRead.status == 0) return std::string();
    // The library tells which of the record's requests failed (a write, or the read before it); a
    // header that gave no page is the read's.
    std::string read = FailedRead::named(g_lastRead.status);
    if (read.empty()) read = FailedRead::name(g_lastRead.type, g_lastRead.number);
    return cpaccess::failedReadLine(read.c_str(), ctrlIndex, g_lastRead.status, false);
}

bool ITUtils::pageReadShort() { return g_lastRead.status == kAdapterShortAnswer; }

bool ITUtils::pageWriteFailed() {
    bool write = false;
    return g_lastRead.status != 0 && !FailedRead::named(g_lastRead.status, &write).empty() && write;
}

int ITUtils::unreadPageStatus(int status) {
    return status == static_cast<int>(QX_ERR_INVALID_CONFIG_PAGE) ? -1 : status;
}

int ITUtils::getQxCtrlInfo(uint8_t type, uint32_t ctrlId, uint8_t* out) {
    debugLog(3, "Entering ITUtils::getQxCtrlInfo");
    std::memset(g_ctrlInfo, 0, sizeof(g_ctrlInfo));
    int status = send(type, QX_CMDTYPE_CONTROLLER, kCmdCtrlInfo, ctrlId, g_ctrlInfo, sizeof(g_ctrlInfo));
    std::memcpy(out, g_ctrlInfo, sizeof(g_ctrlInfo));
    debugLog(3, "Exiting ITUtils::getQxCtrlInfo");
    return status;
}

int ITUtils::getQxCtrlProp(uint8_t type, uint32_t ctrlId, uint8_t* out) {
    debugLog(3, "Entering ITUtils::getQxCtrlProp");
    int status = 0;
    if (!(g_ctrlProp.valid && g_ctrlProp.type == type && g_ctrlProp.ctrlId == ctrlId)) {
        std::memset(&g_ctrlProp, 0, sizeof(g_ctrlProp));
        status = send(type, QX_CMDTYPE_CONTROLLER, kCmdCtrlProp, ctrlId, g_ctrlProp.record, kCtrlPropSize);
        if (status == 0) {
            g_ctrlProp.valid = true;
            g_ctrlProp.type = type;
            g_ctrlProp.ctrlId = ctrlId;
        }
    }
    std::memcpy(out, g_ctrlProp.record, kCtrlPropSize);
    debugLog(3, "Exiting ITUtils::getQxCtrlProp");
    return status;
}

int ITUtils::getCtrlPciIds(uint8_t type, uint32_t ctrlId, uint8_t* out) {
    debugLog(3, "Entering ITUtils::getCtrlPciIds");
    return send(type, QX_CMDTYPE_CONTROLLER, kCmdPciInfo, ctrlId, out, 112);
}

int ITUtils::qxResetCtrl(uint8_t type, uint32_t ctrlId) {
    debugLog(3, "Entering ITUtils::qxResetCtrl");
    return send(type, QX_CMDTYPE_CONTROLLER, kCmdResetCtrl, ctrlId, nullptr, 0);
}

int ITUtils::GetManufacturingPage0(uint8_t type, uint32_t ctrlId, uint8_t* out76) {
    debugLog(3, "Entering ITUtils::GetManufacturingPage0");
    int status = oneStepRead(type, ctrlId, kMfg0, kActionReadNvram, out76, 76);
    if (status == 0) debugLog(3, "Exiting ITUtils::GetManufacturingPage0");
    return status;
}

int ITUtils::GetManufacturingPage5(uint8_t type, uint32_t ctrlId, uint8_t* out32) {
    debugLog(3, "Entering ITUtils::GetManufacturingPage5");
    int status = twoStepRead(type, ctrlId, kMfg5, kActionReadNvram, 63, true, 4, out32, 32, 24);
    if (status == 0) debugLog(3, "Exiting ITUtils::GetManufacturingPage5");
    return status;
}

int ITUtils::getNumPhys(Controller* controller, uint8_t* phys) {
    ControllerId* id = controller != nullptr ? controller->getControllerId() : nullptr;
    QxItCtrlId* itId = dynamic_cast<QxItCtrlId*>(id);
    if (itId == nullptr) return -1;
    uint8_t page[32] = {0};
    if (twoStepRead(static_cast<uint8_t>(id->getType()), itId->getLibCtrlId(), kMfg5, kActionReadNvram, 67, true, 4,
                    page, 32, 5) != 0)
        return -1;
    *phys = page[4];
    return 0;
}

int ITUtils::getHTBInfo(uint8_t type, uint32_t ctrlId, uint32_t* maxSize, uint32_t* minSize, uint32_t* decSize) {
    debugLog(3, "Entering ITUtils::getHTBInfo");
    uint8_t page[256] = {0};
    uint32_t bytes = 0;
    int status = twoStepRead(type, ctrlId, kMfg11, kActionReadNvram, 123, true, 4, page, sizeof(page), 84, &bytes);
    if (status == -1) {
        debugLog(3, "ITUtils::getHTBInfo failed in reading the header information retCode=%d", status);
        return -1;
    }
    if (status != 0) return status;
    *maxSize = static_cast<uint32_t>(page[80] | (page[81] << 8));
    *minSize = static_cast<uint32_t>(page[82] | (page[83] << 8));
    *decSize = page[78];
    debugLog(3, "Exiting ITUtils::getHTBInfo maxSize=%ld minSize=%ld decSize=%ld", static_cast<long>(*maxSize),
             static_cast<long>(*minSize), static_cast<long>(*decSize));
    return 0;
}

int ITUtils::SetHTBInfo(uint8_t type, uint32_t ctrlId, uint16_t maxSize, uint16_t minSize, uint8_t decSize) {
    debugLog(3, "Entering ITUtils::SetHTBInfo");
    // The three settings lie within the page only when it reaches byte 83: a header that gives a
    // shorter page, asked twice, is a header that failed.
    const int asked = headerWords(type, ctrlId, kMfg11, 123, true, 4, 84);
    if (asked < 0) {
        debugLog(3, "ITUtils::setHTBInfo failed in reading the header information retCode=%d", g_lastRead.status);
        return -1;
    }
    const uint32_t words = static_cast<uint32_t>(asked);
    if (4 * words < 84) {
        pageShort(kMfg11);
        return -1;
    }
    const uint32_t size = kPageRecordHead + 4 * words;
    std::unique_ptr<uint8_t[]> record = pageRecord(kMfg11, kActionReadNvram, 1, static_cast<uint8_t>(words), size);
    int status = sendPageRecord(type, ctrlId, kOpSasConfigPage, QX_DIR_BOTH, record.get(), size, 1);
    if (status != 0) {
        debugLog(3, "ITUtils::setHTBInfo failed in setting the HTB information retCode=%d", status);
        return status;
    }
    uint8_t* page = record.get() + kPageRecordHead;
    page[80] = static_cast<uint8_t>(maxSize);
    page[81] = static_cast<uint8_t>(maxSize >> 8);
    page[82] = static_cast<uint8_t>(minSize);
    page[83] = static_cast<uint8_t>(minSize >> 8);
    page[78] = decSize;
    record[0] = kActionWriteNvram;
    record[21] = static_cast<uint8_t>(words);
    return sendPageRecord(type, ctrlId, kOpSasConfigPage, QX_DIR_BOTH, record.get(), size, 1);
}

int ITUtils::GetSasIoUnit1(uint8_t type, uint32_t ctrlId, uint8_t* out32) {
    debugLog(3, "Entering ITUtils::GetSasIoUnit1");
    int status = twoStepRead(type, ctrlId, kSasIoUnit1, kActionReadNvram, 63, true, 4, out32, 32, 32);
    if (status == 0) debugLog(3, "Exiting ITUtils::GetSasIoUnit1");
    return status;
}

int ITUtils::SasIoUnitPage0Words(uint8_t type, uint32_t ctrlId, uint32_t* words) {
    return pageWords(type, ctrlId, kSasIoUnit0, 67, false, 4, 36, words);
}

int ITUtils::SasIoUnitPage1Words(uint8_t type, uint32_t ctrlId, uint32_t need, uint32_t* words) {
    return pageWords(type, ctrlId, kSasIoUnit1, 63, true, 4, need, words);
}

int ITUtils::SasPhyPage1Words(uint8_t type, uint32_t ctrlId, uint8_t phy, uint32_t* words) {
    const PageId id = {kPageExtended, kExtSasPhy, 1, 1, phy};
    return pageWords(type, ctrlId, id, 59, true, 4, 28, words);
}

int ITUtils::GetConfigSasIoUnitPage0(uint8_t type, uint32_t ctrlId, uint8_t* out36) {
    debugLog(3, "Entering ITUtils::GetConfigSasIoUnitPage0");
    int status = twoStepRead(type, ctrlId, kSasIoUnit0, kActionReadCurrent, 67, false, 4, out36, 36, 36);
    if (status == 0) debugLog(3, "Exiting ITUtils::GetConfigSasIoUnitPage0");
    return status;
}

int ITUtils::GetPcieIoUnitPage0(uint8_t type, uint32_t ctrlId, uint8_t** page) {
    debugLog(3, "Entering ITUtils::GetPcieIoUnitPage0");
    *page = nullptr;
    std::unique_ptr<uint8_t[]> header = pageRecord(kPcieIoUnit0, kActionHeader, 0, 8, 67);
    int status = sendPageRecord(type, ctrlId, kOpSasConfigPage, QX_DIR_BOTH, header.get(), 67, 1);
    if (status != 0) {
        debugLog(3, "ITUtils::GetPcieIoUnitPage0 Getting extended page length failed:%d", status);
        return -1;
    }
    const uint32_t words = header[4] | (header[5] << 8);
    debugLog(3, "ITUtils::GetPcieIoUnitPage0 - Extended page length:%ld", static_cast<long>(words));
    const uint32_t size = kPageRecordHead + 4 * words;
    std::unique_ptr<uint8_t[]> record =
        pageRecord(kPcieIoUnit0, kActionReadCurrent, 1, static_cast<uint8_t>(words), size);
    debugLog(3, "ITUtils::GetPcieIoUnitPage0 - Getting PCIe IO Unit page 0");
    status = sendPageRecord(type, ctrlId, kOpSasConfigPage, QX_DIR_BOTH, record.get(), size, 1);
    if (status != 0) {
        debugLog(3, "ITCtPhyCp::GetPcieIoUnitPage0 - Getting PCIe IO Unit page 0 failed - retCode:%d", status);
        return status;
    }
    uint8_t* copy = new uint8_t[4 * words + 1]();
    std::memcpy(copy, record.get() + kPageRecordHead, 4 * words);
    debugLog(3, "ITUtils::GetPcieIoUnitPage0 - Copying data of length:%ld", static_cast<long>(4 * words));
    *page = copy;
    debugLog(3, "Exiting ITCtPhyCp::GetPcieIoUnitPage0");
    return 0;
}

int ITUtils::readPage(uint8_t type, uint32_t ctrlId, uint8_t pageType, uint8_t extType, uint8_t number,
                      uint8_t readAction, std::vector<uint8_t>* page) {
    const PageId id = {pageType, extType, number, 0};
    std::unique_ptr<uint8_t[]> header = pageRecord(id, kActionHeader, 1, 0, kPageRecordHead + 4);
    if (sendPageRecord(type, ctrlId, kOpSasConfigPage, QX_DIR_BOTH, header.get(), kPageRecordHead + 4, 1) != 0)
        return -1;
    const bool extended = pageType == kPageExtended;
    const uint32_t words = extended ? static_cast<uint32_t>(header[4] | (header[5] << 8)) : header[kPageRecordHead + 1];
    const uint32_t size = kPageRecordHead + 4 * words;
    std::unique_ptr<uint8_t[]> record = pageRecord(id, readAction, 1, static_cast<uint8_t>(words), size);
    if (extended) {
        record[4] = static_cast<uint8_t>(words);
        record[5] = static_cast<uint8_t>(words >> 8);
    }
    int status = sendPageRecord(type, ctrlId, kOpSasConfigPage, QX_DIR_BOTH, record.get(), size, 1);
    if (status != 0) return status;
    page->assign(record.get() + kPageRecordHead, record.get() + size);
    return 0;
}

int ITUtils::GetBIOSPage2(uint8_t type, uint32_t ctrlId, uint8_t* out112) {
    return oneStepRead(type, ctrlId, kBios2, kActionReadCurrent, out112, 112);
}

int ITUtils::SetBIOSPage2(uint8_t type, uint32_t ctrlId, const uint8_t* page112) {
    const uint32_t size = kPageRecordHead + 112;
    std::unique_ptr<uint8_t[]> record = pageRecord(kBios2, kActionWriteNvram, 1, 112, size);
    std::memcpy(record.get() + kPageRecordHead, page112, 112);
    return sendPageRecord(type, ctrlId, kOpSasConfigPage, QX_DIR_BOTH, record.get(), size, 1);
}

int ITUtils::GetIOCPage8(uint8_t type, uint32_t ctrlId, uint8_t* out24) {
    return oneStepRead(type, ctrlId, kIoc8, kActionReadCurrent, out24, 24);
}
