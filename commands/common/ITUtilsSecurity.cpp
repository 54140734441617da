// Secure-boot state and the platform-security pages (manufacturing extended pages 49-52 and
// security page 0) of IT-family adapters, and the algorithm names of their masks.
#include <cstdio>
#include <cstring>
#include <memory>

#include "commands/common/ITUtils.h"
#include "firmware/QxLibCmd.h"
#include "log/DebugLog.h"

namespace {

const uint32_t kOpMfgExtPageGet = 0x01400100;
const uint8_t kPageExtended = 15;
const uint8_t kExtMfgExtended = 26;
const uint8_t kExtSecurity = 31;

// One extended page read: the table row of the helper.
struct ExtPage {
    const char* name;
    uint8_t extType;
    uint8_t number;
    uint8_t action;
    uint16_t words;
    uint32_t copied;
};

const ExtPage kPage49 = {"GetMfgExtPage49", kExtMfgExtended, 49, 1, 4, 16};
const ExtPage kPage50 = {"GetMfgExtPage50", kExtMfgExtended, 50, 1, 44, 176};
const ExtPage kPage51 = {"GetMfgExtPage51", kExtMfgExtended, 51, 1, 8, 32};
const ExtPage kPage52 = {"GetMfgExtPage52", kExtMfgExtended, 52, 1, 5, 20};
const ExtPage kSecurity0 = {"getSecurityPage0", kExtSecurity, 0, 6, 1066, 4264};

int readExtPage(uint8_t type, uint32_t ctrlId, const ExtPage& page, uint32_t address, uint8_t* out) {
    debugLog(3, "Entering ITUtils::%s", page.name);
    const uint32_t size = ITUtils::kPageRecordHead + 4u * page.words;
    std::unique_ptr<uint8_t[]> record(new uint8_t[size]());
    record[0] = page.action;
    record[4] = static_cast<uint8_t>(page.words);
    record[5] = static_cast<uint8_t>(page.words >> 8);
    record[6] = page.extType;
    record[22] = page.number;
    record[23] = kPageExtended;
    for (int i = 0; i < 4; ++i) record[24 + i] = static_cast<uint8_t>(address >> (8 * i));
    debugLog(3, "ITUtils::%s Getting extended page length", page.name);
    int status = ITUtils::sendPageRecord(type, ctrlId, kOpMfgExtPageGet, QX_DIR_FROM_DEVICE, record.get(), size, 0);
    if (status != 0) {
        debugLog(3, "ITUtils::%s retCode=%d", page.name, status);
        return status;
    }
    std::memcpy(out, record.get() + ITUtils::kPageRecordHead, page.copied);
    debugLog(3, "Exiting ITUtils::%s ret=%d", page.name, status);
    return 0;
}

void appendNames(uint32_t mask, const char* const* names, int bits, char* text, size_t size) {
    for (int b = 0; b < bits; ++b) {
        if ((mask & (1u << b)) == 0) continue;
        size_t used = std::strlen(text);
        const char* name = names[b] != nullptr ? names[b] : "Unknown";
        std::snprintf(text + used, size > used ? size - used : 0, "%s%s", used != 0 ? ", " : "", name);
    }
}

const char* yesNo(bool on) { return on ? "Yes" : "No"; }

}  // namespace

void getBaseAlgorithmNames(uint32_t mask, char* text, size_t size) {
    static const char* const kNames[10] = {"TPM_ALG_RSASSA_2048",         "TPM_ALG_RSAPSS_2048",
                                           "TPM_ALG_RSASSA_3072",         "TPM_ALG_RSAPSS_3072",
                                           "TPM_ALG_ECDSA_ECC_NIST_P256", "TPM_ALG_RSASSA_4096",
                                           "TPM_ALG_RSAPSS_4096",         "TPM_ALG_ECDSA_ECC_NIST_P384",
                                           "TPM_ALG_ECDSA_ECC_NIST_P521", nullptr};
    appendNames(mask, kNames, 10, text, size);
}

