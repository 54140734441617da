// Drives and enclosures of the OEM programme: their marks in the identification data, and the
// FRU data they carry.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "log/DebugLog.h"
#include "mfi/PdDataMfi.h"
#include "mfi/PdIdMfi.h"
#include "mfi/PdTexts.h"

namespace {

// The programme's marks: SAS vendor marks A and B, vendor marks C, D (C's first three) and E,
// then the enclosure product marks 1 and 2; the enclosure vendor mark is mark E.
const char* const kDriveMarks[] = {"FRWSASA ", "FRWSASB ", "FRWPRT", "FRW", "FRX", "FRXE-12", "FRXE-24"};
const uint8_t kDirRead = 2;
const size_t kEnclVendorMark = 4, kEnclProductMark1 = 5, kEnclProductMark2 = 6;

std::string trimmed(const char* text, size_t n) { return trimSpaces(std::string(text, strnlen(text, n))); }

bool isMark(const std::string& text, size_t first, size_t last) {
    for (size_t i = first; i <= last; ++i)
        if (!text.empty() && text == trimmed(kDriveMarks[i], std::strlen(kDriveMarks[i]))) return true;
    return false;
}

void copyAtaText(uint8_t* out, const uint8_t* in, size_t n) {
    for (size_t i = 0; i + 1 < n; i += 2) {
        out[i] = in[i + 1];
        out[i + 1] = in[i];
    }
}

// INQUIRY for one VPD page of 255 bytes into a zeroed 256-byte reply.
int32_t enclosurePage(PdDataMfi* device, uint8_t page, uint8_t* reply256, const char* which) {
    const uint8_t cdb[6] = {0x12, 0x01, page, 0, 0xFF, 0};
    std::memset(reply256, 0, 256);
    int32_t status = device->sendScsi(cdb, sizeof(cdb), reply256, 256, kDirRead);
    if (status != 0) debugLog(4, "Failed in %s Inquiry commnad with retcode=%d", which, status);
    return status;
}

}  // namespace

int32_t PdDataMfi::checkifFERROWdrive(uint8_t* out, uint8_t* fru) {
    debugLog(3, "Drive deviceID=%d (PdDataMfi::checkifFERROWdrive) ", logId());
    if (out == nullptr || fru == nullptr) return -1;
    *out = 0;
    int32_t status = getVxPdInfo();
    if (status != 0) return status;
    if ((info->interfaceType >> 4) != kPdIfSata || info->bridgePresent != 0) {
        uint8_t reply[256];
        status = standardInquiry(reply);
        if (status != 0) return status;
        std::string vendor = trimmed(reinterpret_cast<const char*>(reply + 8), 8);
        debugLog(4, "SAS Drive  driveName=%s", vendor.c_str());
        if (isMark(vendor, 0, 3)) {
            *out = 1;
            std::memcpy(fru, reply + 114, 12);
            debugLog(4, "got SAS Drive fruInfo");
        }
        return 0;
    }
    uint8_t identify[kIdentifySize] = {};
    status = getSATAIdentifyData(identify);
    if (status != 0) return status;
    char tail6[7] = {}, tail4[5] = {};
    copyAtaText(reinterpret_cast<uint8_t*>(tail6), identify + 88, 6);
    copyAtaText(reinterpret_cast<uint8_t*>(tail4), identify + 90, 4);
    std::string a = trimmed(tail6, 6), b = trimmed(tail4, 4);
    debugLog(4, "SATA Drive  driveName=%s dribeName1=%s", a.c_str(), b.c_str());
    if (isMark(a, 2, 4) || isMark(b, 2, 4)) {
        *out = 1;
        copyAtaText(fru, identify + 74, 8);
        debugLog(4, "got SATA Drive  fruData");
    }
    return 0;
}

int32_t PdDataMfi::checkifFERROWEnclosure(uint8_t* out, uint8_t* serial, uint8_t* vpd, uint8_t* fruPart,
                                          uint8_t* esmSerial, uint8_t* zoning) {
    debugLog(3, "Encl deviceID=%d (PdDataMfi::checkifFERROWEnclosure) ", logId());
    if (out == nullptr || serial == nullptr || vpd == nullptr || fruPart == nullptr || esmSerial == nullptr ||
        zoning == nullptr)
        return -1;
    *out = 0;
    if (getVxPdInfo() != 0 || getController() == nullptr) return -1;
    uint8_t reply[256];
    int32_t status = standardInquiry(reply);
    if (status != 0) {
        debugLog(4, "Failed in first Inquiry commnad with retcode=%d", status);
        return status;
    }
    std::string vendor = trimmed(reinterpret_cast<const char*>(reply + 8), 8);
    std::string product = trimmed(reinterpret_cast<const char*>(reply + 16), 16);
    debugLog(4, "    VendorId is %s and Product Id is %s\n", vendor.c_str(), product.c_str());
    if (isMark(vendor, kEnclVendorMark, kEnclVendorMark) && isMark(product, kEnclProductMark1, kEnclProductMark2)) {
        std::memcpy(serial, reply + 32, 8);
        status = enclosurePage(this, 0x01, reply, "second");
        if (status != 0) return status;
        *out = 1;
        std::memcpy(vpd, reply + 1, 3);
        std::memcpy(fruPart, reply + 4, 8);
        std::memcpy(esmSerial, reply + 22, 6);
        status = enclosurePage(this, 0xC3, reply, "third");
        if (status != 0) return status;
        std::memcpy(zoning, reply + 4, 4);
        return 0;
    }
    debugLog(4, "VendorID and Product ID didnt match");
    if (isDrivePageSupported(0x80) == 0) return -1;
    const uint8_t page80[6] = {0x12, 0x01, 0x80, 0x20, 0x1C, 0x00};
    std::memset(reply, 0, sizeof(reply));
    status = sendScsi(page80, sizeof(page80), reply, sizeof(reply), kDirRead);
    if (status != 0) return status;
    // The page length the device gives, bounded by the reply and the caller's buffer.
    size_t n = std::min<size_t>(std::min<size_t>(reply[3], sizeof(reply) - 4), kEnclSerialSize);
    std::memcpy(serial, reply + 4, n);
    return 0;
}
