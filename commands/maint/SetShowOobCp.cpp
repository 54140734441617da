// /cx show oob and /cx set oob.
#include "commands/maint/SetShowOobCp.h"

#include <algorithm>
#include <cctype>

#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/maint/MaintText.h"
#include "dispatch/ControllerAccess.h"
#include "dispatch/CpController.h"
#include "dispatch/RaidCpAccess.h"
#include "firmware/FwStatus.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"

namespace {

const uint8_t kModeI2c = 0;
const uint8_t kModePcie = 2;

}  // namespace

void SetShowOobCp::buildOobInfoRow(const std::string& modeText, uint16_t payload, uint16_t packet, json::Object& row) {
    row["Mode"] = json::String(modeText);
    row["MaxPayloadSize"] = json::Integer(payload);
    row["MaxPacketSize"] = json::Integer(packet);
}

void SetShowOobCp::buildOobStatusRow(uint8_t ctrlIndex, int status, const char* label, const std::string& text,
                                     json::Object& row) {
    row["Ctrl"] = json::Integer(ctrlIndex);
    row["Status"] = json::String("Failed");
    row["Ctrl_Prop"] = json::String(label);
    row["Value"] = json::String("-");
    row["ErrMsg"] = json::String(text);
    row["ErrCd"] = json::Integer(status);
}

int SetShowOobCp::process(CpController* controller, CmdObject* cmd) {
    debugLog(3, "Entering SetShowOobCp::process");
    description.clear();
    KeyValueQuery options(cmd->getKeyValueList());
    bool isSet = false;
    std::string modeText;
    if (cmd->getTokenId() == TOKEN_SET && options.get(TOKEN_SET, 0) != nullptr) {
        modeText = options.get(TOKEN_SET, 0)->getValue();
        std::transform(modeText.begin(), modeText.end(), modeText.begin(),
                       [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
        if (modeText != "I" && modeText != "PCIE") {
            handleOuput(-1, "Un-supported OOB Mode option ");
            return -1;
        }
        if (modeText == "I") modeText = "I2C";
        // Larger numbers keep their low 16 bits.
        if (options.get(TOKEN_PAYLOAD, 0) != nullptr) maxPayloadSize = options.get(TOKEN_PAYLOAD, 0)->getUShortValue();
        if (options.get(TOKEN_PACKET, 0) != nullptr) maxPacketSize = options.get(TOKEN_PACKET, 0)->getUShortValue();
        isSet = true;
    }
    Controller* c = controller != nullptr ? controller->getController() : nullptr;
    uint32_t tag = c != nullptr ? cpaccess::libraryTag(c) : ctrltype::kRaidLibrary;
    if (ctrltype::isItFamilyTag(tag)) {
        handleOuput(-1, "Unsupported Command.");
        return -1;
    }
    int result = handleVXOOBInfo(controller, isSet, modeText);
    handleOuput(result, description);
    return result;
}

int SetShowOobCp::handleVXOOBInfo(CpController* controller, bool isSet, const std::string& modeText) {
    debugLog(3, "Entering SetShowOobCp::handleVXOOBInfo");
    const uint8_t index = raidcp::ctrlIndex(controller);
    Adapter* adapter = nullptr;
    int32_t found = raidcp::adapterOf(controller, &adapter);
    if (found == raidcp::kNoModel) {
        description = "Failed to get RAID Manager Instance";
        return -1;
    }
    if (found != 0 || adapter == nullptr) {
        description = "Failed to communicate with the adapter";
        return -1;
    }
    debugLog(4, "SetShowOobCp::handleVXOOBInfo isSetOption=%d, mode=%s", isSet ? 1 : 0, modeText.c_str());
    int result = 0;
    json::Array properties;
    if (isSet) {
        if (modeText == "I2C")
            mode = kModeI2c;
        else if (modeText == "PCIE")
            mode = kModePcie;
        else
            return -1;
        int32_t status = adapter->setOOBInfo(mode, maxPayloadSize, maxPacketSize);
        debugLog(4, "SetShowOobCp::handleVXOOBInfo setOOBInfo ret with=%d", status);
        if (status != 0 && status != VX_STAT_OK_REBOOT_REQUIRED) {
            json::Object row;
            buildOobStatusRow(index, status, "Mode", maint::fwErrorText(status), row);
            detailedStatusRows->append(row);
            return 1;
        }
        json::Object m, pay, pack;
        m["Ctrl_Prop"] = json::String("Mode");
        m["Value"] = json::String(modeText);
        pay["Ctrl_Prop"] = json::String("MaxPayloadSize");
        pay["Value"] = json::Integer(maxPayloadSize);
        pack["Ctrl_Prop"] = json::String("MaxPacketSize");
        pack["Value"] = json::Integer(maxPacketSize);
        properties.append(m);
        properties.append(pay);
        properties.append(pack);
        if (status == VX_STAT_OK_REBOOT_REQUIRED)
            description = "Please reboot the system for the changes to take effect";
    } else {
        static const struct {
            uint8_t which;
            const char* member;
            const char* logLine;
        } reads[] = {
            {0, "Current OOB Info",
             "SetShowOobCp::handleVXOOBInfo getOOBInfo ret with=%d oobMode=%d, maxPayloadSize=%d, maxPacketSize=%d"},
            {1, "Default OOB Info",
             "SetShowOobCp::handleVXOOBInfo getOOBInfo(default) ret with=%d oobMode=%d, maxPayloadSize=%d, "
             "maxPacketSize=%d"},
        };
        for (const auto& read : reads) {
            int32_t status = adapter->getOOBInfo(&mode, &maxPayloadSize, &maxPacketSize, read.which);
            debugLog(4, read.logLine, status, mode, maxPayloadSize, maxPacketSize);
            if (status != 0) {
                json::Object row;
                buildOobStatusRow(index, status, "OOB mode", maint::fwErrorText(status), row);
                detailedStatusRows->append(row);
                result = 1;
                break;
            }
            json::Object row;
            buildOobInfoRow(mode == kModePcie ? "PCIE" : "I2C", maxPayloadSize, maxPacketSize, row);
            json::Array rows;
            rows.append(row);
            (*responseObject)[read.member] = rows;
        }
    }
    if (!properties.empty()) (*responseObject)["Controller Properties"] = properties;
    return result;
}
