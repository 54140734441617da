// The link configuration of the controller set command: makes one of the controller's PCIe link
// configurations pending on every lane switch.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "command/KeyValue.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/ctrl/CtrlPropRows.h"
#include "commands/ctrl/StCtPrCp.h"
#include "dispatch/RaidCpAccess.h"
#include "document/Resource.h"
#include "firmware/DcmdOpcodes.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"

namespace {

const int32_t kRebootNeeded = 116;
const uint32_t kLinkHeaderSize = 48;
const uint32_t kLinkEntrySize = 32;
const uint32_t kLinkFirstReadSize = 80;
const size_t kLinkTypeByte = 4;
const size_t kLinkCountByte = 47;
const uint8_t kHomogeneous = 1;
const uint8_t kHeterogeneous = 2;
const uint32_t kLaneTableSize = 392;
const uint8_t kAllSwitches = 255;
// The connector-name text of a row holds 49 characters.
const size_t kMaxConnectorName = 49;

}  // namespace

void addLinkCfgRow(uint8_t ctrl, int32_t status, uint16_t configId, const std::string& connName,
                   const std::string& message, json::Object& row) {
    row.clear();
    row["Ctrl"] = json::Integer(ctrl);
    row["Status"] = json::String(status != 0 ? "Failed" : "Success");
    if (!connName.empty()) row["ConnName"] = json::String(connName);
    row["LinkCfgId"] = json::Integer(configId);
    if (status != 0) {
        row["ErrMsg"] = json::String(message);
        row["ErrCd"] = json::Integer(status);
    } else {
        row["Description"] = json::String(message.empty() ? "-" : message);
    }
}

int32_t StCtPrCp::processLinkConfig(uint16_t configId, std::string* message) {
    debugLog(3, "Entering StCtPrCp::processLinkConfig");
    if (adapter == nullptr) {
        *message = "Failed to communicate with the controller";
        return -1;
    }
    std::vector<uint8_t> lanes(kLaneTableSize, 0);
    int32_t status = adapter->getAllLaneConnectionInfo(lanes.data());
    debugLog(4, "StCtPrCp::processLinkConfig called getAllLaneConnectionInfo retcode=%d", status);
    if (status != 0) {
        *message = "Failed to get Lane Information";
        return status;
    }
    debugLog(4, "StCtPrCp::processLinkConfig CSW Index:%d, configID:%d", kAllSwitches, configId);
    DcmdMbox mbox;
    mbox.b[0] = kAllSwitches;
    mbox.b[1] = static_cast<uint8_t>(configId);
    status = raidcp::sendDcmd(cp, VX_DCMD_PCIE_LINK_CONFIG_SET, mbox, nullptr, 0);
    if (status == kRebootNeeded) *message = fwText(status);
    return status;
}

void StCtPrCp::handleLinkConfig(const Option&) {
    propLabel = "Link Config ";
    auto end = [this](int32_t status, const std::string& text) {
        endResult = handleOuput(status, text);
        ended = true;
    };
    uint8_t pcie = 0;
    if (adapter->isPCIESupported(&pcie) != 0 || !pcie) {
        char text[100];
        std::snprintf(text, sizeof(text), "%s does not support Lane Configuration",
                      Resource::getInstance()->getTerm(Resource::TERM_CTRL));
        return end(-1, text);
    }
    std::vector<uint8_t> header(kLinkFirstReadSize, 0);
    const DcmdMbox none;
    if (raidcp::sendDcmd(cp, VX_DCMD_PCIE_LINK_CONFIG_GET, none, header.data(), 0) != 0)
        return end(-1, "Failed to connect with Adapter");
    // The whole record is sized by the count of the first read; nothing past it is looked at.
    const uint32_t count = header[kLinkCountByte];
    std::vector<uint8_t> record(kLinkHeaderSize + count * kLinkEntrySize, 0);
    int32_t status =
        raidcp::sendDcmd(cp, VX_DCMD_PCIE_LINK_CONFIG_GET, none, record.data(), static_cast<uint32_t>(record.size()));
    if (status != 0) return end(status, "Failed to connect with Adapter");
    const uint8_t type = record[kLinkTypeByte] & 0x07;
    if (type == 0) return end(-1, "Link Configuration changes not supported");
    if (type == kHeterogeneous) return end(-1, "Heterogeneous link configuration not supported");
    if (type != kHomogeneous) return end(-1, "Unknown link configuration");

    // The names typed, one option each, before the option holding the whole text.
    std::string connName;
    const uint32_t names = options.count(TOKEN_CONNECTOR_NAME);
    for (uint32_t n = 0; n + 1 < names && n < 2; ++n) {
        const std::string name = options.get(TOKEN_CONNECTOR_NAME, n)->getValue();
        if (name.empty() || name.size() > kMaxConnectorName) return end(-1, "Invalid connector name");
        connName += (n == 0 ? "" : "'") + name;
    }
    const KeyValue* idKv = options.get(TOKEN_LINK_CONFIG_ID, 0);
    const uint32_t configId = idKv != nullptr ? idKv->getUIntValue() : 0xFFFFFFFFu;
    bool known = false;
    for (uint32_t n = 0; n < count && !known; ++n) known = record[kLinkHeaderSize + n * kLinkEntrySize] == configId;
    if (!known) return end(-1, "Invalid config index");

    std::string message;
    status = processLinkConfig(static_cast<uint16_t>(configId), &message);
    splFlagAlreadHandled = true;
    json::Object row;
    if (status == 0) return;
    if (status == kRebootNeeded) {
        running = 0;
        addLinkCfgRow(ctrlIndex, 0, static_cast<uint16_t>(configId), connName, message, row);
        successRows.append(row);
        description = "System reboot required";
        // An earlier option's failure still stands.
        return;
    }
    running = status;
    addLinkCfgRow(ctrlIndex, status, static_cast<uint16_t>(configId), connName, message, row);
    failureRows.append(row);
    failed = true;
}
