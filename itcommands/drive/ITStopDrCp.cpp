// Stop locate of drives behind an IT-family adapter.
#include "itcommands/drive/ITStopDrCp.h"

#include "command/TokenIds.h"
#include "log/DebugLog.h"

namespace {
const uint8_t kStopLocate = 9;
}

int ITStopDrCp::pdlocate(uint8_t type, uint32_t libCtrlId, uint16_t deviceId) {
    debugLog(3, "Entering ITStopDrCp::pdlocate");
    *operationName = "Stop Drive Locate";
    debugLog(4, "ITStopDrCp::pdlocate - Issuing locate on device id:%d", deviceId);
    int status = sendLocate(type, libCtrlId, deviceId, kStopLocate);
    debugLog(3, "Exiting ITStopDrCp::pdlocate");
    return status;
}

int ITStopDrCp::process(CpController* cpController, CmdObject* cmd) {
    static const Texts texts = {"Entering ITStopDrCp::process", "ITStopDrCp::process - Drive count:%d",
                                "Stop Drive Locate Succeeded"};
    return locateDrives(cpController, cmd, texts);
}
