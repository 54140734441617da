// /cx set|delete|compare securitykey.
#include "commands/maint/ScrtyCp.h"

#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/maint/MaintText.h"
#include "dispatch/RaidCpAccess.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"

std::string ScrtyCp::securityKey, ScrtyCp::oldSecurityKey, ScrtyCp::passPhrase, ScrtyCp::keyId;

namespace {

const size_t kKeyIdMax = 256;
// The verify and rekey records hold a key of at most 103 characters and its terminator.
const size_t kKeyRecordTextMax = 103;
const uint8_t kOemPassPhraseKey = 2;
const uint8_t kBindingExternalKeyManager = 4;

void wipe(std::string& text) {
    for (char& ch : text) *const_cast<volatile char*>(&ch) = 0;
    text.clear();
}

}  // namespace

void ScrtyCp::clearKeySettings() {
    wipe(securityKey);
    wipe(oldSecurityKey);
    wipe(passPhrase);
    wipe(keyId);
}

bool ScrtyCp::validatePasswordStrength(const std::string& text, const char* label) {
    debugLog(3, "Entering ScrtyCp::validatePasswordStrength for %s", label);
    if (text.size() < 8 || text.size() > 32) return false;
    bool digit = false, lower = false, upper = false, special = false;
    for (unsigned char ch : text) {
        if (ch >= '0' && ch <= '9')
            digit = true;
        else if (ch >= 'a' && ch <= 'z')
            lower = true;
        else if (ch >= 'A' && ch <= 'Z')
            upper = true;
        else if ((ch >= 33 && ch <= 47) || (ch >= 58 && ch <= 64) || (ch >= 91 && ch <= 96) || (ch >= 123 && ch <= 126))
            special = true;
    }
    return digit && lower && upper && special;
}

int ScrtyCp::commonCrtChgSecurityKey(CmdObject* /*cmd*/, uint8_t oemId) {
    debugLog(3, "Entering ScrtyCp::commonCrtChgSecurityKey");
    if (keyId.size() > kKeyIdMax) return -1;
    // The old key travels in a fixed record: a longer one is refused, never cut.
    if (oldSecurityKey.size() > kKeyRecordTextMax) return -1;
    if (!validatePasswordStrength(securityKey, "Security Key")) return -1;
    if (oemId != kOemPassPhraseKey && !passPhrase.empty() && !validatePasswordStrength(passPhrase, "Passphrase"))
        return -1;
    return 0;
}

void ScrtyCp::addResultRow(uint8_t ctrlIndex, int status, const char* method, const std::string& text,
                           json::Object& row) const {
    maint::methodResultRow(ctrlIndex, status, method, text, row);
}

int ScrtyCp::refuse(uint8_t index, int status, const char* method, const char* text, int result) {
    json::Object row;
    addResultRow(index, status, method, text, row);
    failures.append(row);
    *detailedStatusRows = failures;
    handleOuput(1, "");
    return result;
}

int ScrtyCp::finish(int result) {
    *detailedStatusRows = failures;
    if (!successes.empty()) (*responseObject)["Controller Properties"] = successes;
    // The printed status and the result agree: a failure row fails the command.
    if (!failures.empty() && result == 0) result = -1;
    handleOuput(failures.empty() ? 0 : 1, "");
    return result;
}

int ScrtyCp::process(CpController* controller, CmdObject* cmd) {
    debugLog(3, "Entering ScrtyCp::process");
    const uint8_t index = raidcp::ctrlIndex(controller);
    KeyValueQuery options(cmd->getKeyValueList());
    const KeyValue* tokenFile = options.get(TOKEN_FILEPATH, 0);
    if (tokenFile != nullptr && !tokenFile->getValue().empty() && checkTokenFile(tokenFile->getValue()) != 0) return -1;
    Adapter* adapter = nullptr;
    if (raidcp::adapterOf(controller, &adapter) != 0 || adapter == nullptr) {
        handleOuput(-1, "Failed to get RAID Manager Instance.");
        return -1;
    }
    const uint16_t verb = cmd->getTokenId();
    uint32_t oem = 0;
    adapter->getOem(&oem);
    const uint8_t oemId = static_cast<uint8_t>(oem);
    debugLog(4, "ScrtyCp::process attr_count=%d OEM=%d tokenId=%d", static_cast<int>(options.size()), oemId, verb);
    int result = 0;
    for (uint32_t i = 0; i < options.size() && result == 0; ++i) {
        KeyValue* option = options.getAt(i);
        debugLog(4, "ScrtyCp::process processing subTokenId=%d", option->getTokenId());
        switch (option->getTokenId()) {
            case TOKEN_KEYID:
                keyId = option->getValue();
                break;
            case TOKEN_OLDSECURITYKEY:
                oldSecurityKey = option->getValue();
                break;
            case TOKEN_PASSPHRASE:
                passPhrase = option->getValue();
                break;
            case TOKEN_SECURITYKEY:
                securityKey = option->getValue();
                break;
            case TOKEN_FILEPATH: {
                std::string name = options.get(TOKEN_FILEPATH, 0)->getValue();
                if (name.empty()) {
                    handleOuput(-1, "key file name is missing");
                    result = -1;
                } else if (processTokenFile(name, verb == TOKEN_COMPARE) != 0) {
                    result = -1;
                }
                break;
            }
            default:
                break;
        }
    }
    if (result == 0) {
        if (verb == TOKEN_SET)
            result = runSet(adapter, cmd, oemId, index);
        else if (verb == TOKEN_DELETE)
            result = runDelete(adapter, index);
        else if (verb == TOKEN_COMPARE)
            result = runCompare(adapter, index);
    }
    clearKeySettings();
    return result;
}

