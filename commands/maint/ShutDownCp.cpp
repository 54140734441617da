// /cx shutdown: the controller shuts down.
#include "commands/maint/ShutDownCp.h"

#include "command/TokenIds.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"

const MaintActionCp::Texts& ShutDownCp::texts() const {
    static const Texts t = {"entering ShutDownCp::process ", "Failed to get RAID Manager Instance.",
                            "Failed to communicate with the adapter.", "ShutDown"};
    return t;
}

MaintActionCp::Outcome ShutDownCp::act(Adapter* adapter, uint8_t ctrlIndex) {
    Outcome out;
    out.status = adapter->adpShutDown(1);
    debugLog(3, "SetFacDefaultsCp::process adpShutDown returned with=%d", out.status);
    if (out.status != 0) return out;
    out.description = "Adapter ShutDown Success";
    out.successRow = propertyRow(ctrlIndex, "Adapter ShutDown", json::Integer(0));
    return out;
}
