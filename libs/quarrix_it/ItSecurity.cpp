// The security control requests (toolbox tool 9) behind the certificate-slot DCMDs, and the
// out-of-band state read from a device page request.
#include "libs/quarrix_it/ItSecurity.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "libs/quarrix_it/ItLog.h"
#include "libs/quarrix_it/ItPages.h"
#include "libs/quarrix_it/ItState.h"
#include "libs/quarrix_it/ItTransport.h"

namespace qxit {

namespace {

const uint32_t kSecRequestSize = 44;
const uint32_t kSecReplySize = 24;
const uint8_t kToolSecurityControl = 9;
const uint8_t kFunctionToolbox = 0x17;
enum : uint8_t { kOpExportCsr = 1, kOpImportChain = 2, kOpSlotManagement = 3 };
const uint32_t kChainBytes = 4096;
const uint32_t kCsrRoom = 1024;
const uint32_t kSubjectRoom = 256;
const uint32_t kTimeoutSeconds = 180;
const uint16_t kIocUnsupported = 7;
const uint16_t kIocInvalidState = 8;
enum : uint32_t { kStateReset = 0, kStateNotReady = 11, kStateOperational = 12 };
const uint32_t kNotReady = 0xF0001;
// The end of a device enumeration: the firmware answered, there is just no device.
const uint32_t kNoDevice = QX_IOC_STATUS_BASE | 0x22;
const uint8_t kExtSasDevice = 0x12;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<uint8_t, FreeDeleter>;

uint8_t* zeroed(uint32_t size) { return static_cast<uint8_t*>(std::calloc(1, size == 0 ? 1 : size)); }

uint8_t* recordOf(QX_DCMD_INPUT_S* input) { return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(input->pData)); }

// The checks every slot handler makes before it touches the controller.
uint32_t checkInput(QxLibCmdParam* packet, QX_DCMD_INPUT_S* input, uint32_t size, const char* record) {
    if (input->dataLength < size) {
        QXLog(kLogError, "%s: dataTransferLength (0x%x) < %s (0x%x)", __func__, input->dataLength, record, size);
        return QX_ERR_INCORRECT_DATA_SIZE;
    }
    if (input->pData == 0) {
        QXLog(kLogError, "%s: [pDcmdInput->pData] is NULL", __func__);
        return QX_ERR_INCORRECT_DATA_POINTER;
    }
    if (GetCtrl(packet->ctrlId) == nullptr) return QX_ERR_INVALID_CTRL;
    return QX_SUCCESS;
}

// One security control exchange; *ioc receives the reply's masked IOC status.
uint32_t sendSecurityControl(uint32_t ctrlId, const uint8_t* request, uint8_t* reply, void* dataWrite,
                             uint32_t writeSize, void* dataRead, uint32_t readSize, uint16_t* ioc) {
    QX_MPI_IOCTL_S io = MpiExchange(ctrlId, const_cast<uint8_t*>(request), kSecRequestSize, reply, kSecReplySize);
    io.timeout = kTimeoutSeconds;
    io.pDataWrite = dataWrite;
    io.dataWriteSize = writeSize;
    io.pDataRead = dataRead;
    io.dataReadSize = readSize;
    uint32_t rval = SendMpiIoctl(&io);
    *ioc = static_cast<uint16_t>(rd16(reply, 14) & 0x7FFF);
    return rval;
}

void fillRequest(uint8_t* request, const uint8_t* record, uint8_t operation) {
    std::memset(request, 0, kSecRequestSize);
    request[0] = kToolSecurityControl;
    request[3] = kFunctionToolbox;
    request[12] = record[0];
    request[13] = record[1];
    request[14] = operation;
}

// A refusal of the firmware: unsupported (7), invalid state (8) and every other non-zero status
// become 0x4000 plus the status.
uint32_t mapIoc(uint16_t ioc, const char* name) {
    QXLog(kLogInfo, "%s: IOCStatus = %d", name, ioc);
    if (ioc == kIocUnsupported || ioc == kIocInvalidState)
        QXLog(kLogError, "%s: Existing firmware does not support this operation", name);
    return ioc == 0 ? QX_SUCCESS : QX_IOC_STATUS_BASE | ioc;
}

}  // namespace

uint32_t SlotManagement(QxLibCmdParam* packet, QX_DCMD_INPUT_S* input) {
    QXLOG(kLogTrace, "Entry");
    uint32_t rval = checkInput(packet, input, kSlotMgmtRecordSize, "VX_CTRL_PSEC_SLOT_MGMT_REQ");
    if (rval != QX_SUCCESS) return rval;
    uint8_t request[kSecRequestSize];
    uint8_t reply[kSecReplySize] = {0};
    fillRequest(request, recordOf(input), kOpSlotManagement);
    wr32(request, 16, 0x0000FFFF);
    uint16_t ioc = 0;
    rval = sendSecurityControl(packet->ctrlId, request, reply, nullptr, 0, nullptr, 0, &ioc);
    if (rval != QX_SUCCESS) {
        QXLOG(kLogError, "Failed to manage certificate slots");
        return rval;
    }
    return mapIoc(ioc, __func__);
}

