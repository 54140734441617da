// The shared frame of pausing and resuming drive operations.
#include "commands/drive/DriveSuspendResume.h"

#include <cstdio>

#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/drive/DriveCpCommon.h"
#include "dispatch/ControllerAccess.h"
#include "dispatch/RaidCpAccess.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"
#include "model/RaidManager.h"

int DriveSuspendResume::run(const Kind& kind, CpController* controller, CmdObject* cmd) {
    debugLog(3, "Entering %s::process", kind.logName);
    if (cmd == nullptr) return handleOuput(-1, "");
    RaidManager* rm = loadModel(controller);
    if (rm == nullptr) return handleOuput(-1, "Memory Allocation Failed");
    const uint8_t ctrl = getCurrentCtrlId();
    Adapter* adapter = nullptr;
    uint8_t supported = 0;
    int32_t asked = rm->getAdapter(&adapter);
    if (asked == 0 && adapter != nullptr) asked = adapter->isSuspendResumeBGOpsSupported(&supported);
    char text[96];
    if (asked != 0) {
        std::snprintf(text, sizeof(text), "On Controller %d, Failed to get allowed operations!", ctrl);
        return handleOuput(asked, text);
    }
    if (supported == 0) {
        std::snprintf(text, sizeof(text), kind.controllerRefusal, ctrl);
        return handleOuput(-1, text);
    }
    KeyValueQuery options(cmd->getKeyValueList());
    drivecp::DriveList drives = drivecp::newDriveList();
    int listed = 0;
    if (!listDrives(controller, cmd, drives.get(), &listed)) return listed;
    uint8_t overall = detailedStatusRows->empty() ? 0 : 255;
    for (uint16_t i = 0; i < drives->listCount(); ++i) {
        // A busy answer for the one before does not keep this one from its change.
        cpaccess::nextObject();
        PhysicalDevice* pd = drives->get(i);
        drivecp::DriveAddress at = drivecp::addressOf(ctrl, pd);
        debugLog(4, "%s::process processing the drive=%s", kind.logName, at.path.c_str());
        const Op* op = nullptr;
        if (options.count(TOKEN_REBUILD) > 0)
            op = &kind.rebuild;
        else if (options.count(TOKEN_COPYBACK) > 0)
            op = &kind.copyback;
        if (op == nullptr) continue;
        *operationName = op->name;
        uint8_t allowed = 0;
        int32_t code = (pd->*op->allowed)(&allowed);
        if (code != 0) {
            overall = 255;
            failedRow(at.path, code, kind.describeFailure ? getfwerrordescription(code) : drivecp::fwText(*this, code));
            continue;
        }
        if (allowed == 0) {
            overall = 255;
            addDriveStatusRow(at.path, op->refusal, 255);
            continue;
        }
        code = (pd->*op->action)();
        actionRow(at.path, code, &overall);
    }
    return handleOuput(walkResult(overall), "");
}
