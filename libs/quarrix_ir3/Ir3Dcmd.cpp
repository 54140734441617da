// Emulated firmware commands: manufacturing defaults, phy connections, connectors and the configuration-page
// record (full page access, or the plain read checked against the expected page lengths).
#include "libs/quarrix_ir3/Ir3Dcmd.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "libs/quarrix_ir3/Ir3Connectors.h"
#include "libs/quarrix_ir3/Ir3CtrlInfo.h"
#include "libs/quarrix_ir3/Ir3Debug.h"
#include "libs/quarrix_ir3/Ir3Pages.h"
#include "libs/quarrix_ir3/Ir3PdFwPrepare.h"
#include "libs/quarrix_ir3/Ir3System.h"
#include "qxcore/QxConnectors.h"
#include "qxcore/QxPages.h"

namespace qxir3 {

namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

uint8_t* blockData(const QX_DCMD_INPUT_S* input) {
    return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(input->pData));
}

// A page request for the page the record names.
void requestOf(const uint8_t* rec, uint32_t ctrlId, QX_CONFIG_PAGE_REQ_S* req) {
    std::memset(req, 0, sizeof(*req));
    PreparePageRequest(req, ctrlId, rec[23], rec[6], rec[22], rd32(rec, 24));
}

// One exchange of the record: the header request, then the action.
uint32_t fullPageOnce(uint32_t ctrlId, const QX_DCMD_INPUT_S* input, uint8_t* rec, qxcore::PageRecordExchange* x) {
    const uint32_t room = input->dataLength - kSasConfigPageHead;
    QX_CONFIG_PAGE_REQ_S req;
    requestOf(rec, ctrlId, &req);
    uint32_t rval = GetConfigPageSize(&req);
    x->headerFailed = rval != QX_SUCCESS || req.size == 0;
    if (x->headerFailed) {
        if (rval != QX_SUCCESS)
            QXDebugLog(
                "GetSASConfigPageFunc: Getting configuration page size failed. Page type = %x, Ext Page type = %x, "
                "Page number = %x \n",
                rec[23], rec[6], rec[22]);
        else
            QXDebugLog(
                "GetSASConfigPageFunc: Invalid configuration page requested. Page type = %x, Ext Page type = %x, Page "
                "number = %x\n",
                rec[23], rec[6], rec[22]);
        return rval != QX_SUCCESS ? rval : qxcore::kPageNotThere;
    }
    const bool extended = (rec[23] & 0xF) == kPageExtended;
    uint32_t requested = 4u * (extended ? rd16(rec, 4) : rec[21]);
    const bool callerGave = requested != 0;
    if (requested == 0) requested = room & ~3u;
    if (requested > room) requested = room;
    uint32_t pageLength = req.size;
    req.data = static_cast<uint8_t*>(std::calloc(1, pageLength));
    if (req.data == nullptr) {
        QXDebugLog("GetSASConfigPageFunc: Memory alloc failed");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    std::unique_ptr<uint8_t, FreeDeleter> owner(req.data);
    const uint8_t action = rec[0];
    switch (action) {
        case kActionHeader: {
            QXDebugLog("GetSASConfigPageFunc: MPI2_CONFIG_ACTION_PAGE_HEADER\n");
            // The header is asked again for the answer, and that request once more when it fails or
            // gives a shorter page than the exchange's own header did: the exchange is not asked
            // again for it.
            rval = qxcore::AskHeaderAgain(
                pageLength, [&] { return GetConfigPageSize(&req); }, [&] { return req.size; });
            x->settled = true;
            if (rval != QX_SUCCESS) {
                QXDebugLog("rvali while MPI2_CONFIG_ACTION_PAGE_HEADER is:%d\n", static_cast<int>(rval));
                QXDebugLog("GetSASConfigPageFunc: GetConfigPage failed. rval:0x%x\n ", rval);
                return rval;
            }
            QXDebugLog("GetSASConfigPageFunc: Buffer Size (0x%x) actual page Size (0x%x) \n", room, req.size);
            if (extended) wr16(rec, 4, rd16(req.request, 4));
            std::memcpy(rec + 20, req.request + 20, 4);
            std::memcpy(rec + kSasConfigPageHead, req.request + 20, room < 4 ? room : 4);
            return QX_SUCCESS;
        }
        case kActionReadCurrent:
        case kActionReadDefault:
        case kActionReadNvram: {
            QXDebugLog("The GetConfigPage Action = %d icp.dataLen 0x%x, pSasCfgPage->pageLength 0x%x\n", action,
                       req.size, rec[21]);
            rval = GetConfigPage(&req, action);
            owner.release();
            owner.reset(req.data);
            if (rval != QX_SUCCESS) {
                QXDebugLog("GetSASConfigPageFunc: GetConfigPage failed. rval:0x%x \n", rval);
                return rval;
            }
            // The page must bring what the record asks as far as its own header says it reaches:
            // a read cut at a shorter length (a short header's) is short.
            const uint32_t own = qxcore::PageOwnLength(req.data, req.size, extended);
            const uint32_t need = requested < own ? requested : own;
            if (req.size < need) {
                QXDebugLog("GetSASConfigPageFunc: page moved 0x%x bytes of 0x%x\n", req.size, need);
                qxcore::NotePageOutcome(req.request, false, qxcore::kPageShortAnswer);
                return qxcore::kPageShortAnswer;
            }
            if (extended) wr16(rec, 4, rd16(req.request, 4));
            uint32_t n = req.size < requested ? req.size : requested;
            std::memcpy(rec + kSasConfigPageHead, req.data, n);
            return QX_SUCCESS;
        }
        case kActionWriteCurrent:
        case kActionWriteNvram: {
            // A page whose header gives fewer bytes than the caller writes cannot take them.
            if (callerGave && pageLength < requested) {
                QXDebugLog("GetSASConfigPageFunc: page holds 0x%x bytes, 0x%x are written\n", pageLength, requested);
                qxcore::NotePageOutcome(req.request, false, qxcore::kPageShortAnswer);
                return qxcore::kPageShortAnswer;
            }
            QXDebugLog(
                "GetSASConfigPageFunc: sizeof(MPI2_CONFIG_PAGE_MAN_0) %x, pageSize %x, pDcmdInput->dataTransferLength "
                "%x reqPageLength 0x%x",
                32u, pageLength, input->dataLength, requested);
            QXDebugLog("GetSASConfigPageFunc:pSasCfgPage->pageLength 0x%x\n", rec[21]);
            QXDebugLog("GetSASConfigPageFunc:pSasCfgPage->extPageLength 0x%x\n", rd16(rec, 4));
            // The caller's bytes go over the page as the adapter holds it; a page that could not be
            // read is not written back.
            rval = GetConfigPage(&req, action == kActionWriteNvram ? kActionReadNvram : kActionReadCurrent);
            owner.release();
            owner.reset(req.data);
            if (rval != QX_SUCCESS) {
                QXDebugLog("GetSASConfigPageFunc: GetConfigPage failed. rval:0x%x \n", rval);
                return rval;
            }
            uint32_t n = req.size < requested ? req.size : requested;
            std::memcpy(req.data, rec + kSasConfigPageHead, n);
            x->written = true;
            return WriteConfigPage(&req, action);
        }
        default:
            // An action this command does not carry is refused rather than answered as done.
            return QX_ERR_INVALID_PARAMETER;
    }
}

uint32_t fullPageAccess(uint32_t ctrlId, const QX_DCMD_INPUT_S* input) {
    QXDebugLog("GetSASConfigPageFunc: Entry\n");
    if (input->dataLength < kSasConfigPageMin) {
        QXDebugLog("GetSASConfigPageFunc: dataTransferLength (%d) < VX_SAS_CONFIG_PAGE (%d)\n", input->dataLength,
                   kSasConfigPageMin);
        return QX_ERR_INCORRECT_DATA_SIZE;
    }
    uint8_t* rec = blockData(input);
    if (rec == nullptr) {
        QXDebugLog("GetSASConfigPageFunc: Input parameter to the command was NULL.\n");
        return QX_ERR_INCORRECT_DATA_POINTER;
    }
    // A header, read or write that fails before the write is sent is asked once more, its length
    // asked again; a write is sent once.
    qxcore::PageRecordExchange x;
    return qxcore::AskRecordOnceMore(
        &x, [&] { return fullPageOnce(ctrlId, input, rec, &x); },
        [&] { ForgetPage(ctrlId, rec[23], rec[6], rec[22], rd32(rec, 24)); });
}

uint32_t plainPageRead(uint32_t ctrlId, const QX_DCMD_INPUT_S* input) {
    QXDebugLog("GetSASConfigPageFunc: Entry\n");
    if (input->dataLength < kSasConfigPageMin) return QX_ERR_INCORRECT_DATA_SIZE;
    uint8_t* rec = blockData(input);
    if (rec == nullptr) {
        QXDebugLog("GetSASConfigPageFunc: Input parameter to the command was invalid.");
        return QX_ERR_INVALID_PARAMETER;
    }
    const bool extended = (rec[23] & 0xF) == kPageExtended;
    uint32_t expected = ExpectedPageLength(extended ? rec[6] : (rec[23] & 0xF), rec[22]);
    if (expected == 0) {
        QXDebugLog(
            "GetSASConfigPageFunc: Invalid configuration page requested. Page type = %x, Ext Page type = %x, Page "
            "number = %x",
            rec[23], rec[6], rec[22]);
        return QX_ERR_INVALID_CONFIG_PAGE;
    }
    const uint32_t room = input->dataLength - kSasConfigPageHead;
    if (expected > room) {
        QXDebugLog("GetSASConfigPageFunc: Insufficient data size");
        return QX_ERR_INCORRECT_DATA_SIZE;
    }
    QX_CONFIG_PAGE_REQ_S req;
    requestOf(rec, ctrlId, &req);
    req.size = expected;
    req.data = static_cast<uint8_t*>(std::calloc(1, expected));
    if (req.data == nullptr) {
        QXDebugLog("GetSASConfigPageFunc: Pointer to config page is null.");
        return QX_ERR_INCORRECT_DATA_POINTER;
    }
    uint32_t rval = qxcore::AskOnceMore(
        [&] {
            req.size = expected;
            return GetConfigPage(&req, kActionReadCurrent);
        },
        qxcore::PageAskedAgain, [&] { ForgetPageLength(&req); });
    std::unique_ptr<uint8_t, FreeDeleter> owner(req.data);
    if (rval != QX_SUCCESS) {
        QXDebugLog("GetSASConfigPageFunc: GetConfigPage failed. RetVal = %x", rval);
        return rval;
    }
    if (req.size > room) {
        QXDebugLog("GetSASConfigPageFunc: Buffer Size smaller than the actual page Size \n");
        return QX_ERR_INCORRECT_DATA_SIZE;
    }
    std::memcpy(rec + kSasConfigPageHead, req.data, req.size);
    return QX_SUCCESS;
}

}  // namespace

