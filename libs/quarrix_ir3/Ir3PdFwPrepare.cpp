// Preparing a drive firmware download: SAS IO unit page 1's device-missing delays, then RAID
// action 0x15 on a volume member's physical disk number.
#include "libs/quarrix_ir3/Ir3PdFwPrepare.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "libs/quarrix_ir3/Ir3Debug.h"
#include "libs/quarrix_ir3/Ir3DeviceCache.h"
#include "libs/quarrix_ir3/Ir3LogicalDrives.h"
#include "libs/quarrix_ir3/Ir3Pages.h"
#include "libs/quarrix_ir3/Ir3Status.h"
#include "libs/quarrix_ir3/Ir3System.h"

namespace qxir3 {

namespace {

const uint32_t kIoUnitPage1Size = 32;
const uint8_t kDefaultTimeout = 10;

// A RAID action refusal as the preparation reports it.
uint32_t preparationStatus(uint32_t rval) {
    // Statuses outside the IOC range pass through unchanged; within it the base bits are removed
    // first, so the cases compare the bare IOC code. IOC codes with no case keep their full value.
    if ((rval & 0xF000) != QX_IOC_STATUS_BASE) return rval;
    switch (rval & ~QX_IOC_STATUS_BASE) {
        case 7:
            return 3;
        case 8:
            return 50;
        case 2:
            return 7;
        default:
            return rval;
    }
}

}  // namespace

// Changes the caller's page in place, then asks for the page header again to learn whether the
// page may be written. With another attribute nothing is sent, and the result is that of the
// length request.
uint32_t SetIOUnitPage1(uint32_t ctrlId, uint8_t* page1, uint32_t length) {
    QXDebugLog("SetIOUnitPage1: ReportDeviceMissingDelay: %d IODeviceMissingDelay: %d\n", page1[18], page1[19]);
    // Each delay is replaced separately, so a non-zero one keeps its value: 0 and 40 become 60 and
    // 40.
    if (page1[18] == 0) page1[18] = 60;
    if (page1[19] == 0) page1[19] = 25;
    QX_CONFIG_PAGE_REQ_S req;
    std::memset(&req, 0, sizeof(req));
    PreparePageRequest(&req, ctrlId, kPageExtended, kExtSasIoUnit, 1, 0);
    uint32_t rval = GetConfigPageSize(&req);
    // The high nibble of the header's type byte holds the page attribute; the low nibble is the
    // page type and is masked off.
    const uint8_t attribute = req.request[23] & 0xF0;
    if (rval == QX_SUCCESS && (attribute == 0x10 || attribute == 0x20)) {
        // The header in the page must agree with the request, so its length and extended type are
        // taken from there before the write.
        wr16(page1, 4, rd16(req.request, 4));
        page1[6] = kExtSasIoUnit;
        // The whole page as read goes back: its phy entries stay as they were.
        req.data = page1;
        req.size = length;
        rval = WriteConfigPage(&req, kActionWriteCurrent);
    }
    QXDebugLog("SetIOUnitPage1: rval: 0x%X\n", rval);
    return rval;
}

// Runs in two stages: the delays are repaired for any known drive, then a RAID member also gets
// the firmware update action. A failure in the first stage ends the call before the action is
// sent.
uint32_t PrepareForPDFirmwareDownload(uint32_t ctrlId, const QX_DCMD_INPUT_S* input) {
    const uint8_t* data = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(input->pData));
    if (data == nullptr) return QX_ERR_INCORRECT_DATA_POINTER;
    if (GetCtrl(ctrlId) == nullptr) {
        QXDebugLog("PrepareForPDFirmwareDownload: pCtrl is NULL, ctrlId %d\n", ctrlId);
        return QX_ERR_INVALID_CTRL;
    }
    QX_IR_PD_INFO_S pd;
    if (!GetPdByDeviceId(ctrlId, static_cast<uint16_t>(input->mbox[0]), &pd)) return QX_ERR_DEVICE_NOT_FOUND;
    QXDebugLog("PrepareForPDFirmwareDownload: physDiskNum: %d\n", pd.physDiskNum);
    uint8_t* page = static_cast<uint8_t*>(std::calloc(1, kIoUnitPage1Size));
    if (page == nullptr) {
        QXDebugLog("PrepareForPDFirmwareDownload: Memory alloc failed\n");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    uint32_t length = 0;
    // The page is passed by address because the reader may replace the buffer, so the pointer
    // freed later is the current one. The need of 20 bytes covers the two delays at 18 and 19.
    uint32_t rval = ReadPage(ctrlId, kPageExtended, kExtSasIoUnit, 1, 0, &page, kIoUnitPage1Size, &length, 20);
    if (rval != QX_SUCCESS) {
        QXDebugLog("PrepareForPDFirmwareDownload: GetSasIOUnitPage1 failed rval %d\n", rval);
        std::free(page);
        return rval;
    }
    QXDebugLog("PrepareForPDFirmwareDownload: ReportDeviceMissingDelay: %d IODeviceMissingDelay: %d\n", page[18],
               page[19]);
    if (page[18] == 0 || page[19] == 0) {
        // The length never falls below the 32 bytes allocated here, and a longer page is written
        // back in full.
        rval = SetIOUnitPage1(ctrlId, page, length > kIoUnitPage1Size ? length : kIoUnitPage1Size);
        if (rval != QX_SUCCESS) QXDebugLog("PrepareForPDFirmwareDownload: SetIOUnitPage1 failed rval %d\n", rval);
    }
    std::free(page);
    // A drive outside any volume has no physical disk number to address, so its preparation ends
    // with the page.
    if (rval != QX_SUCCESS || pd.physDiskNum == kNotRaidMember) return rval;
    // The timeout byte lies inside the caller's data only when it sent two bytes or more.
    const uint8_t timeout = input->dataLength >= 2 && data[1] != 0 ? data[1] : kDefaultTimeout;
    // The action word has 1 in its low byte and the timeout in the next: the default of 10 gives
    // 0x0A01.
    rval = SendRaidAction(ctrlId, kActionDeviceFwUpdateMode, 0, pd.physDiskNum, 1u | timeout << 8, nullptr);
    QXDebugLog("PrepareForPDFirmwareDownload: rval from RaidActionRequest : %d\n", rval);
    return preparationStatus(rval);
}

}  // namespace qxir3
