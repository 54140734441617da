// The controller property show: one value row or failure row per property keyword.
#include <cstdio>
#include <cstring>

#include "command/KeyValue.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/ctrl/CtrlPropertyTable.h"
#include "commands/ctrl/SwCtPrCp.h"
#include "dispatch/OemTerminology.h"
#include "dispatch/RaidCpAccess.h"
#include "firmware/DcmdOpcodes.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"

namespace {

// Manufacturing-defaults byte that holds the direct drive mapping switch.
const uint32_t kDirectMappingByte = 31;
const uint32_t kMfcDefaultsSize = 76;

void addCtrlPropRow(uint8_t ctrl, int status, const std::string& label, const std::string& text, json::Object& row) {
    row.clear();
    if (status == 0) {
        row["Ctrl_Prop"] = json::String(label);
        row["Value"] = json::String(text);
        return;
    }
    row["Ctrl"] = json::Integer(ctrl);
    row["Status"] = json::String("Failed");
    row["Ctrl_Prop"] = json::String(label);
    row["Value"] = json::String("-");
    row["ErrMsg"] = json::String(text);
    row["ErrCd"] = json::Integer(status);
}

}  // namespace

int SwCtPrCp::showProperties(CpController* controller, Adapter* adapter, const KeyValueQuery& options, uint32_t first,
                             uint32_t end) {
    json::Array propertyRows, failureRows;
    uint8_t status = 0;
    bool anyFailed = false;
    uint8_t failedWith = 0;
    const bool oemTerms = isOemTerminology();

    for (uint32_t i = first; i < end && i < options.size(); ++i) {
        const KeyValue* option = options.getAt(i);
        if (option == nullptr) continue;
        const uint16_t token = option->getTokenId();
        debugLog(4, "SwCtPrCp::process subtokenid=%d", token);
        std::string label, text;
        int32_t result = 0;

        if (token == TOKEN_DIRECTPDMAPPING) {
            label = "Directpdmapping";
            uint8_t defaults[kMfcDefaultsSize];
            std::memset(defaults, 0, sizeof(defaults));
            result = raidcp::sendDcmd(controller, VX_DCMD_CTRL_MFC_DEFAULTS_GET, defaults);
            text =
                result == 0 ? (defaults[kDirectMappingByte] != 0 ? "ON" : "OFF") : "Failed to get data on Controller";
        } else if (const ctrlprops::PropertyCase* c = ctrlprops::findCase(token)) {
            label = oemTerms && c->oemLabel != nullptr ? c->oemLabel : c->label;
            uint32_t value = 0;
            result = ctrlprops::readValue(*c, adapter, &value);
            if (result == 0) {
                text = ctrlprops::valueText(c->form, value);
            } else {
                char failure[100];
                snprintf(failure, sizeof(failure), c->failureText, label.c_str());
                text = failure;
            }
        } else {
            // A keyword without a case fails in its own row, so later properties still show and
            // the exit status reports it.
            json::Object row;
            addCtrlPropRow(ctrlIndex, -1, "-", "Un-supported command", row);
            failureRows.append(row);
            anyFailed = true;
            failedWith = 0xFF;
            continue;
        }

        status = statusByteOf(result);
        json::Object row;
        addCtrlPropRow(ctrlIndex, status, label, text, row);
        if (status != 0) {
            failureRows.append(row);
            anyFailed = true;
            failedWith = status;
        } else {
            propertyRows.append(row);
        }
    }

    if (!failureRows.empty()) *detailedStatusRows = failureRows;
    if (!propertyRows.empty()) (*responseObject)["Controller Properties"] = propertyRows;
    handleOuput(anyFailed ? 1 : 0, "");
    // Any failed property fails the run, not only the last one.
    return anyFailed ? failedWith : status;
}
