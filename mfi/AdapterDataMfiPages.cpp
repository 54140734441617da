// The controller data object: the NVMe init-error list and repair, platform-security
// certificates, manufacturing extended pages, security page 0 and the last controller flags.
#include <cstring>

#include "firmware/DcmdOpcodes.h"
#include "log/DebugLog.h"
#include "mfi/AdapterDataMfi.h"

namespace {

const size_t kNvmeHeader = 16;
const size_t kExtPageHead = 31;
const uint32_t kSlotMgmtSize = 8;
const uint32_t kCsrSize = 1312;
const uint32_t kCertChainSize = 4104;

uint16_t u16At(const uint8_t* p, size_t at) {
    uint16_t v;
    std::memcpy(&v, p + at, sizeof(v));
    return v;
}

}  // namespace

int32_t AdapterDataMfi::getNVMEErrorList(std::vector<uint8_t>* list) {
    debugLog(3, "Entering AdapterDataMfi::getNVMEErrorList");
    if (list == nullptr) return -1;
    uint8_t header[32] = {};
    const uint8_t mbox[12] = {};
    int32_t status = sendDcmd(VX_DCMD_PCIE_NVME_ERROR_LIST_GET, mbox, header, sizeof(header));
    if (status != 0) {
        debugLog(3, "Exiting AdapterDataMfi::getNVMEErrorList retCode = %d", status);
        return status;
    }
    uint16_t size = u16At(header, 0), count = u16At(header, 2);
    debugLog(3, "AdapterDataMfi::getNVMEErrorList nvmeInitErrorList_size.size = %d, nvmeInitErrorList_size.count= %d",
             size, count);
    // The list must at least hold its header, and its entries within the size it states.
    if (size < kNvmeHeader || kNvmeHeader + 16u * count > size) return -1;
    std::vector<uint8_t> full(size, 0);
    status = sendDcmd(VX_DCMD_PCIE_NVME_ERROR_LIST_GET, mbox, full.data(), size);
    if (status == 0) {
        // A second answer counting more entries than the first is cut to what was read.
        uint16_t again = u16At(full.data(), 2);
        if (kNvmeHeader + 16u * again > size) {
            uint16_t fit = static_cast<uint16_t>((size - kNvmeHeader) / 16);
            std::memcpy(&full[2], &fit, sizeof(fit));
        }
        list->swap(full);
    }
    debugLog(3, "Exiting AdapterDataMfi::getNVMEErrorList retCode = %d", status);
    return status;
}

int32_t AdapterDataMfi::sendNVMeRepairRequest(uint16_t enclosureId, uint16_t slot, uint8_t operation) {
    debugLog(3, "Entering AdapterDataMfi::sendNVMeRepairRequest");
    if (getController() == nullptr) {
        debugLog(3, "Exiting AdapterDataMfi::sendNVMeRepairRequest as controller pointer is not valid");
        return -1;
    }
    uint8_t request[16] = {};
    std::memcpy(request, &enclosureId, sizeof(enclosureId));
    std::memcpy(request + 2, &slot, sizeof(slot));
    const uint8_t mbox[12] = {operation};
    int32_t status = sendDcmd(VX_DCMD_PCIE_NVME_REPAIR, mbox, request, sizeof(request));
    debugLog(3, "Exiting AdapterDataMfi::sendNVMeRepairRequest with retCode %d", status);
    return status;
}

int32_t AdapterDataMfi::isPlatformSecSupported() {
    debugLog(3, "Entering AdapterDataMfi::isPlatformSecSupported");
    if (getCtlrInfo() != 0) return 0;
    int32_t val = ctrlInfoBitSet(2123, 0x40) ? 1 : 0;
    debugLog(3, "Exiting AdapterDataMfi::isPlatformSecSupported val=%d", val);
    return val;
}

int32_t AdapterDataMfi::setInvalidateSlot(const uint8_t* request) {
    debugLog(3, "Entering AdapterDataMfi::setInvalidateSlot");
    if (request == nullptr) return -1;
    uint8_t copy[kSlotMgmtSize];
    std::memcpy(copy, request, sizeof(copy));
    const uint8_t mbox[12] = {};
    return sendDcmd(VX_DCMD_CTRL_PSEC_SLOT_MGMT, mbox, copy, sizeof(copy));
}

int32_t AdapterDataMfi::exportCSR(uint8_t* record) {
    debugLog(3, "Entering AdapterDataMfi::exportCSR");
    if (record == nullptr) return -1;
    const uint8_t mbox[12] = {};
    return sendDcmd(VX_DCMD_CTRL_PSEC_CSR_EXPORT, mbox, record, kCsrSize);
}

