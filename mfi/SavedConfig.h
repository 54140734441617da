// The saved-configuration file: an 88-byte header, the configuration record, the 64-byte
// controller properties and, optionally, the SSD-cache target-id list. Little-endian.
#pragma once

#include <cstdint>
#include <vector>

#include "firmware/ConfigData.h"

namespace savedcfg {

const uint32_t kHeaderSize = 88;
const uint32_t kPropertiesSize = 64;
// Header and properties: the bytes of a file besides the record and the list.
const uint32_t kFixedSize = kHeaderSize + kPropertiesSize;
const char* const kVersion = "1.00.00";
const char* const kSignature = "QENSASCONFIGSTRUCT";
// Head of a target-id list: 32-bit size, 32-bit count, 3 pad bytes.
const uint32_t kListHead = 11;
// Largest file read back: well above any record a controller gives.
const long kMaxFileSize = 16L * 1024 * 1024;

// 0 minus the sum of the blob's whole 32-bit words.
uint32_t checksum(const uint8_t* blob, uint32_t size);

// The file's bytes; list may be empty (no list written).
std::vector<uint8_t> build(const std::vector<uint8_t>& blob, const uint8_t* properties,
                           const std::vector<uint8_t>& list);

struct Parts {
    std::vector<uint8_t> blob;
    std::vector<uint8_t> properties;
    std::vector<uint8_t> list;  // empty when the file has none
};

enum class Check {
    Ok,
    BadHeader,  // short, a file size other than the file's, or the wrong signature
    BadSize,    // a record size that does not fit the file
    BadChecksum,
    BadRecord,  // the record's counts, sizes or inner bounds do not fit it or the layout
    BadList,    // a target-id list whose count does not fit its bytes
};

// Splits and checks a whole file against the controller's layout before anything uses it.
Check parse(const std::vector<uint8_t>& file, ArrayLayout layout, Parts* out);

}  // namespace savedcfg
