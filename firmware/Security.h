// Drive-security lock-key records: the create request and the verify request.
#pragma once

#include <cstddef>
#include <cstdint>

// Data of VX_DCMD_CTRL_LOCK_KEY_CREATE: NUL-terminated texts.
struct VX_LOCK_KEY_CREATE {
    char securityKey[36];
    char passPhrase[72];
    char keyId[256];
};
static_assert(sizeof(VX_LOCK_KEY_CREATE) == 364, "the lock-key create record is 364 bytes");
static_assert(offsetof(VX_LOCK_KEY_CREATE, passPhrase) == 36, "pass phrase at 36");
static_assert(offsetof(VX_LOCK_KEY_CREATE, keyId) == 108, "key id at 108");

// Data of VX_DCMD_CTRL_LOCK_KEY_VERIFY, _REKEY and _FROM_ESCROW: the key first.
struct VX_LOCK_KEY_VERIFY {
    char securityKey[36];
    uint8_t reserved36[68];
};
static_assert(sizeof(VX_LOCK_KEY_VERIFY) == 104, "the lock-key verify record is 104 bytes");

// Reply of VX_DCMD_CTRL_LOCK_KEY_KEYID_GET.
struct VX_LOCK_KEY_ID {
    char keyId[256];
};
static_assert(sizeof(VX_LOCK_KEY_ID) == 256, "a key id is 256 bytes");

// VX_CTRL_PSEC_CSR_REQ_RES, both ways through VX_DCMD_CTRL_PSEC_CSR_EXPORT: the slot group and
// slot, algorithm masks and subject ask (bytes 0 to 279); the signing request's 16-bit length and
// its bytes answer.
namespace psec_csr {
const uint32_t kRecordSize = 1312;
const uint32_t kLengthAt = 280;
const uint32_t kCsrAt = 288;
const uint32_t kCsrRoom = 1024;
static_assert(kCsrAt + kCsrRoom == kRecordSize, "the signing request fills the record's end");
}  // namespace psec_csr
