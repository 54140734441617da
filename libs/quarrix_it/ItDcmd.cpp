// The DCMD emulation: the opcode table, the pass-through front door and the page-record road.
#include "libs/quarrix_it/ItDcmd.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "libs/quarrix_it/ItConnections.h"
#include "libs/quarrix_it/ItLog.h"
#include "libs/quarrix_it/ItOs.h"
#include "libs/quarrix_it/ItPages.h"
#include "libs/quarrix_it/ItSecurity.h"
#include "libs/quarrix_it/ItState.h"
#include "qxcore/QxPages.h"

namespace qxit {

namespace {

const uint32_t kMfcDefaultsSize = 76;

// Packets carry 32-bit addresses; going through uintptr_t widens them without sign extension. An
// address of 0 becomes a null pointer, so handlers test pData before using the result.
void* pointerOf(uint32_t address) { return reinterpret_cast<void*>(static_cast<uintptr_t>(address)); }

// Clears the caller's whole buffer, not just the minimum size, and then still answers
// QX_ERR_INVALID_CMD: the caller gets zeros together with a status that says there is no such
// command.
uint32_t MfcDefaultsGet(QxLibCmdParam*, QX_DCMD_INPUT_S* input) {
    if (input->dataLength < kMfcDefaultsSize) return QX_ERR_INCORRECT_DATA_SIZE;
    if (input->pData == 0) return QX_ERR_INCORRECT_DATA_POINTER;
    std::memset(pointerOf(input->pData), 0, input->dataLength);
    return QX_ERR_INVALID_CMD;
}

// Declared ahead because the table below needs their addresses while their bodies come at the end
// of the file.
uint32_t GetCtrlPcieConfigLaneConnectionInfo(QxLibCmdParam* packet, QX_DCMD_INPUT_S* input);
uint32_t StartPhyLoopbackTest(QxLibCmdParam* packet, QX_DCMD_INPUT_S* input);

// Searched from the top for an exact opcode, so each opcode should appear once. The order has no
// effect on the result. Two opcodes share GetSASConfigPageFunc, which works from the record and
// not from the opcode.
const DcmdRow kDcmds[] = {
    {0x010E0201, "VX_DCMD_CTRL_MFC_DEFAULTS_GET", MfcDefaultsGet},
    {0x01120600, "VX_DCMD_CTRL_DIAG_PHY_LOOPBACK", StartPhyLoopbackTest},
    {0x01130200, "VX_DCMD_CTRL_PD_FW_DOWNLOAD", PrepareForPDFirmwareDownload},
    {0x01300100, "VX_DCMD_CTRL_PSEC_CSR_EXPORT", ExportCSR},
    {0x01300200, "VX_DCMD_CTRL_PSEC_CERT_CHAIN_IMPORT", ImportCertificateChain},
    {0x01300300, "VX_DCMD_CTRL_PSEC_SLOT_MGMT", SlotManagement},
    {0x01400100, "VX_DCMD_CTRL_MFG_EXT_PAGE_GET", GetSASConfigPageFunc},
    {0x07010000, "VX_DCMD_SAS_CONFIG_GET_PHY_CONNECTIONS", GetPhyConnections},
    {0x07030000, "VX_DCMD_SAS_CONFIG_GET_CONNECTORS", GetControllerConnectorInfo},
    {0x07040000, "VX_DCMD_SAS_CONFIG_PAGE", GetSASConfigPageFunc},
    {0x0B010000, "VX_DCMD_OOB_STATUS_GET", GetOOBStatus},
    {0x0C010000, "VX_DCMD_PCIE_GET_LANE_CONNECTIONS", GetCtrlPcieConfigLaneConnectionInfo},
};

// Page buffers come from calloc here or from the page reader, and are released with std::free.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

// The record's length fields after a header request or a read.
void storeLengths(uint8_t* record, bool extended, uint32_t pageBytes, uint32_t callerWords, bool callerGave) {
    // An extended page has its length as a 16-bit count of 4-byte words, so 496 bytes are stored
    // as 124. Byte 21 is left alone in that case.
    if (extended) {
        wr16(record, 4, static_cast<uint16_t>(pageBytes / 4));
        return;
    }
    uint32_t v = callerGave ? 4 * callerWords : callerWords;
    record[21] = static_cast<uint8_t>(v < pageBytes ? v : pageBytes);
}

}  // namespace

// The table has static storage, so the caller may keep the pointer and must not free it.
const DcmdRow* dcmdTable(uint32_t* count) {
    *count = sizeof(kDcmds) / sizeof(kDcmds[0]);
    return kDcmds;
}

// Only the input header is checked here; each handler checks the length and pointer of its own
// data buffer. Handlers get the packet as well because the controller id is in it, and their
// status is returned unchanged.
uint32_t SendDCMDPassthru(QxLibCmdParam* packet) {
    if (packet == nullptr || packet->pData == 0) return QX_ERR_INCORRECT_DATA_POINTER;
    if (packet->dataSize < kDcmdInputSize) return QX_ERR_INCORRECT_DATA_SIZE;
    QX_DCMD_INPUT_S* input = static_cast<QX_DCMD_INPUT_S*>(packetData(packet));
    QXLOG(kLogInfo, "Opcode: 0x%x", input->opcode);
    for (const DcmdRow& row : kDcmds)
        if (row.opcode == input->opcode) return row.handler(packet, input);
    QXLOG(kLogError, "Invalid Opcode (0x%x)", input->opcode);
    return QX_ERR_INVALID_CMD;
}

namespace {

// One exchange of the page record: the header request, then the action; the status is that of the
// request that failed.
uint32_t configPageOnce(uint32_t ctrlId, uint8_t* record, uint32_t dataLength, qxcore::PageRecordExchange* x) {
    // The record starts with the request fields (action at 0, extended type at 6, number at 22,
    // type at 23, address at 24) and the page's bytes follow the head. GetSASConfigPageFunc has
    // already refused a dataLength that isn't larger than the head, so the subtraction for room
    // can't wrap.
    uint8_t* area = record + kSasConfigPageHead;
    const uint32_t room = dataLength - kSasConfigPageHead;
    const uint8_t action = record[0];
    // Only the low four bits decide this; the request below is given the whole type byte.
    const bool extended = (record[23] & 0xF) == kPageTypeExtended;

    QX_CONFIG_PAGE_REQ_S req;
    std::memset(&req, 0, sizeof(req));
    PreparePageRequest(&req, ctrlId, record[23], record[6], record[22], rd32(record, 24));
    uint32_t rval = GetConfigPageSize(&req);
    // A header that arrives but gives a length of 0 counts as failed too. It is turned into
    // kPageNotThere, since returning its success status would look like an empty but valid page.
    x->headerFailed = rval != QX_SUCCESS || req.dataLen == 0;
    if (x->headerFailed) {
        QXLOG_AS("GetSASConfigPageFunc", kLogError,
                 "%s configuration page. Page type =0x%x, Ext Page type =0x%x, Page number =0x%x",
                 rval != QX_SUCCESS ? "Getting size failed for" : "Invalid", record[23], record[6], record[22]);
        return rval != QX_SUCCESS ? rval : qxcore::kPageNotThere;
    }
    const uint32_t pageBytes = req.dataLen;
    std::unique_ptr<uint8_t, FreeDeleter> page(static_cast<uint8_t*>(std::calloc(1, pageBytes)));
    if (!page) {
        QXLOG_AS("GetSASConfigPageFunc", kLogError, "[ptrConfigPage] Memory alloc failed");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    // The caller's length is in 4-byte words, and 0 means as much as fits. With room for 64 bytes
    // and a page of 100, a length of 0 gives 16 words and n = 64; a length of 40 words is cut from
    // 160 to 100 by the page and then to 64 by the room.
    uint32_t words = extended ? rd16(record, 4) : record[21];
    const bool callerGave = words != 0;
    if (!callerGave) words = room / 4;
    uint32_t n = 4 * words < pageBytes ? 4 * words : pageBytes;
    // Never more than the record has room for.
    if (n > room) n = room;

    // Ownership passes to the request for the call and comes back from whatever pointer it holds
    // afterwards, so the buffer has one owner even if the call replaces it. dataLen can change as
    // well, which is why the code below compares against req.dataLen and not only pageBytes.
    auto readInto = [&](uint8_t readAction) {
        req.pData = page.release();
        req.dataLen = pageBytes;
        uint32_t status = GetConfigPage(&req, readAction);
        page.reset(req.pData);
        req.pData = nullptr;
        return status;
    };
    // A page moved only as far as a shorter length it gave on the way (its header request, a
    // length learned before) is short: a read would leave the rest of the caller's copy as it was,
    // a write would drop the caller's bytes beyond it. A read must bring what the caller asks of
    // the page as its own header gives it, a write the caller sized its whole record.
    const uint32_t asked = 4 * words < room ? 4 * words : room;
    auto cutShort = [&](bool write) {
        const uint32_t own = qxcore::PageOwnLength(page.get(), req.dataLen, extended);
        // Say the caller asks for 40 bytes, and the page moved 24 and gives 24 as its own length.
        // A read needs only 24 and passes. A write sized by the caller needs all 40 and is
        // refused, since 16 of its bytes would be lost.
        const uint32_t need = write && callerGave ? asked : (asked < own ? asked : own);
        const uint32_t moved = n < req.dataLen ? n : req.dataLen;
        if (moved >= need) return false;
        QXLOG_AS("GetSASConfigPageFunc", kLogError, "page moved 0x%x bytes of 0x%x %s (header 0x%x)", moved, need,
                 write ? "written" : "read", pageBytes);
        // GetConfigPage reported success for this transfer, so the short answer has to be noted
        // against the request separately.
        qxcore::NotePageOutcome(req.request, false, qxcore::kPageShortAnswer);
        return true;
    };

    // An action that matches no case changes nothing in the record and returns the success of the
    // header request above.
    switch (action) {
        case kActionHeader: {
            QXLOG_AS("GetSASConfigPageFunc", kLogInfo,
                     "pSasCfgPage->action 0x%x, pSasCfgPage->pageLength 0x%x, pSasCfgPage->extPageLength 0x%x", action,
                     record[21], rd16(record, 4));
            // The header is asked again for the answer, and that request once more when it fails or
            // gives a shorter page than the exchange's own header did: the exchange is not asked
            // again for it.
            rval = qxcore::AskHeaderAgain(
                pageBytes, [&] { return GetConfigPageSize(&req); }, [&] { return req.dataLen; });
            // Set before the result is looked at, so a failing answer settles the exchange as
            // well.
            x->settled = true;
            if (rval != QX_SUCCESS) {
                QXLOG_AS("GetSASConfigPageFunc", kLogError, "GetConfigPage failed. rval 0x%x", rval);
                return rval;
            }
            QXLOG_AS("GetSASConfigPageFunc", kLogInfo, "Buffer Size (0x%x) actual page Size (0x%x) ", room,
                     req.dataLen);
            storeLengths(record, extended, req.dataLen, words, callerGave);
            // The page header is taken from the request itself, as no page has been read for this
            // action. It is four bytes, or fewer when the caller has less room.
            std::memcpy(area, req.request + 20, room < 4 ? room : 4);
            break;
        }
        case kActionReadCurrent:
        case kActionReadDefault:
        case kActionReadNvram:
            rval = readInto(action);
            if (rval != QX_SUCCESS) {
                QXLOG_AS("GetSASConfigPageFunc", kLogError, "GetConfigPage failed. rval:0x%x", rval);
                return rval;
            }
            // Checked before the record is touched: after a failed or short read the caller's
            // lengths and page bytes are as they were.
            if (cutShort(false)) return qxcore::kPageShortAnswer;
            storeLengths(record, extended, pageBytes, words, callerGave);
            std::memcpy(area, page.get(), n < req.dataLen ? n : req.dataLen);
            break;
        case kActionWriteCurrent:
        case kActionDefault:
        case kActionWriteNvram: {
            // A write is preceded by a read of the matching copy, which gives cutShort the page's
            // own length before anything is sent. The default action reads with its own code.
            uint8_t readAction = action == kActionWriteCurrent ? kActionReadCurrent
                                 : action == kActionDefault    ? kActionDefault
                                                               : kActionReadNvram;
            rval = readInto(readAction);
            if (rval != QX_SUCCESS) {
                QXLOG_AS("GetSASConfigPageFunc", kLogError, "GetConfigPage failed. rval:0x%x", rval);
                return rval;
            }
            if (cutShort(true)) return qxcore::kPageShortAnswer;
            uint32_t m = n < req.dataLen ? n : req.dataLen;
            std::memcpy(page.get(), area, m);
            // The request only borrows the buffer for the write. The page object still owns it, so
            // the pointer is cleared afterwards.
            req.pData = page.get();
            req.dataLen = m;
            // Set before sending, because a write that reports failure may still have reached the
            // controller and must not be repeated.
            x->written = true;
            rval = WriteConfigPage(&req, action);
            req.pData = nullptr;
            break;
        }
        default:
            break;
    }
    return rval;
}

}  // namespace

// Checks the input, then lets AskRecordOnceMore drive configPageOnce. The length must exceed the
// head, not just equal it, so there is always at least one byte of page area.
uint32_t GetSASConfigPageFunc(QxLibCmdParam* packet, QX_DCMD_INPUT_S* input) {
    QXLOG(kLogTrace, "Entry");
    if (packet == nullptr || input == nullptr) {
        QXLOG(kLogError, "Either [plcp] or [pData] is NULL");
        return QX_ERR_INCORRECT_DATA_POINTER;
    }
    if (input->dataLength <= kSasConfigPageHead) {
        QXLOG(kLogError, "dataTransferLength (0x%x) < VX_SAS_CONFIG_PAGE (0x%x)", input->dataLength, 32u);
        return QX_ERR_INCORRECT_DATA_SIZE;
    }
    if (input->pData == 0) {
        QXLOG(kLogError, "[pSasCfgPage] is NULL");
        return QX_ERR_INCORRECT_DATA_POINTER;
    }
    uint8_t* record = static_cast<uint8_t*>(pointerOf(input->pData));
    // A header, read or write that fails before the write is sent is asked once more, its length
    // asked again; a write is sent once.
    qxcore::PageRecordExchange x;
    // x lives outside the attempts because configPageOnce reports through it how far it got.
    // Between attempts ForgetPage drops what is held for this page, named by the same record
    // fields that built the request, so the second try doesn't start from the old length.
    const uint32_t rval = qxcore::AskRecordOnceMore(
        &x, [&] { return configPageOnce(packet->ctrlId, record, input->dataLength, &x); },
        [&] { ForgetPage(packet->ctrlId, record[23], record[6], record[22], rd32(record, 24)); });
    QXLOG(kLogTrace, "Exit rval 0x%x", rval);
    return rval;
}

namespace {

// 8 bytes of head and 24 entries of 16 bytes: 8 + 384 = 392.
const uint32_t kLaneTableSize = 392;
const uint32_t kMaxLanes = 24;
const uint8_t kExtPcieIoUnit = 0x1B;
const uint8_t kExtPcieDevice = 0x1D;

// One page through the reader; *page is owned by the caller, *length the bytes it holds.
uint32_t readInto(uint32_t ctrlId, uint8_t type, uint8_t ext, uint8_t number, uint32_t address, uint32_t size,
                  std::unique_ptr<uint8_t, FreeDeleter>* page, uint32_t* length) {
    // A null pointer after the call means that the allocation failed and outranks the returned
    // status. The reset also frees any page the caller's pointer held before.
    uint8_t* raw = nullptr;
    uint32_t rval = ReadPage(ctrlId, type, ext, number, address, kActionReadCurrent, &raw, size, length);
    page->reset(raw);
    if (raw == nullptr) return QX_ERR_MEMORY_ALLOC_FAILED;
    return rval;
}

// Turns a code into the bit of its position in the list: 4 in {2, 3, 4, 5} is at index 2 and gives
// 0x04. A code not in the list gives 0.
uint8_t bitOfRate(uint8_t code, const uint8_t (&codes)[4]) {
    for (uint8_t i = 0; i < 4; ++i)
        if (code == codes[i]) return static_cast<uint8_t>(1u << i);
    return 0;
}

// Joins four sources per lane: the two PCIe IO unit pages, the attached device's page and
// manufacturing page 7. The IO unit pages are required. Manufacturing page 7 supplies only the
// connector index, so when it can't be read the table is still filled and the failure is returned
// at the end.
uint32_t GetCtrlPcieConfigLaneConnectionInfo(QxLibCmdParam* packet, QX_DCMD_INPUT_S* input) {
    QXLOG(kLogTrace, "Entry");
    if (input == nullptr) {
        QXLOG(kLogError, "[plcp->pData] is NULL");
        return QX_ERR_INCORRECT_DATA_POINTER;
    }
    if (input->dataLength < kLaneTableSize) {
        QXLOG(kLogError, "dataTransferLength (0x%x) < VX_PCIE_LANE_CONNECTIONS (0x%x)", input->dataLength,
              kLaneTableSize);
        return QX_ERR_INCORRECT_DATA_SIZE;
    }
    if (input->pData == 0) {
        QXLOG(kLogError, "[pDcmdInput->pData] is NULL");
        return QX_ERR_INCORRECT_DATA_POINTER;
    }
    uint8_t* table = static_cast<uint8_t*>(pointerOf(input->pData));
    // Cleared before the controller is looked up, so even an invalid id leaves a table of zero
    // lanes.
    std::memset(table, 0, kLaneTableSize);
    if (GetCtrl(packet->ctrlId) == nullptr) return QX_ERR_INVALID_CTRL;
    std::unique_ptr<uint8_t, FreeDeleter> unit0, unit1, mfg7;
    uint32_t len0 = 0, len1 = 0, len7 = 0;
    uint32_t rval = readInto(packet->ctrlId, kPageTypeExtended, kExtPcieIoUnit, 0, 0, 36, &unit0, &len0);
    if (rval != QX_SUCCESS) {
        QXLOG(kLogError, "GetPcieIOUnitPage0 failed 0x%x", rval);
        return rval;
    }
    rval = readInto(packet->ctrlId, kPageTypeExtended, kExtPcieIoUnit, 1, 0, 32, &unit1, &len1);
    if (rval != QX_SUCCESS) {
        QXLOG(kLogError, "GetPcieIOUnitPage1 failed 0x%x", rval);
        return rval;
    }
    // Only an allocation failure ends the command here; another status is kept for the loop and
    // the return value.
    const uint32_t status = readInto(packet->ctrlId, 9, 0, 7, 0, 64, &mfg7, &len7);
    if (status == QX_ERR_MEMORY_ALLOC_FAILED) return status;
    const uint8_t* p0 = unit0.get();
    const uint8_t* p1 = unit1.get();
    // The table has room for 24 lanes: a longer page is cut there.
    uint32_t lanes = p0[12];
    if (lanes > kMaxLanes) lanes = kMaxLanes;
    wr32(table, 0, lanes);
    // Both lists run in the same order, so the rate bits in bytes 14 and 15 of an entry can be
    // compared directly.
    static const uint8_t kMaxRates[4] = {0x20, 0x30, 0x40, 0x50};
    static const uint8_t kNegotiated[4] = {2, 3, 4, 5};
    for (uint32_t i = 0; i < lanes; ++i) {
        uint8_t* e = table + 8 + 16 * i;
        const uint32_t at0 = 16 + 20 * i;
        const uint32_t at1 = 20 + 12 * i;
        // A lane's element counts only if all of it lies within the bytes held. With 36 bytes in
        // page 0, lane 0 ends exactly at 36 and is used, while lane 1 would need 56 and is
        // skipped.
        const bool has0 = at0 + 20 <= len0;
        const bool has1 = at1 + 12 <= len1;
        // These two values are the same for every lane and stay even when no page covers it.
        wr16(e, 8, 0xFFFF);
        e[12] = 7;
        if (has0) {
            std::unique_ptr<uint8_t, FreeDeleter> device;
            uint32_t lenD = 0;
            // The handle from the lane's element forms the address of the device page. At least 29
            // bytes are needed because byte 28 is read below. If the read fails, the lane keeps a
            // zero address and the loop goes on.
            uint16_t handle = rd16(p0, at0 + 8);
            if (readInto(packet->ctrlId, kPageTypeExtended, kExtPcieDevice, 0, 0x20000000u + handle, 56, &device,
                         &lenD) == QX_SUCCESS &&
                lenD >= 29) {
                std::memcpy(e, device.get() + 12, 8);
                e[10] = static_cast<uint8_t>((device.get()[28] & 0x0F) << 2);
            }
            // The low six bits move up by one, and bit 7 is set when bit 0x08 of the flags is
            // clear. A value of 5 with that flag clear gives 0x0A | 0x80 = 0x8A.
            e[13] = static_cast<uint8_t>((p0[at0] & 0x3F) << 1);
            if ((p0[at0 + 2] & 0x08) == 0) e[13] |= 0x80;
            e[15] = bitOfRate(p0[at0 + 3] & 0x0F, kNegotiated);
        }
        if (has1) {
            static const uint8_t kClock[4] = {1, 2, 3, 0};
            // Fills the two low bits, which the shift of the device value left free, so it has to
            // come after that assignment. A device value of 4 gives 0x10, and a clock code of 1
            // maps to 2, making 0x12.
            e[10] = static_cast<uint8_t>(e[10] | kClock[p1[at1 + 1] & 3]);
            e[14] = bitOfRate(p1[at1 + 3], kMaxRates);
        }
        const uint32_t at7 = 57 + 28 * i;
        // The page counts connectors from 1 and the table from 0. A byte of 0, a lane beyond the
        // page or a failed read all wrap to 0xFF.
        e[11] = static_cast<uint8_t>((status == QX_SUCCESS && at7 < len7 ? mfg7.get()[at7] : 0) - 1);
        QXLOG(kLogInfo, "laneIndex: 0x%x, lane->connectorIndex: 0x%x", i, e[11]);
    }
    return status;
}

}  // namespace

namespace {

const uint8_t kExtSasIoUnit = 0x10;
const uint8_t kExtSasPhy = 0x13;
const uint8_t kIoUnitClearErrorLog = 0x08;
const uint8_t kIoUnitPhyLoopback = 0x83;
// Drops the top bit before comparing, so 0x8008 is seen as the retry status 0x08.
const uint16_t kIocStatusMask = 0x7FFF;
const uint16_t kIocStatusRetry = 0x08;
const uint32_t kLoopbackRetryMs = 10000;
const uint32_t kLoopbackHead = 72;
const uint32_t kLoopbackPhy = 24;
const uint8_t kPhyDisabledFlags = 0x08;
const uint8_t kRate12G = 11;

// The first set is the verdict of a single phy, the second that of the whole test.
enum : uint8_t { kPhyPassed = 0, kPhyDisabled = 1, kPhyRate = 2, kPhyErrors = 4, kPhyClearFailed = 6 };
enum : uint8_t { kLoopbackPassed = 0, kLoopbackPhyFailed = 5 };

// The reply's IOC status, masked.
uint16_t iocStatusOf(const uint8_t* reply20) { return static_cast<uint16_t>(rd16(reply20, 14) & kIocStatusMask); }

// Clears each phy's error log, starts the loopback, waits, and then reads the counters. The logs
// have to be cleared first, or old errors would count against this run. The call blocks for the
// test time, plus ten seconds if the controller was busy.
uint32_t StartPhyLoopbackTest(QxLibCmdParam* packet, QX_DCMD_INPUT_S* input) {
    QXLOG(kLogTrace, "Entry");
    if (input == nullptr || input->pData == 0) {
        QXLOG(kLogError, "Error: pData is NULL");
        return QX_ERR_INCORRECT_DATA_POINTER;
    }
    const uint32_t ctrlId = packet->ctrlId;
    if (GetCtrl(ctrlId) == nullptr) {
        QXLOG(kLogError, "Error: Invalid ctrlId 0x%x", ctrlId);
        return QX_ERR_INVALID_CTRL;
    }
    // Only the low byte of the mailbox word counts. Above 180 is refused, while 0 and 1 are raised
    // to 2.
    uint32_t seconds = input->mbox[0] & 0xFF;
    if (seconds > 180) {
        QXLOG(kLogError, "Error: invalid time is provided for phy loop back - 0x%x", seconds);
        return QX_ERR_INVALID_OPERATION;
    }
    if (seconds < 2) seconds = 2;
    std::unique_ptr<uint8_t, FreeDeleter> mfg5, unit0;
    uint32_t len5 = 0, len0 = 0;
    uint32_t rval = readInto(ctrlId, 9, 0, 5, 0, 32, &mfg5, &len5);
    if (rval != QX_SUCCESS) {
        QXLOG(kLogError, "GetManufacturingPage5 failed rval 0x%x", rval);
        return rval;
    }
    // The phy count sets the buffer size needed: 8 phys take 72 + 24 * 8 = 264 bytes. A page too
    // short to hold the count gives 0 phys.
    const uint32_t phys = len5 > 4 ? mfg5.get()[4] : 0;
    if (input->dataLength < kLoopbackHead + kLoopbackPhy * phys) {
        QXLOG(kLogError, "Error: Invalid Input Size 0x%x", input->dataLength);
        return QX_ERR_INCORRECT_DATA_SIZE;
    }
    uint8_t* result = static_cast<uint8_t*>(pointerOf(input->pData));
    // Each phy has a 24-byte result after the head, so phy 2 starts at 72 + 48 = 120.
    auto phyResult = [&](uint32_t i) { return result + kLoopbackHead + kLoopbackPhy * i; };
    uint8_t reply[20];
    for (uint32_t i = 0; i < phys; ++i) {
        // A request that fails outright ends the command. An error status inside the reply
        // concerns only this phy and is recorded in its result.
        rval = DoIoUnitControlRequestResponse(static_cast<uint8_t>(i), ctrlId, kIoUnitClearErrorLog, reply);
        if (rval != QX_SUCCESS) return rval;
        const uint16_t status = iocStatusOf(reply);
        if (status != 0)
            QXLOG(kLogError, "maskedIOCStatus Failed for clear error log maskedIOCStatus 0x%x phy 0x%x", status, i);
        // This verdict is read again in the evaluation loop below, which upgrades or keeps it, so
        // it must be set for each phy here.
        phyResult(i)[1] = status != 0 ? kPhyClearFailed : kPhyPassed;
    }
    rval = DoIoUnitControlRequestResponse(0, ctrlId, kIoUnitPhyLoopback, reply);
    if (rval != QX_SUCCESS) return rval;
    uint16_t loopbackStatus = iocStatusOf(reply);
    // Busy is retried just once; if the second answer is busy too, that status ends up in the
    // overall result.
    if (loopbackStatus == kIocStatusRetry) {
        QXLOG(kLogInfo, "phy loopback busy, retrying in 10 seconds");
        QXMsSleep(kLoopbackRetryMs);
        rval = DoIoUnitControlRequestResponse(0, ctrlId, kIoUnitPhyLoopback, reply);
        if (rval != QX_SUCCESS) return rval;
        loopbackStatus = iocStatusOf(reply);
    }
    if (loopbackStatus != 0) QXLOG(kLogError, "phy loopback maskedIOCStatus 0x%x", loopbackStatus);
    QXMsSleep(seconds * 1000);
    rval = readInto(ctrlId, kPageTypeExtended, kExtSasIoUnit, 0, 0, 496, &unit0, &len0);
    if (rval != QX_SUCCESS) {
        QXLOG(kLogError, "GetSasIOUnitPage0 failed rval 0x%x", rval);
        return rval;
    }
    bool anyFailed = false;
    for (uint32_t i = 0; i < phys; ++i) {
        uint8_t* r = phyResult(i);
        const uint32_t at0 = 16 + 20 * i;
        const uint8_t flags = at0 + 2 < len0 ? unit0.get()[at0 + 2] : 0;
        const uint8_t rate = at0 + 3 < len0 ? static_cast<uint8_t>(unit0.get()[at0 + 3] & 0x0F) : 0;
        // The whole flag byte is compared, so other flags set beside this one don't count as
        // disabled. A disabled phy gets its verdict at once, replacing any clear failure, and its
        // counters aren't read.
        if (flags == kPhyDisabledFlags) {
            r[0] = 0x01;
            r[1] = kPhyDisabled;
        } else {
            std::unique_ptr<uint8_t, FreeDeleter> page1;
            uint32_t len1 = 0;
            rval = readInto(ctrlId, kPageTypeExtended, kExtSasPhy, 1, i, 28, &page1, &len1);
            if (rval != QX_SUCCESS) {
                QXLOG(kLogError, "GetSASPhyPage1 failed rval 0x%x", rval);
                return rval;
            }
            r[0] = 0x00;
            wr16(r, 2, rate);
            uint32_t counters[4];
            // The four counters are at bytes 12 to 27 of the page and go to bytes 4 to 19 of the
            // result. One that lies beyond the bytes held is reported as 0.
            for (uint32_t c = 0; c < 4; ++c) counters[c] = 12 + 4 * c + 4 <= len1 ? rd32(page1.get(), 12 + 4 * c) : 0;
            for (uint32_t c = 0; c < 4; ++c) wr32(r, 4 + 4 * c, counters[c]);
            // Only a phy that passed so far can be downgraded, so a clear failure stays visible.
            // The first two counters decide; the other two are just reported. The next line then
            // singles out the rate: rate 10 with errors ends as kPhyRate, rate 11 with errors as
            // kPhyErrors.
            if (r[1] == kPhyPassed && (counters[0] != 0 || counters[1] != 0 || rate != kRate12G)) r[1] = kPhyErrors;
            if (r[1] == kPhyErrors && rate != kRate12G) r[1] = kPhyRate;
        }
        if (r[1] != kPhyPassed) anyFailed = true;
    }
    // Any phy verdict other than passed, a disabled phy included, gives 5. A status from the
    // loopback request itself replaces that, so a controller that stayed busy gives 8.
    result[68] = anyFailed ? kLoopbackPhyFailed : kLoopbackPassed;
    if (loopbackStatus != 0) result[68] = static_cast<uint8_t>(loopbackStatus);
    result[69] = static_cast<uint8_t>(phys);
    QXLOG(kLogTrace, "Exit");
    // Success means only that the test ran and the results were stored; its outcome is in byte 68.
    return QX_SUCCESS;
}

}  // namespace

}  // namespace qxit