void getHashAlgorithmNames(uint32_t mask, char* text, size_t size) {
    static const char* const kNames[8] = {"TPM_ALG_SHA_256",  "TPM_ALG_SHA_384",  "TPM_ALG_SHA_512", "TPM_ALG_SHA3_256",
                                          "TPM_ALG_SHA3_384", "TPM_ALG_SHA3_512", nullptr,           nullptr};
    appendNames(mask, kNames, 8, text, size);
}

void getMeasurementAlgorithmNames(uint8_t mask, char* text, size_t size) {
    static const char* const kNames[8] = {
        "TPM_ALG_RSASSA_2048", "TPM_ALG_SHA_256",  "TPM_ALG_SHA_384",  "TPM_ALG_SHA_512",
        "TPM_ALG_SHA3_256",    "TPM_ALG_SHA3_384", "TPM_ALG_SHA3_512", nullptr};
    appendNames(mask, kNames, 8, text, size);
}

int ITUtils::GetMfgExtPage49(uint8_t type, uint32_t ctrlId, uint8_t* out16) {
    return readExtPage(type, ctrlId, kPage49, 0, out16);
}
int ITUtils::GetMfgExtPage50(uint8_t type, uint32_t ctrlId, uint8_t* out176) {
    return readExtPage(type, ctrlId, kPage50, 0, out176);
}
int ITUtils::GetMfgExtPage51(uint8_t type, uint32_t ctrlId, uint8_t* out32) {
    return readExtPage(type, ctrlId, kPage51, 0, out32);
}
int ITUtils::GetMfgExtPage52(uint8_t type, uint32_t ctrlId, uint8_t* out20) {
    return readExtPage(type, ctrlId, kPage52, 0, out20);
}
int ITUtils::getSecurityPage0(uint8_t type, uint32_t ctrlId, uint8_t slotGroup, uint8_t slot, uint8_t* out4264) {
    return readExtPage(type, ctrlId, kSecurity0, 0x10000000u | (static_cast<uint32_t>(slotGroup) << 8) | slot, out4264);
}

bool ITUtils::isPlatformSecSupported(uint8_t type, uint32_t ctrlId) {
    debugLog(3, "ITUtils::isPlatformSecSupported - Getting controller information...");
    std::unique_ptr<uint8_t[]> info(new uint8_t[kCtrlInfoSize]());
    int status = getQxCtrlInfo(type, ctrlId, info.get());
    debugLog(3, "ITUtils::isPlatformSecSupported - getQxCtrlInfo retCode:%d", status);
    return status == 0 && (info[2123] & 0x40) != 0;
}

void ITUtils::securityProtocolText(const uint8_t* page49, const uint8_t* page52, bool page52Read, char* text,
                                   uint32_t size) {
    const uint16_t flags = static_cast<uint16_t>(page49[8] | (page49[9] << 8));
    text[0] = '\0';
    if ((flags & 0x04) != 0)
        std::snprintf(text, size, "SPDM");
    else if ((flags & 0x02) != 0)
        std::snprintf(text, size, "CERBERUS");
    if (!page52Read || (flags & 0x04) == 0) return;
    for (uint32_t i = 0; i < page52[8] && 16 + 4 * i + 4 <= 20; ++i) {
        const uint8_t* entry = page52 + 16 + 4 * i;
        size_t used = std::strlen(text);
        std::snprintf(text + used, size > used ? size - used : 0, "%s%X.%02X.%02X", i == 0 ? "-" : ",", entry[1] >> 4,
                      entry[1] & 0x0F, entry[0] >> 4);
    }
}

