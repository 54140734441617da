// /cx transform iVX: moves the firmware to the entry-level integrated-RAID personality.
#include "commands/maint/DownGradeCp.h"

#include "command/TokenIds.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"

const MaintActionCp::Texts& DownGradeCp::texts() const {
    static const Texts t = {"Entering DownGradeCp::process", "Failed to get RAID Manager Instance.", nullptr,
                            "Firmware Downgrade"};
    return t;
}

MaintActionCp::Outcome DownGradeCp::act(Adapter* adapter, uint8_t ctrlIndex) {
    debugLog(3, "DownGradeCp::process - Issuing downgrade command");
    Outcome out;
    out.status = adapter->downgrade();
    debugLog(3, "DownGradeCp::process retCode=%d", out.status);
    debugLog(3, "Exiting DownGradeCp::process");
    if (out.status != 0) return out;
    json::Object row;
    row["Ctrl"] = json::Integer(ctrlIndex);
    row["Status"] = json::String("Success");
    row["Ctrl_Oper"] = json::String(
        "Firmware Downgrade Completed. Please Shutdown the system and remove Memory Module to boot into iVX.");
    out.successRow = row;
    return out;
}
