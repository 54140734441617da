// /cx/mx show|set.
#include "commands/maint/CtModeMuxCp.h"

#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/maint/MaintText.h"
#include "dispatch/RaidCpAccess.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"
#include "model/RaidManager.h"

namespace {

const struct {
    uint8_t value;
    const char* name;
    int token;
} kModes[] = {
    {1, "Internal", TOKEN_MUXINTERNAL},
    {2, "External", TOKEN_MUXEXTERNAL},
    {3, "Auto", TOKEN_MUXAUTO},
};

// Every connector means connectors 0 and 1, whatever the count.
const uint8_t kConnectorsOfAll = 2;

}  // namespace

const char* CtModeMuxCp::modeName(uint8_t mode) {
    for (const auto& m : kModes)
        if (m.value == mode) return m.name;
    return nullptr;
}

uint8_t CtModeMuxCp::modeOfToken(int tokenId) {
    for (const auto& m : kModes)
        if (m.token == tokenId) return m.value;
    return 0;
}

int CtModeMuxCp::process(CpController* controller, CmdObject* cmd) {
    debugLog(3, "Entering CtModeMuxCp::process");
    ctrlIndex = raidcp::ctrlIndex(controller);
    const uint16_t verb = cmd->getTokenId();
    KeyValueQuery options(cmd->getKeyValueList());
    RaidManager* model = raidcp::modelOf(controller);
    int32_t status = model != nullptr ? model->refresh() : -1;
    if (status != 0) {
        errorText = "Failed to initialize RM";
        return handleOuput(status, errorText);
    }
    Adapter* adapter = nullptr;
    status = model->getAdapter(&adapter);
    if (status != 0 || adapter == nullptr) {
        errorText = "Failed communicating to adapter";
        return handleOuput(status != 0 ? status : -1, errorText);
    }
    KeyValue* object = options.get(TOKEN_OBJ_CONNECTORMODE, 0);
    const bool every = object != nullptr && object->getIntValue() == TOKEN_OBJ_ALL;
    const uint8_t connector = object != nullptr && !every ? object->getUCharValue() : 0;

    uint8_t count = 0;
    status = adapter->getMuxCount(&count);
    debugLog(3, "CtModeMuxCp::process - getMuxCount retCode:%d", status);
    if (status != 0) return handleOuput(status, "Connector Mode Count Operation Failed.");
    if (count == 0) {
        debugLog(3, "CtModeMuxCp::process - Mux count is zero");
        return handleOuput(-1, "Connector Mode Not Found on the Controller.");
    }
    if (connector > 1) return handleOuput(-1, "Invalid  Connector Mode Number.");

    if (verb == TOKEN_SHOW) return show(adapter, every, connector);
    if (verb == TOKEN_SET) {
        KeyValue* mode = options.get(TOKEN_MODE, 0);
        status = set(adapter, every, connector, modeOfToken(mode != nullptr ? mode->getIntValue() : 0));
        if (status != 0) return status;
    }
    debugLog(3, "Exiting  CtModeMuxCp::process - retCode=%d", status);
    return status;
}

int CtModeMuxCp::show(Adapter* adapter, bool every, uint8_t connector) {
    const uint8_t first = every ? 0 : connector;
    const uint8_t end = every ? kConnectorsOfAll : static_cast<uint8_t>(connector + 1);
    for (uint8_t i = first; i < end; ++i) {
        uint8_t mode = 0;
        int32_t status = adapter->getMuxMode(&mode, i);
        if (!every) debugLog(3, "CtModeMuxCp::process - getMuxMode retCode:%d", status);
        json::Object row;
        row["Ctrl"] = json::Integer(ctrlIndex);
        if (status != 0) {
            // Rows collected for earlier connectors are not reported.
            row["Status"] = json::String("Failed");
            row["Modecount_No"] = json::Integer(i);
            row["ErrMsg"] = json::String("Show MUXCount Operation Failed.");
            row["ErrCd"] = json::Integer(status);
            failureRows.append(row);
            *detailedStatusRows = failureRows;
            return status;
        }
        if (!every) debugLog(3, "CtModeMuxCp::process - Current mux mode : %d", mode);
        const char* name = modeName(mode);
        row["Status"] = json::String("Success ");
        row["Modecount_No"] = json::Integer(i);
        // A mode the controller reports without a name shows as its number.
        row["Value"] = json::String(name != nullptr ? name : std::to_string(mode));
        successRows.append(row);
    }
    (*responseObject)[every ? "Mux Info" : "Connector Mode Info"] = successRows;
    return 0;
}

int CtModeMuxCp::setFailure(int status, const char* text) {
    errorText = text;
    json::Object row;
    row["Ctrl"] = json::Integer(ctrlIndex);
    row["Status"] = json::String("Failed");
    row["ErrMsg"] = json::String(errorText);
    row["ErrCd"] = json::Integer(status);
    failureRows.append(row);
    *detailedStatusRows = failureRows;
    return status;
}

int CtModeMuxCp::set(Adapter* adapter, bool every, uint8_t connector, uint8_t mode) {
    debugLog(3, "CtModeMuxCp::process - Starting mux mode update");
    int32_t status = adapter->beginMuxModeUpdate();
    if (status != 0) return setFailure(status, "Connector Mode Count Operation Failed.");
    debugLog(3, "CtModeMuxCp::process - User provided MUX Mode : %d", mode);
    if (every) debugLog(3, "CtModeMuxCp::process - Request to set values for all Multipliers");
    const uint8_t first = every ? 0 : connector;
    const uint8_t end = every ? kConnectorsOfAll : static_cast<uint8_t>(connector + 1);
    for (uint8_t i = first; i < end; ++i) {
        debugLog(3, "CtModeMuxCp::process - Setting Mux mode with value : %d", mode);
        status = adapter->setMuxMode(mode, i);
        // Modes staged for earlier connectors are not written.
        if (status != 0) return setFailure(status, every ? "Set Connector Mode Failed" : "Set Connector Mode Failed.");
    }
    status = adapter->endMuxModeUpdate();
    debugLog(3, "CtModeMuxCp::process - Mux mode update end - retCode : %d", status);
    if (status != 0) return setFailure(status, "Connector Mode Operation Failed.");
    successText = "MUX Mode Set Successfully.";
    json::Object row;
    row["Ctrl"] = json::Integer(ctrlIndex);
    row["Status"] = json::String("Success ");
    row["Description"] = json::String(successText);
    successRows.append(row);
    (*responseObject)["Connector Mode Info"] = successRows;
    return 0;
}
