// The common road of the one-shot controller actions.
#include "commands/maint/MaintActionCp.h"

#include "commands/maint/MaintText.h"
#include "dispatch/RaidCpAccess.h"
#include "document/Resource.h"
#include "log/DebugLog.h"

json::Object MaintActionCp::failureRow(uint8_t ctrlIndex, const char* operation, int status) {
    json::Object row;
    row["Ctrl"] = json::Integer(ctrlIndex);
    row["Status"] = json::String("Failed");
    row["Ctrl_Oper"] = json::String(operation);
    row["ErrCd"] = json::Integer(status);
    return row;
}

json::Object MaintActionCp::propertyRow(uint8_t ctrlIndex, const char* property, const json::UnknownElement& value) {
    json::Object row;
    row["Ctrl"] = json::Integer(ctrlIndex);
    row["Property"] = json::String(property);
    row["Value"] = value;
    return row;
}

int MaintActionCp::process(CpController* controller, CmdObject* /*cmd*/) {
    const Texts& t = texts();
    debugLog(3, "%s", t.entering);
    const uint8_t index = raidcp::ctrlIndex(controller);
    Adapter* adapter = nullptr;
    int32_t found = raidcp::adapterOf(controller, &adapter);
    if (found == raidcp::kNoModel) {
        handleOuput(-1, t.noModel);
        return -1;
    }
    if (found != 0 || adapter == nullptr) {
        handleOuput(-1, t.noAdapter != nullptr ? t.noAdapter : Resource::getInstance()->getMessage(61));
        return -1;
    }
    Outcome out = act(adapter, index);
    if (out.refused) {
        // Reported as a failure, so the exit status is one too.
        handleOuput(1, out.refusedText);
        return 1;
    }
    if (out.status != 0) {
        detailedStatusRows->append(failureRow(index, t.operation, out.status));
        handleOuput(1, "");
        return out.status;
    }
    if (!out.successRow.empty()) {
        detailedStatusRows->append(out.successRow);
        showDetailedStatus = true;
    }
    handleOuput(0, out.description);
    return 0;
}
