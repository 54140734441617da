// /cx restart: the controller restarts.
#include "commands/maint/RestartCp.h"

#include "command/TokenIds.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"

const MaintActionCp::Texts& RestartCp::texts() const {
    static const Texts t = {"Entering RestartCp::process", "Failed to get RAID Manager Instance.",
                            "Failed to communicate with the adapter.", "Restart"};
    return t;
}

MaintActionCp::Outcome RestartCp::act(Adapter* adapter, uint8_t ctrlIndex) {
    debugLog(3, "RestartCp::process - Issuing adapter restart");
    Outcome out;
    out.status = adapter->adpRestart(1);
    if (out.status != 0) {
        debugLog(3, "RestartCp::process - Adapter restart - retCode :%d", out.status);
        return out;
    }
    out.description = "Adapter Restart in progress wait for few moments";
    out.successRow = propertyRow(ctrlIndex, "Adapter Restart", json::Integer(0));
    debugLog(3, "Exiting RestartCp::process - retCode:%d", out.status);
    return out;
}