int32_t AdapterDataMfi::importCSR(const uint8_t* record) {
    debugLog(3, "Entering AdapterDataMfi::importCSR");
    if (record == nullptr) return -1;
    std::vector<uint8_t> copy(record, record + kCertChainSize);
    const uint8_t mbox[12] = {};
    return sendDcmd(VX_DCMD_CTRL_PSEC_CERT_CHAIN_IMPORT, mbox, copy.data(), kCertChainSize);
}

// Sends a filled extended-page request and copies the page out of the answer.
int32_t AdapterDataMfi::extPageRequest(std::vector<uint8_t>& request, uint8_t* buffer, uint32_t length) {
    uint16_t quarter = static_cast<uint16_t>(length >> 2);
    std::memcpy(&request[4], &quarter, sizeof(quarter));
    request[23] = 0x0F;
    const uint8_t mbox[12] = {};
    int32_t status =
        sendDcmd(VX_DCMD_CTRL_MFG_EXT_PAGE_GET, mbox, request.data(), static_cast<uint32_t>(request.size()));
    if (status == 0) std::memcpy(buffer, request.data() + kExtPageHead, length);
    return status;
}

int32_t AdapterDataMfi::getMfgExtPage(uint8_t* buffer, uint8_t page, uint32_t length) {
    debugLog(3, "Entering AdapterDataMfi::getMfgExtPage -%d", page);
    // The length travels in 16 bits as a count of words.
    if (buffer == nullptr || length > kMaxExtPage) return -1;
    std::vector<uint8_t> request(length + kExtPageHead, 0);
    request[0] = 1;
    request[6] = 0x1A;
    request[22] = page;
    int32_t status = extPageRequest(request, buffer, length);
    debugLog(3, "Exiting AdapterDataMfi::getMfgExtPage with retCode %d", status);
    return status;
}

int32_t AdapterDataMfi::getSecurityPage0(uint8_t slotGroup, uint8_t slot, uint32_t length, uint8_t* buffer) {
    debugLog(3, "Entering AdapterDataMfi::getSecurityPage0 slotgroup=%d slot=%d", slotGroup, slot);
    if (buffer == nullptr || length > kMaxExtPage) return -1;
    std::vector<uint8_t> request(length + kExtPageHead, 0);
    request[0] = 6;
    request[6] = 0x1F;
    uint32_t address = 0x10000000u + (static_cast<uint32_t>(slotGroup) << 8) + slot;
    std::memcpy(&request[24], &address, sizeof(address));
    int32_t status = extPageRequest(request, buffer, length);
    debugLog(3, "Exiting AdapterDataMfi::getSecurityPage0 with retCode %d", status);
    return status;
}

// Without the controller info the controller counts as provisioning certificates.
int32_t AdapterDataMfi::isCtrlInCertProvMode() {
    debugLog(3, "Entering AdapterDataMfi::isCtrlInCertProvMode");
    bool held = getCtlrInfo() == 0;
    int32_t certProv = held && ctrlInfoBitSet(2381, 0x02) ? 1 : 0;
    debugLog(3, "Exiting AdapterDataMfi::isCtrlInCertProvMode certProv=%d", certProv);
    return held ? certProv : 1;
}

int32_t AdapterDataMfi::isPredFailDATimeSupported() {
    debugLog(3, "Entering AdapterDataMfi::isPredFailDATimeSupported");
    if (getCtlrInfo() != 0) return 0;
    int32_t bit = ctrlInfoBitSet(2124, 0x02) ? 1 : 0;
    debugLog(3, "Exiting AdapterDataMfi::isPredFailDATimeSupported - %d", bit);
    return bit;
}

int32_t AdapterDataMfi::setParityReadCacheByPass(uint8_t value) {
    return setPropByte(36, static_cast<uint8_t>((value & 1) << 7), 0x80);
}

int32_t AdapterDataMfi::getParityReadCacheByPass(uint8_t* out) {
    debugLog(3, "Entering AdapterDataMfi::getParityReadCacheByPass");
    uint8_t b = 0;
    int32_t status = propByte(36, &b);
    if (status != 0) return status;
    *out = (b & 0x80) ? 1 : 0;
    debugLog(3, "Exiting AdapterDataMfi::getParityReadCacheByPass-%d", *out);
    return 0;
}

int32_t AdapterDataMfi::isConnectorIndexSupported() {
    debugLog(3, "Entering AdapterDataMfi::isConnectorIndexSupported");
    return getCtlrInfo() == 0 && ctrlInfoBitSet(2124, 0x40) ? 1 : 0;
}
