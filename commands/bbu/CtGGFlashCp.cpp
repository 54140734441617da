// The gas-gauge image flash: image and module checks, the gauge flash and the VPD write.
#include "commands/bbu/CtGGFlashCp.h"

#include <cstring>
#include <vector>

#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "dispatch/RaidCpAccess.h"
#include "firmware/DcmdOpcodes.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"

namespace {

const uint32_t kInfoSize = 2464;
const uint32_t kDesignSize = 64;
const size_t kDesignModuleVersion = 49;
const size_t kModuleTextSize = 8;
const size_t kGaugeName = 62;
const size_t kSubFormat = 48;
const size_t kGaugeFlashLength = 78;
const size_t kGaugeVpdLength = 82;
const size_t kInfoCheckword = 176;
const size_t kInfoMemoryMB = 1488;
const uint32_t kLargeMemoryMB = 1024;
// The VPD record: a u32 total length, three zero bytes, the data.
const uint32_t kVpdHead = 7;

std::string moduleText(const uint8_t* field) {
    const char* p = reinterpret_cast<const char*>(field);
    return std::string(p, strnlen(p, kModuleTextSize));
}

void putU32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, sizeof(v)); }

std::string statusText(VWCliRootCp& cp, int32_t status) {
    char text[256] = {0};
    cp.getFWErrorMsg(static_cast<unsigned>(status), text, sizeof(text));
    return std::strcmp(text, "-") == 0 ? std::string() : std::string(text);
}

}  // namespace

void CtGGFlashCp::extractModuleVersion(const char* text, std::string* module, std::string* version) {
    module->clear();
    version->clear();
    auto separator = [](char c) { return c == '\0' || c == '.' || c == '-' || c == '_'; };
    size_t i = 0;
    while (i < kModuleTextSize && !separator(text[i])) module->push_back(text[i++]);
    if (i < kModuleTextSize && text[i] != '\0') {
        for (++i; i < kModuleTextSize && text[i] != '\0' && version->size() < 2; ++i) version->push_back(text[i]);
    }
}

int CtGGFlashCp::getGGDesign(CpController* controller) {
    std::vector<uint8_t> design(kDesignSize, 0);
    const int32_t status = ImageHandler::SendFlashCmd(VX_DCMD_BBU_GET_DESIGN_INFO, 0, design.data(), controller, 0);
    if (status != 0) return status;
    designModuleText = moduleText(design.data() + kDesignModuleVersion);
    extractModuleVersion(designModuleText.c_str(), &designModule, &designVersion);
    return 0;
}

int CtGGFlashCp::updateGGvpd(const uint8_t* data, uint32_t length, CpController* controller) {
    std::vector<uint8_t> record(static_cast<size_t>(length) + kVpdHead, 0);
    putU32(record.data(), length + kVpdHead);
    std::memcpy(record.data() + kVpdHead, data, length);
    DcmdMbox mbox;
    mbox.b[0] = 5;
    mbox.b[1] = 0x52;
    mbox.b[2] = 1;
    mbox.w[2] = length;
    return raidcp::sendDcmd(controller, VX_DCMD_CTRL_DATA_PAGE_WRITE, mbox, record.data(),
                            static_cast<uint32_t>(record.size()));
}

void CtGGFlashCp::addFlashRow(const std::string& status, int errorCode, const std::string& imageVersionText,
                              const std::string& moduleVersionText) {
    json::Object row;
    row["Image_Name"] = json::String(imageName);
    row["Status"] = json::String(status);
    row["ImageVersion"] = json::String(imageVersionText);
    row["ModuleVersion"] = json::String(moduleVersionText);
    row["ErrCd"] = json::Integer(errorCode);
    rows.append(row);
}