uint32_t ImportCertificateChain(QxLibCmdParam* packet, QX_DCMD_INPUT_S* input) {
    QXLOG(kLogTrace, "Entry");
    uint32_t rval = checkInput(packet, input, kChainRecordSize, "VX_CTRL_PSEC_CER_CHAIN_REQ");
    if (rval != QX_SUCCESS) return rval;
    const uint8_t* record = recordOf(input);
    Buffer chain(zeroed(kChainBytes));
    if (!chain) {
        QXLOG(kLogError, "Memory alloc failed");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    std::memcpy(chain.get(), record + 8, kChainBytes);
    uint8_t request[kSecRequestSize];
    uint8_t reply[kSecReplySize] = {0};
    fillRequest(request, record, kOpImportChain);
    wr32(request, 16, record[2] & 0x01);
    request[32] = 0x2C;
    wr32(request, 36, kChainBytes);
    QXHexDump(kLogData, "pCerChainReq->cerChainData", record + 8, kChainBytes);
    QXHexDump(kLogData, "mpiIoctl.pMessageFrame", request, kSecRequestSize);
    uint16_t ioc = 0;
    rval = sendSecurityControl(packet->ctrlId, request, reply, chain.get(), kChainBytes, nullptr, 0, &ioc);
    if (rval != QX_SUCCESS) {
        QXLOG(kLogError, "Failed to Import Certificate Chain");
        return rval;
    }
    return mapIoc(ioc, __func__);
}

uint32_t ExportCSR(QxLibCmdParam* packet, QX_DCMD_INPUT_S* input) {
    QXLOG(kLogTrace, "Entry");
    uint32_t rval = checkInput(packet, input, kCsrRecordSize, "VX_CTRL_PSEC_CSR_REQ_RES");
    if (rval != QX_SUCCESS) return rval;
    uint8_t* record = recordOf(input);
    const uint16_t subjectLength = rd16(record, 16);
    // The subject lies in its 256-byte area of the record.
    if (subjectLength > kSubjectRoom) return QX_ERR_INCORRECT_DATA_SIZE;
    Buffer subject(zeroed(subjectLength));
    Buffer csr(zeroed(kCsrRoom));
    if (!subject || !csr) {
        QXLOG(kLogError, "Memory alloc failed");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    std::memcpy(subject.get(), record + 24, subjectLength);
    uint8_t request[kSecRequestSize];
    uint8_t reply[kSecReplySize] = {0};
    fillRequest(request, record, kOpExportCsr);
    wr32(request, 16, rd32(record, 8));
    wr32(request, 20, rd32(record, 12));
    request[32] = 0x2C;
    request[33] = 0x38;
    wr32(request, 36, subjectLength);
    wr32(request, 40, kCsrRoom);
    QXHexDump(kLogData, "mpiIoctl.pDataWrite", subject.get(), subjectLength);
    QXHexDump(kLogData, "mpiIoctl.pMessageFrame", request, kSecRequestSize);
    uint16_t ioc = 0;
    rval = sendSecurityControl(packet->ctrlId, request, reply, subject.get(), subjectLength, csr.get(), kCsrRoom, &ioc);
    if (rval != QX_SUCCESS) {
        QXLOG(kLogError, "Failed to Export CSR");
        return rval;
    }
    QXHexDump(kLogData, "pSecCntrlReply", reply, kSecReplySize);
    rval = mapIoc(ioc, __func__);
    if (rval != QX_SUCCESS) return rval;
    const uint32_t length = rd32(reply, 20) & 0xFFFF;
    // A CSR longer than the read buffer and the record's CSR area is refused; nothing is copied.
    if (length > kCsrRoom) {
        QXLOG(kLogError, "CSR length 0x%x exceeds 0x%x", length, kCsrRoom);
        return QX_ERR_INCORRECT_DATA_SIZE;
    }
    QXHexDump(kLogData, "mpiIoctl.pDataRead", csr.get(), length);
    wr16(record, 280, static_cast<uint16_t>(length));
    std::memcpy(record + 288, csr.get(), length);
    return QX_SUCCESS;
}

uint32_t GetOOBStatus(QxLibCmdParam* packet, QX_DCMD_INPUT_S* input) {
    QXLOG(kLogTrace, "Entry");
    if (packet == nullptr || input == nullptr) {
        QXLOG(kLogError, "Either plcp or pData was NULL");
        return QX_ERR_INCORRECT_DATA_POINTER;
    }
    if (input->dataLength < kOobStateSize) {
        QXLOG(kLogError, "dataTransferLength (0x%x) < MFI_REG_STATE (0x%x)", input->dataLength, kOobStateSize);
        return QX_ERR_INCORRECT_DATA_SIZE;
    }
    if (input->pData == 0) {
        QXLOG(kLogError, "Input parameter to the command was NULL.");
        return QX_ERR_INCORRECT_DATA_POINTER;
    }
    uint8_t* state = recordOf(input);
    wr32(state, 0, kStateReset);
    uint8_t* page = nullptr;
    uint32_t length = 0;
    QXLOG(kLogInfo, "GetSASDevicePage0 for devHandle 0x%x", 0xFFFFu);
    uint32_t rval =
        ReadPage(packet->ctrlId, kPageTypeExtended, kExtSasDevice, 0, 0xFFFF, kActionReadCurrent, &page, 56, &length);
    Buffer held(page);
    if (page == nullptr) {
        QXLOG(kLogError, "Memory alloc pDevPage0 failed");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    if (rval == kNotReady) {
        wr32(state, 0, kStateNotReady);
        QXLOG(kLogInfo, "Controller is not ready,controller state: 0x%x", kStateNotReady);
        return QX_SUCCESS;
    }
    if (rval != QX_SUCCESS && rval != kNoDevice) {
        QXLOG(kLogInfo, "Controller might have reset,controller state: 0x%x", kStateReset);
        return rval;
    }
    wr32(state, 0, kStateOperational);
    QXLOG(kLogInfo, "Controller is operational, controller state: 0x%x", kStateOperational);
    QXLOG(kLogTrace, "Exit rval:0x%x", 0u);
    return QX_SUCCESS;
}

}  // namespace qxit
