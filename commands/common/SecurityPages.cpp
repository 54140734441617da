// The platform security-protocol pages of a controller and the names of their algorithm bits.
#include "commands/common/SecurityPages.h"

#include <cstdio>
#include <cstring>

#include "document/json/Json.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"

namespace secpages {

namespace {

// The position in the table is the bit number, so the order must not change. A mask of 0x11 has
// bits 0 and 4 set and gives "TPM_ALG_RSASSA_2048, TPM_ALG_ECDSA_ECC_NIST_P256"; bits 10 and up
// have no entry and are ignored.
const char* const kBaseNames[] = {"TPM_ALG_RSASSA_2048",         "TPM_ALG_RSAPSS_2048",
                                  "TPM_ALG_RSASSA_3072",         "TPM_ALG_RSAPSS_3072",
                                  "TPM_ALG_ECDSA_ECC_NIST_P256", "TPM_ALG_RSASSA_4096",
                                  "TPM_ALG_RSAPSS_4096",         "TPM_ALG_ECDSA_ECC_NIST_P384",
                                  "TPM_ALG_ECDSA_ECC_NIST_P521", "Unknown"};
// Bits 6 and 7 each print "Unknown", so a mask of 0xC0 gives "Unknown, Unknown".
const char* const kHashNames[] = {"TPM_ALG_SHA_256",  "TPM_ALG_SHA_384",  "TPM_ALG_SHA_512", "TPM_ALG_SHA3_256",
                                  "TPM_ALG_SHA3_384", "TPM_ALG_SHA3_512", "Unknown",         "Unknown"};
// Bit 0 is a signature algorithm here, which puts SHA_256 at bit 1 and not at bit 0 as in
// kHashNames; the two tables cannot stand in for each other.
const char* const kMeasurementNames[] = {"TPM_ALG_RSASSA_2048", "TPM_ALG_SHA_256",  "TPM_ALG_SHA_384",
                                         "TPM_ALG_SHA_512",     "TPM_ALG_SHA3_256", "TPM_ALG_SHA3_384",
                                         "TPM_ALG_SHA3_512",    "Unknown"};

// N comes from the array itself, so the loop follows the table's length when an entry is added.
template <size_t N>
void appendNames(uint32_t mask, const char* const (&names)[N], std::string& text) {
    for (size_t bit = 0; bit < N; ++bit) {
        if ((mask & (1u << bit)) == 0) continue;
        // The separator depends on text and not on the bit, so names are also joined to whatever
        // the caller left in text; a plain list needs an empty string.
        if (!text.empty()) text += ", ";
        text += names[bit];
    }
}

// Copies the bytes instead of casting the pointer, because a record inside a byte page need not be
// aligned for a 32-bit read. The value is in the host's byte order.
uint32_t u32At(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

// How many records of size bytes from offset 16 a count may name within a page of pageSize bytes.
uint32_t recordsWithin(uint8_t count, uint32_t size, uint32_t pageSize) {
    // pageSize must be at least 16, or the unsigned subtraction wraps. With the current sizes page
    // 50 has room for (176 - 16) / 20 = 8 records, page 51 for one and page 52 for one.
    const uint32_t room = (pageSize - 16) / size;
    return count < room ? count : room;
}

}  // namespace

void getBaseAlgorithmNames(uint32_t mask, std::string& text) { appendNames(mask, kBaseNames, text); }
void getHashAlgorithmNames(uint32_t mask, std::string& text) { appendNames(mask, kHashNames, text); }
void getMeasurementAlgorithmNames(uint8_t mask, std::string& text) { appendNames(mask, kMeasurementNames, text); }

// The flags are a little-endian 16-bit value at offset 8. SPDM wins when both protocol bits are
// set, and only SPDM gets versions.
std::string protocolText(const uint8_t* page49, const uint8_t* page52, bool versionsRead) {
    const uint16_t flags = static_cast<uint16_t>(page49[8] | (page49[9] << 8));
    std::string text = (flags & 0x04) ? "SPDM" : (flags & 0x02) ? "CERBERUS" : "";
    if (!versionsRead || !(flags & 0x04)) return text;
    // Only entries inside the bytes read count, whatever count the page claims.
    const uint32_t n = recordsWithin(page52[8], 4, kPage52Size);
    for (uint32_t k = 0; k < n; ++k) {
        const uint8_t low = page52[16 + 4 * k], high = page52[17 + 4 * k];
        char version[24];
        // The high byte holds major and minor, the upper half of the low byte the third part; its
        // lower half is not printed. Bytes 0x30 (low) and 0x12 (high) give "-1.02.03".
        snprintf(version, sizeof(version), "%s%X.%02X.%02X", k == 0 ? "-" : ",", high >> 4, high & 0x0F, low >> 4);
        text += version;
    }
    return text;
}

// Reads the pages into zeroed local buffers before it touches section, so an early return leaves
// section as it was.
int32_t addSecurityDetails(Adapter* adapter, json::Object& section) {
    debugLog(3, "Entering SwCtAlCp::getPlatformSecurityDetails");
    if (adapter == nullptr) return -1;
    uint8_t page49[kPage49Size] = {0};
    uint8_t page50[kPage50Size] = {0};
    uint8_t page51[kPage51Size] = {0};
    uint8_t page52[kPage52Size] = {0};
    int32_t status = adapter->getMfgExtPage(page49, 49, sizeof(page49));
    debugLog(3, "SwCtAlCp::getPlatformSecurityDetails - Getting gage-49 retCode=%d", status);
    if (status != 0) return status;
    status = adapter->getMfgExtPage(page50, 50, sizeof(page50));
    debugLog(3, "SwCtAlCp::getPlatformSecurityDetails - Getting gage-50 retCode=%d", status);
    if (status != 0) return status;
    status = adapter->getMfgExtPage(page51, 51, sizeof(page51));
    debugLog(3, "SwCtAlCp::getPlatformSecurityDetails - Getting gage-51 retCode=%d", status);
    if (status != 0) return status;
    // A failure here is not fatal, unlike the three reads above: it costs only the version list
    // after "SPDM".
    const bool versionsRead = adapter->getMfgExtPage(page52, 52, sizeof(page52)) == 0;

    section["Security Protocol"] = json::String(protocolText(page49, page52, versionsRead));
    section["Slot Group count"] = json::Integer(page50[8]);
    section["Slot count"] = json::Integer(page50[9]);
    section["Number of Measurement Algorithm Records"] = json::Integer(page51[8]);
    json::Array measurements;
    // The count member above shows what the page claims, while the rows stop at what the buffer
    // holds, so the two can differ.
    const uint32_t measurementCount = recordsWithin(page51[8], 16, kPage51Size);
    for (uint32_t i = 0; i < measurementCount; ++i) {
        const uint8_t* record = page51 + 16 + 16 * i;
        std::string names;
        // The field is 32 bits wide but only its low byte is used, matching the eight names of the
        // table.
        getMeasurementAlgorithmNames(static_cast<uint8_t>(u32At(record + 4)), names);
        json::Object row;
        row["ID"] = json::Integer(static_cast<long>(i));
        row["Specification"] = json::String(record[0] == 1 ? "DMTF" : "-");
        row["Algorithm"] = json::String(names);
        measurements.append(row);
    }
    section["Measurement Algorithms"] = measurements;
    section["Number of Certificate algorithm records"] = json::Integer(page50[12]);
    json::Array certificates;
    const uint32_t certificateCount = recordsWithin(page50[12], 20, kPage50Size);
    for (uint32_t i = 0; i < certificateCount; ++i) {
        const uint8_t* record = page50 + 16 + 20 * i;
        std::string base, hash;
        getBaseAlgorithmNames(u32At(record), base);
        getHashAlgorithmNames(u32At(record + 4), hash);
        json::Object row;
        // The number is the record's position from 0, not a value read from the page.
        row["SlotGroup No"] = json::Integer(static_cast<long>(i));
        row["Base Algorithm"] = json::String(base);
        row["Hash Algorithm"] = json::String(hash);
        certificates.append(row);
    }
    section["Certificate Algorithms"] = certificates;
    debugLog(3, "Exiting SwCtAlCp::getPlatformSecurityDetails");
    return 0;
}

}  // namespace secpages
