// Certificate-slot operations of IT-family adapters and the texts of their statuses.
#include <cstring>

#include "commands/common/ITUtils.h"
#include "firmware/QxLibCmd.h"
#include "log/DebugLog.h"

namespace {

const uint32_t kOpCsrExport = 0x01300100;
const uint32_t kOpChainImport = 0x01300200;
const uint32_t kOpSlotMgmt = 0x01300300;
const uint32_t kSlotMgmtSize = 8, kCsrRecordSize = 1312, kChainRecordSize = 4104;

struct StatusText {
    int status;
    const char* text;
};

// Firmware statuses (below 256), controller replies (0x4000 + IOC status) and library statuses.
const StatusText kStatusTexts[] = {
    {0, ""},
    {3, "User specified size is greater than whole image size"},
    {14, "Cannot allocate memory"},
    {15, "Flash download already in progress"},
    {16, "Flash operation failed; See event log for details"},
    {17, "Image corrupted "},
    {18, "Firmware Image download not complete"},
    {19, "Firmware OPEN was not done"},
    {20, "Flash not issued"},
    {89, "To complete the requested operation, please reset the controller."},
    {105, "Newly flashed FW does not support OFU. System reboot is required..."},
    {164, "Imported certificate chain failed firmware validation"},
    {165, "Contents of the specifed slot cannot be altered"},
    {166, "Import initiated without export or another import in process"},
    {167, "Another export operation in process"},
    {168, "Config page read command failed."},
    {169, "Failed to authenticate due to invalid key pair or certificate"},
    {0x4002, "Controller is busy. Please retry after sometime"},
    {0x4008, "Invalid state."},
    {0x4080, "Import initiated without export or another import in process."},
    {0x4081, "Another export operation in process."},
    {0x40C0, "Imported certificate chain failed firmware validation."},
    {0x40C1, "Cannot seal the slot."},
    {0x40C2, "Contents of the specifed slot cannot be altered."},
    {0x800A, "Invalid controller"},
    {0x800B, "Incorrect data pointer"},
    {0x800C, "Incorrect data size"},
    {0x800F, "The firmware flash image is invalid"},
    {0x8010, "Invalid Flash Image Signature"},
    {0x8011, "Invalid Flash Image Size"},
    {0x8012, "Invalid Flash Image FW Section"},
    {0x8013, "Invalid Flash Image BIOS Section"},
    {0x8014, "Invalid Flash Image Boot Block Section"},
    {0x8015, "Memory allocation failed"},
    {0x8044, "Unsupported flash type"},
    {0x8047, "Controller Slot mapping is changed. Firmware download is not allowed."},
    {0x8109, "Invalid Flash Image Check Sum"},
    {0x810A, "Invalid Flash Image Product Id"},
    {0x810B, "Invalid Flash Image NVDATA"},
    {0x810C, "Invalid Flash Image BIOS Signature"},
    {0x810D, "Invalid Flash Image BIOS Check Sum"},
    {0x810E, "Invalid BIOS Flash Image. Possible reasons may be due to invalid PCI Device Id, PCI type or PCIR offset"},
    {0x8135, "Controller is in invalid state. Please flash the firmware."},
    {0x8157, "Reset controller failed. Please restart the system."},
    {0x8160, "CRITICAL! Flash successful. Please power cycle the system for the changes to take effect"},
};

int sendSlotCommand(uint8_t type, uint32_t ctrlId, uint32_t opcode, uint8_t direction, uint8_t* record, uint32_t size) {
    return ITUtils::sendPageRecord(type, ctrlId, opcode, direction, record, size, 0);
}

}  // namespace

std::string retrieveQXErrorString(int status) {
    for (const StatusText& row : kStatusTexts)
        if (row.status == status) return row.text;
    return "Invalid data";
}

int ITUtils::setInvalidateSlot(uint8_t type, uint32_t ctrlId, const uint8_t* request8) {
    debugLog(3, "Entering ITUtils::setInvalidateSlot");
    uint8_t copy[kSlotMgmtSize];
    std::memcpy(copy, request8, sizeof(copy));
    int status = sendSlotCommand(type, ctrlId, kOpSlotMgmt, QX_DIR_TO_DEVICE, copy, kSlotMgmtSize);
    debugLog(3, "Exiting ITUtils::setInvalidateSlot retCode=%d", status);
    return status;
}

int ITUtils::exportCSR(uint8_t type, uint32_t ctrlId, uint8_t* record1312) {
    debugLog(3, "Entering ITUtils::exportCSR");
    int status = sendSlotCommand(type, ctrlId, kOpCsrExport, QX_DIR_BOTH, record1312, kCsrRecordSize);
    debugLog(3, "Exiting ITUtils::exportCSR retCode=%d", status);
    return status;
}

int ITUtils::importCSR(uint8_t type, uint32_t ctrlId, uint8_t* record4104) {
    debugLog(3, "Entering ITUtils::importCSR");
    int status = sendSlotCommand(type, ctrlId, kOpChainImport, QX_DIR_TO_DEVICE, record4104, kChainRecordSize);
    debugLog(3, "Exiting ITUtils::importCSR retCode=%d", status);
    return status;
}
