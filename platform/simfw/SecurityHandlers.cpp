// Drive-security lock keys. The key and pass phrase are never kept: only a salted, iterated
// SHA-256 verifier of each, so the state file gives neither away.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "firmware/DcmdOpcodes.h"
#include "firmware/FwStatus.h"
#include "firmware/Security.h"
#include "platform/simfw/ForeignModel.h"
#include "platform/simfw/Handlers.h"
#include "platform/simfw/Model.h"
#include "platform/simfw/Sha256.h"

namespace simfw {

namespace {

const uint32_t kVerifierRounds = 4096;
const uint32_t kKeyExists = 67;  // "controller already has a securitykey/passphrase"

std::string newSalt() {
    uint8_t salt[16] = {};
    int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ssize_t n = ::read(fd, salt, sizeof(salt));
        (void)n;
        ::close(fd);
    }
    return simhost::toHex(salt, sizeof(salt));
}

std::string verifier(const std::string& salt, const char* secret, size_t room) {
    std::string input = salt + std::string(secret, strnlen(secret, room));
    auto digest = sha256(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    for (uint32_t i = 1; i < kVerifierRounds; ++i) digest = sha256(digest.data(), digest.size());
    return simhost::toHex(digest.data(), digest.size());
}

// Compares without stopping at the first difference.
bool sameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    unsigned diff = 0;
    for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned>(a[i] ^ b[i]);
    return diff == 0;
}

bool allZero(const void* record, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(record);
    for (size_t i = 0; i < size; ++i)
        if (p[i] != 0) return false;
    return true;
}

bool hasKey(const json& ctrl) { return ctrl.contains("security") && ctrl["security"].contains("keyVerifier"); }
bool hasEkm(const json& ctrl) { return ctrl.contains("security") && ctrl["security"].value("ekm", false); }

bool keyMatches(const json& ctrl, const char* key, size_t room) {
    const json& s = ctrl["security"];
    return sameText(verifier(text(s, "salt"), key, room), text(s, "keyVerifier"));
}

// Modes: 0 a new key, 4 a new key replacing the one held, 16 and 20 a key kept by an external
// key manager (the record is then empty).
uint32_t create(Context& c) {
    VX_LOCK_KEY_CREATE req;
    uint8_t mode = c.mboxByte(0);
    if (!c.take(&req, sizeof(req))) return VX_STAT_INVALID_ARGUMENTS;
    if (mode == 16 || mode == 20) {
        bool empty = allZero(&req, sizeof(req));
        std::memset(&req, 0, sizeof(req));
        if (!empty) return VX_STAT_INVALID_ARGUMENTS;
        if (hasKey(c.ctrl) || hasEkm(c.ctrl)) return kKeyExists;
        c.ctrl["security"] = {{"ekm", true}, {"ekmMode", mode}};
        c.changed();
        return VX_STAT_OK;
    }
    bool rekey = mode == 4;
    if ((mode != 0 && !rekey) || strnlen(req.securityKey, sizeof(req.securityKey)) == 0) {
        std::memset(&req, 0, sizeof(req));
        return VX_STAT_INVALID_ARGUMENTS;
    }
    if (rekey ? !hasKey(c.ctrl) : hasKey(c.ctrl) || hasEkm(c.ctrl)) {
        std::memset(&req, 0, sizeof(req));
        return rekey ? VX_STAT_KEY_INVALID : kKeyExists;
    }
    json security = {{"salt", newSalt()}, {"keyId", std::string(req.keyId, strnlen(req.keyId, sizeof(req.keyId)))}};
    security["keyVerifier"] = verifier(security["salt"], req.securityKey, sizeof(req.securityKey));
    if (strnlen(req.passPhrase, sizeof(req.passPhrase)) != 0)
        security["passPhraseVerifier"] = verifier(security["salt"], req.passPhrase, sizeof(req.passPhrase));
    std::memset(&req, 0, sizeof(req));
    // A new key for a held one waits for the re-key request that proves the old key.
    if (rekey)
        c.ctrl["security"]["pending"] = security;
    else
        c.ctrl["security"] = security;
    c.changed();
    return VX_STAT_OK;
}

uint32_t verify(Context& c) {
    VX_LOCK_KEY_VERIFY req;
    if (!c.take(&req, sizeof(req))) return VX_STAT_INVALID_ARGUMENTS;
    if (!c.ctrl.contains("security") || !c.ctrl["security"].contains("keyVerifier")) return VX_STAT_KEY_INVALID;
    const json& s = c.ctrl["security"];
    bool match = sameText(verifier(text(s, "salt"), req.securityKey, sizeof(req.securityKey)), text(s, "keyVerifier"));
    std::memset(&req, 0, sizeof(req));
    return match ? VX_STAT_OK : VX_STAT_KEY_INVALID;
}

uint32_t destroy(Context& c) {
    c.ctrl.erase("security");
    c.changed();
    return VX_STAT_OK;
}

uint32_t keyId(Context& c) {
    VX_LOCK_KEY_ID id;
    std::memset(&id, 0, sizeof(id));
    if (c.mboxU16(0) == 0xFFFF && c.ctrl.contains("security"))
        putText(id.keyId, sizeof(id.keyId), text(c.ctrl["security"], "keyId"));
    return c.reply(&id, sizeof(id));
}

// Re-keying: with the key held (a key record) or through the key manager (an empty record).
uint32_t rekey(Context& c) {
    VX_LOCK_KEY_VERIFY req;
    if (!c.take(&req, sizeof(req))) return VX_STAT_INVALID_ARGUMENTS;
    bool empty = allZero(&req, sizeof(req));
    bool ok = empty ? hasEkm(c.ctrl) : hasKey(c.ctrl) && keyMatches(c.ctrl, req.securityKey, sizeof(req.securityKey));
    std::memset(&req, 0, sizeof(req));
    // The staged key replaces the held one only when the old key was proven.
    if (!empty && hasKey(c.ctrl) && c.ctrl["security"].contains("pending")) {
        json pending = c.ctrl["security"]["pending"];
        c.ctrl["security"].erase("pending");
        if (ok) c.ctrl["security"] = pending;
        c.changed();
    }
    return ok ? VX_STAT_OK : VX_STAT_KEY_INVALID;
}

// Unlocking with an escrowed key: the controller's own key, or the key that locks the drives
// of a foreign configuration (those drives are then unlocked).
uint32_t fromEscrow(Context& c) {
    VX_LOCK_KEY_VERIFY req;
    if (!c.take(&req, sizeof(req))) return VX_STAT_INVALID_ARGUMENTS;
    bool own = hasKey(c.ctrl) && keyMatches(c.ctrl, req.securityKey, sizeof(req.securityKey));
    bool foreign = unlockForeignDrives(c.ctrl, req.securityKey, sizeof(req.securityKey));
    std::memset(&req, 0, sizeof(req));
    if (!own && !foreign) return VX_STAT_KEY_INVALID;
    if (own) c.ctrl["security"]["escrowUnlocks"] = num(c.ctrl["security"], "escrowUnlocks") + 1;
    c.changed();
    return VX_STAT_OK;
}

// A fresh random key each time; it is never kept.
uint32_t suggest(Context& c) {
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789#$%";
    uint8_t random[24] = {};
    int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ssize_t n = ::read(fd, random, sizeof(random));
        (void)n;
        ::close(fd);
    }
    char key[256] = {};
    for (size_t i = 0; i < sizeof(random); ++i) key[i] = alphabet[random[i] % (sizeof(alphabet) - 1)];
    uint32_t status = c.reply(key, sizeof(key));
    std::memset(key, 0, sizeof(key));
    std::memset(random, 0, sizeof(random));
    return status;
}

const HandlerRow rows[] = {
    {VX_DCMD_CTRL_LOCK_KEY_CREATE, create},
    {VX_DCMD_CTRL_LOCK_KEY_VERIFY, verify},
    {VX_DCMD_CTRL_LOCK_KEY_DESTROY, destroy},
    {VX_DCMD_CTRL_LOCK_KEY_KEYID_GET, keyId, kReadsOnly},
    {VX_DCMD_CTRL_LOCK_KEY_REKEY, rekey},
    {VX_DCMD_CTRL_LOCK_KEY_FROM_ESCROW, fromEscrow},
    {VX_DCMD_CTRL_LOCK_KEY_SUGGEST, suggest, kReadsOnly},
};

}  // namespace

const HandlerFamily securityHandlers = {"security", rows, sizeof(rows) / sizeof(rows[0])};

std::string lockKeyVerifier(const std::string& salt, const char* secret, size_t room) {
    return verifier(salt, secret, room);
}

bool sameVerifier(const std::string& a, const std::string& b) { return sameText(a, b); }

}  // namespace simfw