int ScrtyCp::runSet(Adapter* adapter, CmdObject* cmd, uint8_t oemId, uint8_t index) {
    uint8_t enabled = 0;
    int32_t status = adapter->isSecurityEnabled(&enabled);
    if (enabled != 1) return refuse(index, status, "Set Security", "Security Not Enabled", status != 0 ? status : -1);
    uint8_t assigned = 0;
    adapter->isLockKeyAssigned(&assigned);
    debugLog(4, "ScrtyCp::process processing lockKeystatus=%d", assigned);
    if (oldSecurityKey.empty() && assigned == 1 && keyId.empty())
        return refuse(index, 0, "Set Security", "FW Already Has Key", -1);
    if (oemId == kOemPassPhraseKey && !passPhrase.empty()) securityKey = passPhrase;

    json::Object row;
    if (securityKey.empty() && !keyId.empty()) {
        if (keyId.size() > kKeyIdMax) return refuse(index, 0, "set Keyid", "KeyId Wrong Length", -1);
        status = adapter->setKeyID(keyId);
        addResultRow(index, status, "set Keyid", status != 0 ? maint::fwErrorText(status) : "Success", row);
        (status != 0 ? failures : successes).append(row);
        return finish(status);
    }
    if (commonCrtChgSecurityKey(cmd, oemId) != 0) {
        addResultRow(index, -1, "Set Security", "Invalid Key", row);
        failures.append(row);
        *detailedStatusRows = failures;
        handleOuput(1, "Invalid Key");
        return -1;
    }
    if (!oldSecurityKey.empty()) {
        status = handleChangeSecurityKey(adapter);
        addResultRow(index, status, "update Key", status != 0 ? "rekeyLock failed" : "Success", row);
    } else {
        status = adapter->createLockKey(securityKey, passPhrase, keyId, 0);
        addResultRow(index, status, "set Key", status != 0 ? "createLockKey failed" : "Success", row);
    }
    (status != 0 ? failures : successes).append(row);
    return finish(status);
}

int ScrtyCp::handleChangeSecurityKey(Adapter* adapter) {
    debugLog(3, "Entering ScrtyCp::handleChangeSecurityKey");
    uint8_t binding = 0;
    adapter->getlockKeyBinding(&binding);
    int32_t status = adapter->createLockKey(securityKey, passPhrase, keyId, 4);
    debugLog(4, "ScrtyCp::handleChangeSecurityKey lockKeyBinding=%d createLockKey(REKEY) ret with=%d", binding, status);
    if (status != 0) return status;
    return binding == kBindingExternalKeyManager ? adapter->RekeyLockKeyinEKMS() : adapter->rekeyLock(oldSecurityKey);
}

int ScrtyCp::runDelete(Adapter* adapter, uint8_t index) {
    uint8_t enabled = 0;
    adapter->isSecurityEnabled(&enabled);
    if (enabled != 1) return refuse(index, 0, "delete Key", "Security Not Enabled", -1);
    uint8_t assigned = 0;
    adapter->isLockKeyAssigned(&assigned);
    json::Object row;
    if (assigned != 1) {
        addResultRow(index, 0, "delete Key", "There is no Security key", row);
        failures.append(row);
        return finish(-1);
    }
    int32_t status = adapter->destroyLockKey();
    std::string text = "Success";
    if (status != 0) {
        text = maint::fwErrorText(status);
        if (text.empty()) text = "Delete security key failed";
    }
    addResultRow(index, status, "delete Key", text, row);
    (status != 0 ? failures : successes).append(row);
    return finish(status);
}

int ScrtyCp::runCompare(Adapter* adapter, uint8_t index) {
    json::Object row;
    // The verify record holds the key with its terminator: a longer key is refused, never cut.
    if (securityKey.size() > kKeyRecordTextMax) {
        addResultRow(index, -1, "compare Key", "Invalid Key", row);
        failures.append(row);
        return finish(-1);
    }
    int32_t status = adapter->verifyLockKey(securityKey, 0);
    addResultRow(index, status, "compare Key", status != 0 ? maint::fwErrorText(status) : "Success", row);
    (status != 0 ? failures : successes).append(row);
    return finish(status);
}
