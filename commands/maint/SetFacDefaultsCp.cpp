// /cx set factory defaults: the controller's factory settings, in force after a reboot.
#include "commands/maint/SetFacDefaultsCp.h"

#include "command/TokenIds.h"
#include "firmware/FwStatus.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"

const MaintActionCp::Texts& SetFacDefaultsCp::texts() const {
    static const Texts t = {"entering SetFacDefaultsCp::process ", "Memory Allocation Failed",
                            "Failed to communicate with the Controller", "SetFactoryDefaults"};
    return t;
}

MaintActionCp::Outcome SetFacDefaultsCp::act(Adapter* adapter, uint8_t ctrlIndex) {
    (void)ctrlIndex;
    Outcome out;
    out.status = adapter->setfactoryDefaults();
    debugLog(3, "SetFacDefaultsCp::process setfactoryDefaults returned with=%d", out.status);
    // Done, effective after a reboot.
    if (out.status == VX_STAT_OK_REBOOT_REQUIRED) out.status = 0;
    if (out.status == 0) out.description = "Please reboot for the system changes to take effect";
    return out;
}