int CtGGFlashCp::process(CpController* controller, CmdObject* cmd) {
    debugLog(3, "Entering CtGGFlashCp::process");
    KeyValueQuery options(cmd != nullptr ? cmd->getKeyValueList() : nullptr);
    const bool resetNow = options.count(TOKEN_RESETNOW) > 0;
    const KeyValue* fileOption = options.get(TOKEN_FILEPATH, 0);
    if (fileOption == nullptr) return handleOuput(-1, "File option is missing");
    const std::string path = fileOption->getValue();
    if (path.empty()) return handleOuput(-1, "source file name is missing");
    // The image is read before the controller is asked anything.
    if (!imageHandler.readFile2Buffer(path)) return handleOuput(-1, "Read File failed");
    // Without a model nothing is asked of the controller.
    if (raidcp::modelOf(controller) == nullptr) return handleOuput(-1, "Memory Allocation Failed");
    Adapter* adapter = nullptr;
    const int32_t got = raidcp::adapterOf(controller, &adapter);
    if (got != 0 || adapter == nullptr) return handleOuput(-1, "Failed to communicate with the adapter.");
    const uint32_t headerCount = imageHandler.getFlashHeadersInMem();
    if (headerCount == 0) return handleOuput(-1, "Invalid file");
    flashimage::HeaderSlot& slot = imageHandler.slots()[0];
    imageName = std::string(reinterpret_cast<const char*>(slot.bytes + 16),
                            strnlen(reinterpret_cast<const char*>(slot.bytes + 16), 8));

    int result = 0;
    std::string description;
    auto finish = [&]() {
        if (!rows.empty()) (*responseObject)["Flash Details"] = rows;
        return handleOuput(result, result == 0 ? std::string() : description);
    };
    auto fail = [&](const std::string& status, int code, const std::string& imageText, const std::string& moduleTxt,
                    const std::string& text) {
        addFlashRow(status, code, imageText, moduleTxt);
        result = code;
        description = text;
        return finish();
    };

    std::vector<uint8_t> info(kInfoSize, 0);
    int32_t status = ImageHandler::SendFlashCmd(VX_DCMD_CTRL_GET_INFO, 0, info.data(), controller, 0);
    if (status != 0) return fail(statusText(*this, status), status, "-", "-", statusText(*this, status));
    if (resetNow && (info[1958] & 0x01) == 0) return handleConsoleText(-1, "Reset now is not supported\n");
    if (headerCount != 1 || !flashimage::codeIs(slot.bytes, "BQMI")) return fail("Invalid Image", -1, "-", "-", "");

    uint8_t* bufferHeader = imageHandler.buffer().data() + slot.position;
    const bool extended = std::memcmp(slot.bytes + kSubFormat, "FEXP", 4) == 0;
    uint32_t flashLength = 0;
    uint32_t vpdLength = 0;
    if (extended) {
        flashLength = flashimage::readU32(bufferHeader + kGaugeFlashLength);
        vpdLength = flashimage::readU32(bufferHeader + kGaugeVpdLength);
        putU32(bufferHeader + kGaugeFlashLength, 0);
        putU32(bufferHeader + kGaugeVpdLength, 0);
    }
    if (options.count(TOKEN_NOSIGCHK) == 0 &&
        flashimage::readU32(slot.bytes) != flashimage::readU32(info.data() + kInfoCheckword))
        return fail("Invalid Check Word", -1, "-", "-", "");

    const bool noVerChk = options.count(TOKEN_NOVERCHK) > 0;
    if (extended) {
        imageModuleText = moduleText(slot.bytes + kGaugeName);
        extractModuleVersion(imageModuleText.c_str(), &imageModule, &imageVersion);
        if (getGGDesign(controller) != 0) return fail(statusText(*this, -1), -1, "-", "-", statusText(*this, -1));
        if (!noVerChk) {
            if (designModule.size() <= 3)
                return fail("Empty ModuleVersion", -1, imageModuleText, "-",
                            "Update adapter firmware (or) try fwtype=0");
            const std::string imageTail = imageModule.size() > designModule.size()
                                              ? imageModule.substr(imageModule.size() - designModule.size())
                                              : imageModule;
            uint16_t memoryMB = 0;
            std::memcpy(&memoryMB, info.data() + kInfoMemoryMB, sizeof(memoryMB));
            if (memoryMB > kLargeMemoryMB && (designModule == "26536" || designModule == "6536")) {
                if (imageTail != "26831" && imageTail != "6831")
                    return fail("Module version mismatch", -1, imageModuleText, designModuleText, "");
            } else if (imageTail != designModule) {
                return fail("Module version doesn't match", -1, imageModuleText, designModuleText, "");
            } else if (!(imageVersion > designVersion)) {
                return fail("Doesn't need update", -1, imageModuleText, designModuleText, "");
            }
        }
    }

    if (extended && flashLength != 0) {
        std::memcpy(bufferHeader + 24, &flashLength, sizeof(flashLength));
        std::memcpy(slot.bytes + 24, &flashLength, sizeof(flashLength));
        updateFlashHeaderCrc(bufferHeader, imageHandler.imageSize() - slot.position);
    }
    status = imageHandler.FlashImage(slot, controller);
    if (status != 0)
        return fail("Firmware update failed", status, imageModuleText, designModuleText, statusText(*this, status));
    addFlashRow(resetNow ? "Firmware updated" : "Firmware updated, reboot required", 0, imageModuleText,
                designModuleText);

    if (extended && flashLength != 0 && flashLength < imageHandler.imageSize()) {
        // The VPD range must lie inside the file; nothing beyond it is sent.
        const uint64_t end = static_cast<uint64_t>(slot.position) + flashLength + vpdLength;
        status = end <= imageHandler.imageSize()
                     ? updateGGvpd(imageHandler.buffer().data() + slot.position + flashLength, vpdLength, controller)
                     : -1;
        if (status != 0) return fail("VPD update failed", status, "-", "-", statusText(*this, status));
        addFlashRow("VPD updated", 0, "-", "-");
    }
    if (resetNow) adapter->adpRestart(1);
    return finish();
}
