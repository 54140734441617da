// Drives and enclosures of the OEM programme: their marks in the identification data, and the
// FRU data they carry.
#include <cctype>
#include <cstring>
#include <string>

#include "log/DebugLog.h"
#include "mfi/PdDataMfi.h"
#include "mfi/PdIdMfi.h"

namespace {

// The programme's marks (vendor identifications and SATA model tails).
const char* const kDriveMarks[] = {"FRWSASA ", "FRWSASB ", "FRWPRT", "FRW", "FRX"};

std::string trimmed(const char* text, size_t n) {
    std::string s(text, strnlen(text, n));
    size_t end = s.size();
    while (end > 1 && std::isspace(static_cast<unsigned char>(s[end - 1]))) --end;
    s.resize(end);
    size_t start = 0;
    while (start < s.size() && std::isspace(static_cast<unsigned char>(s[start]))) ++start;
    return s.substr(start);
}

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
    }
    return 0;
}

int32_t PdDataMfi::checkifFERROWEnclosure(uint8_t* out) {
    debugLog(3, "Encl deviceID=%d (PdDataMfi::checkifFERROWEnclosure) ", logId());
    if (out != nullptr) *out = 0;
    return -1;
}
