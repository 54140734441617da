// Version, subsystem-id and product-id comparison of IT-family adapters.
#include "itcommands/controller/ITtestCp.h"

#include <cstring>
#include <memory>

#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/common/ITUtils.h"
#include "dispatch/CpController.h"
#include "firmware/QxLibCmd.h"
#include "log/DebugLog.h"
#include "model/RaidManager.h"

namespace {

const uint8_t kCmdUploadImage = 44;
const uint8_t kImageRunningFirmware = 0;
const uint32_t kComponentCountAt = 180;
const uint32_t kComponentsAt = 184;
const uint32_t kComponentSize = 72;
const uint32_t kProductIdAt = 34;
// An image is never larger than the adapter's flash; a longer reported length is refused.
const uint32_t kMaxImageBytes = 64u << 20;

// The version text of the last image component whose name begins with prefix.
bool lastComponent(const uint8_t* info, const char* prefix, std::string* version) {
    uint32_t count;
    std::memcpy(&count, info + kComponentCountAt, sizeof(count));
    const uint32_t room = (ITUtils::kCtrlInfoSize - kComponentsAt) / kComponentSize;
    if (count > room) count = room;
    bool found = false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* entry = info + kComponentsAt + kComponentSize * i;
        if (std::strncmp(reinterpret_cast<const char*>(entry), prefix, std::strlen(prefix)) != 0) continue;
        const char* text = reinterpret_cast<const char*>(entry + 8);
        *version = std::string(text, strnlen(text, kComponentSize - 8));
        found = true;
    }
    return found;
}

}  // namespace

int ITtestCp::parseHex(const std::string& text, uint64_t* value) {
    uint64_t v = 0;
    size_t i = 0;
    for (; i < text.size() && i < 16; ++i) {
        const char c = text[i];
        if (c == 'x') continue;
        uint8_t digit = hexDigitValue(c, 16);
        if (digit == 255) break;
        v = (v << 4) | digit;
    }
    *value = v;
    return i == text.size() ? 0 : 1;
}

int ITtestCp::compareProductId(uint8_t type, uint32_t ctrlId, const std::string& given) {
    QxLibCmdParam query = makeLibPacket(QX_CMDTYPE_CONTROLLER, kCmdUploadImage, ctrlId, nullptr, 0);
    query.cmdParam_1b[0] = kImageRunningFirmware;
    int status = ITUtils::sendPacket(type, &query);
    if (status != 0) {
        handleConsoleText(-1, "Failed to Get the Length of Image.\n");
        return status;
    }
    const uint32_t length = query.dataSize;
    if (length > kMaxImageBytes) return handleConsoleText(-1, "Failed to Allocate memory.\n");
    std::unique_ptr<uint8_t[]> image(new uint8_t[length + 1]());
    QxLibCmdParam transfer = makeLibPacket(QX_CMDTYPE_CONTROLLER, kCmdUploadImage, ctrlId, image.get(), length);
    transfer.cmdParam_1b[0] = kImageRunningFirmware;
    status = ITUtils::sendPacket(type, &transfer);
    if (status != 0) {
        handleConsoleText(-1, "Failed to upload the image \n");
        return status;
    }
    // A running image too short to hold the id has none.
    const uint16_t productId =
        length >= kProductIdAt + 2 ? static_cast<uint16_t>(image[kProductIdAt] | (image[kProductIdAt + 1] << 8)) : 0;
    uint64_t value = 0;
    parseHex(given, &value);
    if (value == productId) {
        handleOuput(0, "Firmware Product ID Version check SUCCESSFUL.");
        return 0;
    }
    return handleOuput(-1, "Firmware Product ID Version check FAILED.");
}

int ITtestCp::process(CpController* cpController, CmdObject* cmd) {
    debugLog(3, "Entering ITtestCp::process");
    const ITTarget target = ITUtils::targetOf(cpController);
    std::unique_ptr<uint8_t[]> info(new uint8_t[ITUtils::kCtrlInfoSize]());
    // The comparisons read whatever the library left in the record.
    ITUtils::getQxCtrlInfo(target.type, target.ctrlId, info.get());
    RaidManager* manager = cpController != nullptr ? RaidManager::getInstance(cpController->getController()) : nullptr;
    // IT adapters have no RAID model; the comparisons need none.
    if (manager != nullptr) currentRaidManager = manager;
    KeyValueQuery options(cmd->getKeyValueList());
    KeyValue* ver = options.get(TOKEN_VER, 0);
    const std::string given = ver != nullptr ? ver->getValue() : std::string();
    std::string version;
    if (options.count(TOKEN_FIRMWARE) != 0) {
        debugLog(4, "ITtestCp::process - Testing firware version");
        lastComponent(info.get(), "APP", &version);
        if (version == given) {
            handleOuput(0, "Firmware Version check SUCCESSFUL.");
            return 0;
        }
        return handleOuput(-1, "Firmware Version check FAILED.");
    }
    if (options.count(TOKEN_BIOS) != 0) {
        debugLog(4, "ITtestCp::process - Testing BIOS version");
        if (!lastComponent(info.get(), "BIOS", &version)) return handleOuput(-1, "BIOS Image Component not found.");
        if (version == given) {
            handleOuput(0, "BIOS Version check SUCCESSFUL.");
            return 0;
        }
        return handleOuput(-1, "BIOS Version check FAILED.");
    }
    if (options.count(TOKEN_SSID) != 0) {
        debugLog(4, "ITtestCp::process - Testing SSID");
        const size_t colon = given.find(':');
        uint64_t vendor = 0, device = 0;
        parseHex(given.substr(0, colon), &vendor);
        if (colon != std::string::npos) parseHex(given.substr(colon + 1), &device);
        const uint16_t subVendor = static_cast<uint16_t>(info[4] | (info[5] << 8));
        const uint16_t subDevice = static_cast<uint16_t>(info[6] | (info[7] << 8));
        if (vendor == subVendor && device == subDevice) {
            handleOuput(0, "Current adapter verified for SSVID:SSDID.");
            return 0;
        }
        return handleOuput(-1, "SSVID:SSDID Version check Failed");
    }
    if (options.count(TOKEN_FWPRODID) != 0) {
        debugLog(4, "ITtestCp::process - Testing Firmware product ID");
        if (target.type != ctrltype::kIr3Library) return handleOuput(-1, "Un-supported Command");
        return compareProductId(target.type, target.ctrlId, given);
    }
    handleOuput(0, "");
    debugLog(3, "Exiting ITtestCp::process");
    return 0;
}
