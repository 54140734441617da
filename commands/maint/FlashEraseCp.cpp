// /cx flasherase: erases the non-volatile cache flash and reports its bad-block count when the
// reply carries it.
#include "commands/maint/FlashEraseCp.h"

#include "command/TokenIds.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"

const MaintActionCp::Texts& FlashEraseCp::texts() const {
    static const Texts t = {"Entering FlashEraseCp::process", "Failed to get RAID Manager Instance.", nullptr,
                            "Flash Erase"};
    return t;
}

MaintActionCp::Outcome FlashEraseCp::act(Adapter* adapter, uint8_t ctrlIndex) {
    Outcome out;
    // Non-zero also when the controller information cannot be read.
    if (adapter->isSupportNVCacheErase() != 0) {
        out.refused = true;
        out.refusedText = "Adapter does not support NV Cache Erase.";
        return out;
    }
    debugLog(3, "FlashEraseCp::process - Adapter supports NV Cache Erase.");
    debugLog(3, "FlashEraseCp::process - Issuing adapter flash erase");
    uint64_t badBlocks = 0;
    bool counted = false;
    out.status = adapter->adpFlashErase(&badBlocks, 1, nullptr, &counted);
    debugLog(3, "FlashEraseCp::process retCode=%d", out.status);
    debugLog(3, "Exiting FlashEraseCp::process");
    if (out.status != 0) return out;
    out.description = "Flash Erase Completed. Please reboot the system.";
    // A reply that did not carry the count shows none.
    if (counted)
        out.successRow = propertyRow(ctrlIndex, "Bad Block Count", json::UInt64(badBlocks, json::kUInt64Integer));
    return out;
}
