// PSoC channel operations over the two-wire read/write tool of the toolbox request.
#include "libs/quarrix_it/ItPsoc.h"

#include <cstring>

#include "libs/quarrix_it/ItLog.h"
#include "libs/quarrix_it/ItOs.h"
#include "libs/quarrix_it/ItState.h"
#include "libs/quarrix_it/ItTransport.h"

namespace qxit {

namespace {

const uint8_t kToolTwoWire = 3;
const uint8_t kFunctionToolbox = 0x17;
enum : uint8_t { kActionRead = 0x01, kActionWrite = 0x02, kActionReserve = 0x10, kActionRelease = 0x11 };
const uint8_t kChannelAddress[4] = {0xE1, 0x01, 0x6E, 0x00};
const uint8_t kVersionAddress[4] = {0xE2, 0x01, 0x60, 0x00};
const uint32_t kVersionSize = 8;
const uint32_t kReadDelayMs = 50;

// One request of the tool; data goes out (write) or in (read) through buffer.
uint32_t istwi(const char* name, uint32_t ctrlId, uint8_t action, const uint8_t* address, uint8_t* buffer,
               uint32_t size) {
    if (GetCtrl(ctrlId) == nullptr) {
        QXLog(kLogError, "%s: pCtrl is NULL, ctrlId 0x%x", name, ctrlId);
        return QX_ERR_INVALID_CTRL;
    }
    uint8_t frame[60] = {0};
    frame[0] = kToolTwoWire;
    frame[3] = kFunctionToolbox;
    frame[7] = 1;
    frame[21] = action;
    if (action == kActionWrite) wr16(frame, 24, static_cast<uint16_t>(size));
    if (action == kActionRead) wr16(frame, 26, static_cast<uint16_t>(size));
    std::memcpy(frame + 32, address, 4);
    uint8_t reply[28] = {0};
    QX_MPI_IOCTL_S io = MpiExchange(ctrlId, frame, action == kActionReserve || action == kActionRelease ? 60 : 48,
                                    reply, sizeof(reply));
    if (action == kActionWrite) {
        io.pDataWrite = buffer;
        io.dataWriteSize = size;
    } else if (action == kActionRead) {
        io.pDataRead = buffer;
        io.dataReadSize = size;
    }
    uint32_t rval = SendMpiIoctl(&io);
    if (rval != QX_SUCCESS) {
        QXLog(kLogError, "%s: failed while programming PSOC", name);
        return rval;
    }
    const uint32_t masked = rd16(reply, 14) & 0x7FFF;
    if (masked != 0) {
        QXLog(kLogError, "%s: reqStatus == 1 : PSOC Programming failed, maskedIOCStatus=0x%x", name, masked);
        return QX_IOC_STATUS_BASE + masked;
    }
    return QX_SUCCESS;
}

// Read and write carry the packet's buffer; none may be empty, none larger than the frame's field.
uint32_t transfer(const char* name, QxLibCmdParam* packet, uint8_t action) {
    QXLog(kLogTrace, action == kActionRead ? "%s: Entry" : "%s: Entry ", name);
    if (packet == nullptr || packet->pData == 0 || packet->dataSize == 0) {
        QXLog(kLogError, "%s: Either plcp or pData/dataSize was NULL", name);
        return QX_ERR_INCORRECT_DATA_POINTER;
    }
    if (packet->dataSize > kPsocMaxTransfer) return QX_ERR_INCORRECT_DATA_SIZE;
    if (action == kActionRead) QXMsSleep(kReadDelayMs);
    uint32_t rval = istwi(name, packet->ctrlId, action, kChannelAddress, static_cast<uint8_t*>(packetData(packet)),
                          packet->dataSize);
    QXLog(kLogTrace, "%s: Exit rval=%d ", name, rval);
    return rval;
}

// Reserve or release the bus: no data.
uint32_t busStep(const char* name, QxLibCmdParam* packet, uint8_t action) {
    QXLog(kLogTrace, "%s: Entry ", name);
    if (packet == nullptr) {
        QXLog(kLogError, "%s: plcp was NULL", name);
        return QX_ERR_INCORRECT_DATA_POINTER;
    }
    uint32_t rval = istwi(name, packet->ctrlId, action, kChannelAddress, nullptr, 0);
    if (action == kActionReserve)
        QXLog(kLogTrace, "%s: Exit ", name);
    else
        QXLog(kLogTrace, "%s: Exit rval=0x%x ", name, rval);
    return rval;
}

}  // namespace

uint32_t psocReserveChannel(QxLibCmdParam* packet) { return busStep("psocReserveChannel", packet, kActionReserve); }

uint32_t psocReleaseChannel(QxLibCmdParam* packet) { return busStep("psocReleaseChannel", packet, kActionRelease); }

uint32_t psocIstwiRead(QxLibCmdParam* packet) { return transfer("psocIstwiRead", packet, kActionRead); }

uint32_t psocIstwiWrite(QxLibCmdParam* packet) { return transfer("psocIstwiWrite", packet, kActionWrite); }

uint32_t psocReadVersion(uint32_t ctrlId, uint8_t* buffer) {
    const char* name = "psocReadVersion";
    QXLog(kLogTrace, "%s: Entry", name);
    if (GetCtrl(ctrlId) == nullptr) {
        QXLog(kLogError, "%s: pCtrl is NULL, ctrlId %d", name, ctrlId);
        return QX_ERR_INVALID_CTRL;
    }
    uint32_t rval = istwi(name, ctrlId, kActionRead, kVersionAddress, buffer, kVersionSize);
    QXLog(kLogTrace, "%s: Exit rval=0x%x ", name, rval);
    return rval;
}

uint32_t PsocOperation(QxLibCmdParam* packet) {
    const char* name = "PsocOperation";
    QXLog(kLogTrace, "%s: Entry ", name);
    if (packet == nullptr) {
        QXLog(kLogError, "%s: plcp was NULL", name);
        return QX_ERR_INCORRECT_DATA_POINTER;
    }
    const uint32_t operation = rd32(packet->cmdParam_1b, 16);
    uint32_t rval;
    switch (operation) {
        case kPsocReserve:
            rval = psocReserveChannel(packet);
            break;
        case kPsocRelease:
            rval = psocReleaseChannel(packet);
            break;
        case kPsocRead:
            rval = psocIstwiRead(packet);
            break;
        case kPsocWrite:
            rval = psocIstwiWrite(packet);
            break;
        case 4:
            QXLog(kLogError, "%s: Unsupported PSOC operation 0x%x", name, operation);
            return QX_ERR_INVALID_OPERATION;
        default:
            QXLog(kLogError, "%s: Invalid PSOC operation 0x%x", name, operation);
            return QX_ERR_INVALID_OPERATION;
    }
    QXLog(kLogTrace, "%s: Exit rval 0x%x ", name, rval);
    return rval;
}

}  // namespace qxit
