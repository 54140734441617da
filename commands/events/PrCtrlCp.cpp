// The common road of the controller patrol-read processors.
#include "commands/events/PrCtrlCp.h"

#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "dispatch/RaidCpAccess.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"

void PrCtrlCp::addPrStatusRow(uint8_t ctrlIndex, int statusCode, const char* methodText, const std::string& resultText,
                              json::Object& row) const {
    row["Ctrl"] = json::Integer(ctrlIndex);
    row["Method"] = json::String(methodText);
    if (statusCode == 0) {
        row["Result"] = json::String(resultText);
        return;
    }
    row["Result"] = json::String(failureResult());
    row["ErrMsg"] = json::String(resultText);
    row["ErrCd"] = json::Integer(statusCode);
}

PrCtrlCp::Outcome PrCtrlCp::suspendOrResume(Adapter* adapter, int32_t (Adapter::*op)(), const char* failText,
                                            int unsupportedCode) {
    Outcome out;
    uint8_t supported = 0;
    int32_t status = adapter->isSuspendResumeBGOpsSupported(&supported);
    if (status != 0) {
        out.abandon = true;
        out.result = status;
        return out;
    }
    out.failed = true;
    if (supported != 1) {
        out.rowCode = unsupportedCode;
        out.text = "Not Supported";
        // Reported as a failure, so the result is one too, with or without an error code in the row.
        out.result = -1;
        return out;
    }
    out.result = out.rowCode = (adapter->*op)();
    out.failed = out.rowCode != 0;
    out.text = out.failed ? failText : "Success";
    return out;
}

int PrCtrlCp::process(CpController* controller, CmdObject* cmd) {
    debugLog(3, "Entering %s process", method());
    const uint8_t index = raidcp::ctrlIndex(controller);
    json::Array failures, successes;
    bool anyFailure = false;
    int result = 0;
    // An adapter without a RAID model (an IT adapter) has no controller patrol read here.
    Adapter* adapter = nullptr;
    if (raidcp::adapterOf(controller, &adapter) != 0 || adapter == nullptr) {
        json::Object row;
        addPrStatusRow(index, -1, method(), "Failed to get RAID Manager Instance.", row);
        detailedStatusRows->append(row);
        handleOuput(-1, "");
        return -1;
    }
    KeyValueQuery options(cmd->getKeyValueList());
    for (uint32_t i = 0; i < options.size(); ++i) {
        if (options.getAt(i)->getTokenId() != TOKEN_PATROLREAD) continue;
        Outcome out = act(adapter);
        if (out.abandon) return out.result;
        json::Object row;
        addPrStatusRow(index, out.rowCode, method(), out.text, row);
        if (out.failed) {
            failures.append(row);
            anyFailure = true;
        } else {
            successes.append(row);
        }
        result = out.result;
    }
    *detailedStatusRows = failures;
    if (!successes.empty()) (*responseObject)["Controller Properties"] = successes;
    handleOuput(anyFailure ? (result != 0 ? result : 1) : 0, "");
    return result;
}