uint32_t SendDCMDPassthru(QxLibCmdParam* packet) {
    QXDebugLog("plcp->dataSize:%d QX_DCMD_INPUT_S :%d", packet->dataSize, 32);
    if (packet->dataSize < sizeof(QX_DCMD_INPUT_S)) return QX_ERR_INCORRECT_DATA_SIZE;
    const QX_DCMD_INPUT_S* input = static_cast<const QX_DCMD_INPUT_S*>(packetData(packet));
    if (input == nullptr) return QX_ERR_INCORRECT_DATA_POINTER;
    QXDebugLog("SendDCMDPassthru Opcode: %x\n", input->opcode);
    switch (input->opcode) {
        case VX_DCMD_CTRL_MFC_DEFAULTS_GET:
            return GetMFCDefaults(packet->ctrlId, blockData(input), input->dataLength);
        case VX_DCMD_SAS_CONFIG_GET_PHY_CONNECTIONS: {
            QXDebugLog("GetPHYConnections: Entry\n");
            uint8_t* table = blockData(input);
            if (table == nullptr) return QX_ERR_INCORRECT_DATA_POINTER;
            if (input->dataLength < kPhyConnectionsSize) return QX_ERR_INCORRECT_DATA_SIZE;
            uint32_t rval = GetSASPhyConnection(packet->ctrlId, table);
            if (rval == QX_SUCCESS) QXDebugLog("GetPHYConnections: Successfully Retrieved\n");
            return rval;
        }
        case VX_DCMD_SAS_CONFIG_GET_CONNECTORS:
            if (input->dataLength < qxcore::kConnectorTableSize) {
                QXDebugLog("GetControllerConnectorInfo: dataTransferLength (%d) < VX_SAS_CONNECTORS (%d)",
                           input->dataLength, qxcore::kConnectorTableSize);
                return QX_ERR_INCORRECT_DATA_SIZE;
            }
            return GetControllerConnectorInfo(packet->ctrlId, blockData(input));
        case VX_DCMD_CTRL_PD_FW_DOWNLOAD:
            return PrepareForPDFirmwareDownload(packet->ctrlId, input);
        case VX_DCMD_SAS_CONFIG_PAGE:
            if (packet->cmdParam_1b[8] == 1) return fullPageAccess(packet->ctrlId, input);
            return plainPageRead(packet->ctrlId, input);
        default:
            QXDebugLog("SendDCMDPassthru Default case.\n");
            return QX_ERR_INVALID_CMD;
    }
}

}  // namespace qxir3