int ITUtils::getSecureBootDetails(uint8_t type, uint32_t ctrlId, json::Object& details) {
    debugLog(3, "Entering ITUtils::getSecureBootDetails");
    debugLog(3, "ITUtils::getSecureBootDetails - Getting controller information...");
    std::unique_ptr<uint8_t[]> info(new uint8_t[kCtrlInfoSize]());
    int status = getQxCtrlInfo(type, ctrlId, info.get());
    debugLog(3, "ITUtils::getSecureBootDetails - getQxCtrlInfo retCode:%d", status);
    if (status != 0) return status;
    const uint8_t bits = info[2383];
    details["Secure Boot Enabled"] = json::String(yesNo((bits & 0x04) != 0));
    details["Controller in Soft Secure Mode"] = json::String(yesNo((bits & 0x01) != 0));
    details["Controller in Hard Secure Mode"] = json::String(yesNo((bits & 0x02) != 0));
    details["Key Update Pending"] = json::String(yesNo((bits & 0x08) != 0));
    details["Remaining Secure Boot Key Slots"] = json::Integer(info[2382]);
    debugLog(3, "Exiting ITUtils::getSecureBootDetails retCode = %d", 0);
    return 0;
}

int ITUtils::getPlatformSecurityDetails(uint8_t type, uint32_t ctrlId, json::Object& details) {
    debugLog(3, "Entering ITUtils::getPlatformSecurityDetails");
    char text[300] = {0};
    uint8_t p49[16] = {0};
    uint8_t p50[176] = {0};
    uint8_t p51[32] = {0};
    uint8_t p52[20] = {0};
    int status = GetMfgExtPage49(type, ctrlId, p49);
    debugLog(3, "ITUtils::getPlatformSecurityDetails - Getting gage-49 retCode=%d", status);
    if (status != 0) return status;
    status = GetMfgExtPage50(type, ctrlId, p50);
    debugLog(3, "ITUtils::getPlatformSecurityDetails - Getting gage-50 retCode=%d", status);
    if (status != 0) return status;
    status = GetMfgExtPage51(type, ctrlId, p51);
    debugLog(3, "ITUtils::getPlatformSecurityDetails - Getting gage-51 retCode=%d", status);
    if (status != 0) return status;
    const bool read52 = GetMfgExtPage52(type, ctrlId, p52) == 0;
    securityProtocolText(p49, p52, read52, text, sizeof(text));
    details["Security Protocol"] = json::String(text);
    details["Slot Group count"] = json::Integer(p50[8]);
    details["Slot count"] = json::Integer(p50[9]);
    details["Number of Measurement Algorithm Records"] = json::Integer(p51[8]);
    json::Array measurements;
    for (uint32_t i = 0; i < p51[8] && 16 + 16 * i + 16 <= sizeof(p51); ++i) {
        const uint8_t* r = p51 + 16 + 16 * i;
        json::Object row;
        row["ID"] = json::Integer(static_cast<long>(i));
        row["Specification"] = json::String(r[0] == 1 ? "DMTF" : "-");
        std::memset(text, 0, sizeof(text));
        getMeasurementAlgorithmNames(r[4], text, sizeof(text));
        row["Algorithm"] = json::String(text);
        measurements.append(row);
    }
    details["Measurement Algorithms"] = measurements;
    details["Number of Certificate algorithm records"] = json::Integer(p50[12]);
    json::Array certificates;
    for (uint32_t i = 0; i < p50[12] && 16 + 20 * i + 20 <= sizeof(p50); ++i) {
        const uint8_t* r = p50 + 16 + 20 * i;
        json::Object row;
        row["SlotGroup No"] = json::Integer(static_cast<long>(i));
        std::memset(text, 0, sizeof(text));
        getBaseAlgorithmNames(static_cast<uint32_t>(r[0] | r[1] << 8 | r[2] << 16 | r[3] << 24), text, sizeof(text));
        row["Base Algorithm"] = json::String(text);
        std::memset(text, 0, sizeof(text));
        getHashAlgorithmNames(static_cast<uint32_t>(r[4] | r[5] << 8 | r[6] << 16 | r[7] << 24), text, sizeof(text));
        row["Hash Algorithm"] = json::String(text);
        certificates.append(row);
    }
    details["Certificate Algorithms"] = certificates;
    debugLog(3, "Exiting ITUtils::getPlatformSecurityDetails retCode = %d", 0);
    return 0;
}
