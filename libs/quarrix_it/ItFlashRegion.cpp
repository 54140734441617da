// Flash regions: the erase command's region table and the clean request.
#include "libs/quarrix_it/ItFlashRegion.h"

#include <cstring>

#include "libs/quarrix_it/ItLog.h"
#include "libs/quarrix_it/ItState.h"
#include "libs/quarrix_it/ItTransport.h"

namespace qxit {

namespace {

const uint8_t kFunctionToolbox = 0x17;
const uint8_t kToolClean = 0;
const uint32_t kCleanTimeout = 180;
const uint16_t kIocInvalidField = 0x0007;

// Clean flag word of each erase region code 1..10.
const uint32_t kRegionFlags[10] = {0x00000001, 0x08000000, 0x20000000, 0x40000000, 0x80000000,
                                   0x00000004, 0xC0000004, 0x02000000, 0x00000010, 0x00000008};

}  // namespace

uint32_t UseToolBoxToClean(uint32_t ctrlId, uint32_t flags) {
    QXLOG(kLogInfo, "flags = %x", flags);
    if (flags != kCleanPersistentPages && flags != kCleanPersistentRegion) return QX_ERR_CLEAN_FLAG_NOT_SENT;
    if (GetCtrl(ctrlId) == nullptr) return QX_ERR_INVALID_CTRL;
    uint8_t frame[16] = {0};
    frame[0] = kToolClean;
    frame[3] = kFunctionToolbox;
    wr32(frame, 12, flags);
    uint8_t reply[20] = {0};
    QX_MPI_IOCTL_S io = MpiExchange(ctrlId, frame, sizeof(frame), reply, sizeof(reply));
    io.timeout = kCleanTimeout;
    uint32_t rval = SendMpiIoctl(&io);
    if (rval != QX_SUCCESS) {
        QXLOG(kLogError, "Failed to erase man pages in persistent region");
        return rval;
    }
    const uint32_t status = rd16(reply, 14) & 0x7FFF;
    QXLOG(kLogInfo, "IOCStatus = %d", status);
    if (status == 0) return QX_SUCCESS;
    if (status == kIocInvalidField) QXLOG(kLogError, "Existing firmware does not support this operation");
    // Any refusal fails the clean, so that nothing is flashed over a region that was not erased.
    return QX_IOC_STATUS_BASE + status;
}

uint32_t ClearCtrlFlash(QxLibCmdParam* packet) {
    QXLOG(kLogTrace, "Entry");
    if (GetCtrl(packet->ctrlId) == nullptr) return QX_ERR_INVALID_CTRL;
    const uint8_t region = packet->cmdParam_1b[0];
    if (region < 1 || region > 10) {
        QXLOG(kLogError, "Invalid Erase Option!");
        QXLOG(kLogError, "Erase option 0x%x", 0u);
        QXLOG(kLogError, "Invalid erase flag 0x%x", 0u);
        return QX_ERR_INVALID_ERASE_OPTION;
    }
    const uint32_t flags = kRegionFlags[region - 1];
    QXLOG(kLogInfo, "Erase option 0x%x", flags);
    uint32_t rval = UseToolBoxToClean(packet->ctrlId, flags);
    if (rval != QX_SUCCESS)
        QXLOG(kLogError, "Clear Flash Failed 0x%x", rval);
    else
        QXLOG(kLogInfo, "Clear Flash Successful");
    QXLOG(kLogTrace, "Exit retVal 0x%x", rval);
    return rval;
}

}  // namespace qxit
