// /cx flushcache: writes the controller cache and the drives' caches out.
#include "commands/maint/FlushCacheCp.h"

#include "command/TokenIds.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"

const MaintActionCp::Texts& FlushCacheCp::texts() const {
    static const Texts t = {"Entering FlushCacheCp::process", "Memory Allocation Failed.",
                            "Failed to communicate with the Controller.", "Cache Flush"};
    return t;
}

MaintActionCp::Outcome FlushCacheCp::act(Adapter* adapter, uint8_t ctrlIndex) {
    (void)ctrlIndex;
    debugLog(3, "FlushCacheCp::process - Issuing adapter flush cache");
    Outcome out;
    out.status = adapter->flushCache();
    debugLog(3, "Exiting FlushCacheCp::process - retCode:%d", out.status);
    if (out.status == 0) out.description = "Controller and/or disk caches flushed successfully.";
    return out;
}
