// Drive-security lock keys. The key and pass phrase are never kept: only a salted, iterated
// SHA-256 verifier of each, so the state file gives neither away.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "firmware/DcmdOpcodes.h"
#include "firmware/FwStatus.h"
#include "firmware/Security.h"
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

uint32_t create(Context& c) {
    VX_LOCK_KEY_CREATE req;
    if (c.mboxByte(0) != 0 || !c.take(&req, sizeof(req))) return VX_STAT_INVALID_ARGUMENTS;
    if (c.ctrl.contains("security") && c.ctrl["security"].contains("keyVerifier")) return kKeyExists;
    if (strnlen(req.securityKey, sizeof(req.securityKey)) == 0) return VX_STAT_INVALID_ARGUMENTS;
    json security = {{"salt", newSalt()}, {"keyId", std::string(req.keyId, strnlen(req.keyId, sizeof(req.keyId)))}};
    security["keyVerifier"] = verifier(security["salt"], req.securityKey, sizeof(req.securityKey));
    if (strnlen(req.passPhrase, sizeof(req.passPhrase)) != 0)
        security["passPhraseVerifier"] = verifier(security["salt"], req.passPhrase, sizeof(req.passPhrase));
    std::memset(&req, 0, sizeof(req));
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

const HandlerRow rows[] = {
    {VX_DCMD_CTRL_LOCK_KEY_CREATE, create},
    {VX_DCMD_CTRL_LOCK_KEY_VERIFY, verify},
    {VX_DCMD_CTRL_LOCK_KEY_DESTROY, destroy},
    {VX_DCMD_CTRL_LOCK_KEY_KEYID_GET, keyId},
};

}  // namespace

const HandlerFamily securityHandlers = {"security", rows, sizeof(rows) / sizeof(rows[0])};

}  // namespace simfw
