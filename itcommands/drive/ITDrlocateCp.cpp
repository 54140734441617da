// Start locate of drives behind an IT-family adapter.
#include "itcommands/drive/ITDrlocateCp.h"

#include "command/TokenIds.h"
#include "log/DebugLog.h"

namespace {
const uint8_t kStartLocate = 8;
}

int ITDrlocateCp::pdlocate(uint8_t type, uint32_t libCtrlId, uint16_t deviceId) {
    debugLog(3, "Entering ITDrlocateCp::pdlocate");
    *operationName = "Start Drive Locate";
    int status = sendLocate(type, libCtrlId, deviceId, kStartLocate);
    debugLog(3, "Exiting ITDrlocateCp::pdlocate");
    return status;
}

int ITDrlocateCp::process(CpController* cpController, CmdObject* cmd) {
    static const Texts texts = {"Entering ITDrlocateCp::process", "ITDrlocateCp::process - Drive count:%d",
                                "Start Drive Locate Succeeded"};
    return locateDrives(cpController, cmd, texts);
}
