// Building and checking the saved-configuration file.
#include "mfi/SavedConfig.h"

#include <cstring>

namespace savedcfg {

namespace {

// Copies the bytes because a word can sit at any address: parse reads the list right after a
// record of arbitrary length. The value comes out in the host's byte order.
uint32_t u32At(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

const uint32_t kBlobSizeAt = 40, kChecksumAt = 44, kFileSizeAt = 48, kSignatureAt = 8, kSignatureRoom = 32;

}  // namespace

// The sum wraps modulo 2^32, so adding the result to the same words gives 0: words 1 and 2 yield
// 0xFFFFFFFD. One to three trailing bytes are not covered.
uint32_t checksum(const uint8_t* blob, uint32_t size) {
    uint32_t sum = 0;
    for (uint32_t at = 0; at + 4 <= size; at += 4) sum += u32At(blob + at);
    return 0u - sum;
}

// properties must point to at least kPropertiesSize bytes. Header bytes not written here stay
// zero, which also ends the signature text that parse compares.
std::vector<uint8_t> build(const std::vector<uint8_t>& blob, const uint8_t* properties,
                           const std::vector<uint8_t>& list) {
    uint32_t blobSize = static_cast<uint32_t>(blob.size());
    // A 1000-byte record with a 27-byte list gives 1000 + 152 + 27 = 1179.
    uint64_t fileSize = uint64_t(blobSize) + kFixedSize + list.size();
    std::vector<uint8_t> file(kHeaderSize, 0);
    std::memcpy(file.data(), kVersion, std::strlen(kVersion));
    std::memcpy(file.data() + kSignatureAt, kSignature, std::strlen(kSignature));
    uint32_t sum = checksum(blob.data(), blobSize);
    std::memcpy(file.data() + kBlobSizeAt, &blobSize, sizeof(blobSize));
    std::memcpy(file.data() + kChecksumAt, &sum, sizeof(sum));
    std::memcpy(file.data() + kFileSizeAt, &fileSize, sizeof(fileSize));
    file.insert(file.end(), blob.begin(), blob.end());
    file.insert(file.end(), properties, properties + kPropertiesSize);
    file.insert(file.end(), list.begin(), list.end());
    return file;
}

// Each check makes the next read possible, so their order matters. out is filled after the last
// one and stays untouched on any other answer.
Check parse(const std::vector<uint8_t>& file, ArrayLayout layout, Parts* out) {
    if (file.size() < kHeaderSize) return Check::BadHeader;
    uint64_t fileSize;
    std::memcpy(&fileSize, file.data() + kFileSizeAt, sizeof(fileSize));
    if (fileSize != file.size()) return Check::BadHeader;
    char signature[kSignatureRoom + 1] = {};
    std::memcpy(signature, file.data() + kSignatureAt, kSignatureRoom);
    if (std::strcmp(signature, kSignature) != 0) return Check::BadHeader;
    uint64_t blobSize = u32At(file.data() + kBlobSizeAt);
    // The first test keeps the subtraction from wrapping; the last guarantees a whole record
    // header to copy.
    if (file.size() < kFixedSize || blobSize > file.size() - kFixedSize || blobSize < sizeof(VX_CONFIG_HEADER))
        return Check::BadSize;
    const uint8_t* blob = file.data() + kHeaderSize;
    if (checksum(blob, static_cast<uint32_t>(blobSize)) != u32At(file.data() + kChecksumAt)) return Check::BadChecksum;
    // The record's own size must be the bytes saved, and its counts must fit them in this layout.
    VX_CONFIG_HEADER head;
    std::memcpy(&head, blob, sizeof(head));
    if (head.size != blobSize || head.arraySize != arrayRecordSize(layout) || head.logDrvSize != sizeof(VX_LD_CONFIG) ||
        head.sparesSize != sizeof(VX_SPARE) ||
        checkConfig(blob, static_cast<uint32_t>(blobSize), layout) != ConfigCheck::Ok)
        return Check::BadRecord;
    size_t listSize = file.size() - kFixedSize - blobSize;
    const uint8_t* list = blob + blobSize + kPropertiesSize;
    // No list at all is valid. Otherwise 11 bytes must be there before its size and count are
    // read.
    if (listSize != 0 && (listSize < kListHead || u32At(list) != listSize || u32At(list + 4) > listSize - kListHead))
        return Check::BadList;
    out->blob.assign(blob, blob + blobSize);
    out->properties.assign(blob + blobSize, blob + blobSize + kPropertiesSize);
    out->list.assign(list, list + listSize);
    return Check::Ok;
}

}  // namespace savedcfg
