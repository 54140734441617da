// Preparation of a device firmware download: the adapter keeps a device that resets while it
// activates new microcode, by non-zero missing delays in SAS IO unit page 1.
#include <cstdlib>
#include <cstring>

#include "libs/quarrix_it/ItDcmd.h"
#include "libs/quarrix_it/ItDeviceCache.h"
#include "libs/quarrix_it/ItLog.h"
#include "libs/quarrix_it/ItPages.h"
#include "libs/quarrix_it/ItPassthru.h"
#include "libs/quarrix_it/ItState.h"

namespace qxit {

namespace {

const uint8_t kExtSasIoUnit = 0x10;
const uint32_t kSasIoUnit1Size = 32;
const uint8_t kReportMissingDelay = 60;
const uint8_t kIoMissingDelay = 25;
// Page attributes in the high half of the header's page type.
const uint8_t kPageChangeable = 0x10;
const uint8_t kPagePersistent = 0x20;

struct FreeOnExit {
    uint8_t*& p;
    ~FreeOnExit() { std::free(p); }
};

}  // namespace

uint32_t SetIOUnitPage1(uint32_t ctrlId, uint8_t* page) {
    QXLOG(kLogTrace, "Entry ReportDeviceMissingDelay: 0x%x IODeviceMissingDelay: 0x%x", page[18], page[19]);
    if (page[18] == 0) page[18] = kReportMissingDelay;
    if (page[19] == 0) page[19] = kIoMissingDelay;
    QX_CONFIG_PAGE_REQ_S req;
    std::memset(&req, 0, sizeof(req));
    PreparePageRequest(&req, ctrlId, kPageTypeExtended, kExtSasIoUnit, 1, 0);
    uint32_t rval = GetConfigPageSize(&req);
    const uint8_t attributes = req.request[23] & 0xF0;
    // A read-only page keeps its delays: the adapter would refuse the write.
    if (rval == QX_SUCCESS && (attributes == kPageChangeable || attributes == kPagePersistent)) {
        wr16(page, 4, rd16(req.request, 4));
        page[6] = kExtSasIoUnit;
        req.pData = page;
        req.dataLen = kSasIoUnit1Size;
        rval = WriteConfigPage(&req, kActionWriteCurrent);
    }
    QXLOG(kLogTrace, "Exit rval: 0x%X", rval);
    return rval;
}

uint32_t PrepareForPDFirmwareDownload(QxLibCmdParam* packet, QX_DCMD_INPUT_S* input) {
    if (input->pData == 0) {
        QXLOG(kLogError, "Error: pData is NULL");
        return QX_ERR_INCORRECT_DATA_POINTER;
    }
    QX_IT_CTRL_S* slot = GetCtrl(packet->ctrlId);
    if (slot == nullptr) return QX_ERR_INVALID_CTRL;
    uint16_t deviceId = static_cast<uint16_t>(input->mbox[0] & 0xFFFF);
    QX_IT_PD_INFO_S* e = FindPdById(slot, deviceId);
    if (e == nullptr) return kErrDeviceGone;
    QXLOG(kLogInfo, "physDiskNum 0x%x", e->physDiskNum);
    uint8_t* page = nullptr;
    FreeOnExit release{page};
    uint32_t length = 0;
    uint32_t rval = ReadPage(packet->ctrlId, kPageTypeExtended, kExtSasIoUnit, 1, 0, kActionReadCurrent, &page,
                             kSasIoUnit1Size, &length);
    if (page == nullptr) return QX_ERR_MEMORY_ALLOC_FAILED;
    if (rval != QX_SUCCESS || length < kSasIoUnit1Size) {
        QXLOG(kLogError, "GetSasIOUnitPage1 failed rval 0x%x", rval);
        return rval != QX_SUCCESS ? rval : QX_ERR_INVALID_CONFIG_PAGE;
    }
    if (page[18] != 0 && page[19] != 0) return QX_SUCCESS;
    rval = SetIOUnitPage1(packet->ctrlId, page);
    if (rval != QX_SUCCESS) QXLOG(kLogError, "SetIOUnitPage1 failed rval 0x%x", rval);
    return rval;
}

}  // namespace qxit
