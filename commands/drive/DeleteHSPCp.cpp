// Removing the spare role of each drive of a path.
#include "commands/drive/DeleteHSPCp.h"

#include "command/CmdObject.h"
#include "command/TokenIds.h"
#include "commands/drive/DriveCpCommon.h"
#include "dispatch/ControllerAccess.h"
#include "dispatch/RaidCpAccess.h"
#include "log/DebugLog.h"
#include "model/PhysicalDevice.h"

DeleteHSPCp::DeleteHSPCp() { *operationName = "Delete " + drivecp::spareWord(); }

int DeleteHSPCp::process(CpController* controller, CmdObject* cmd) {
    debugLog(3, "Entering DeleteHSPCp::process");
    if (cmd == nullptr) return handleOuput(-1, "");
    if (loadModel(controller) == nullptr) return handleOuput(-1, "Memory allocation failed");
    drivecp::DriveList drives = drivecp::newDriveList();
    int listed = 0;
    if (!listDrives(controller, cmd, drives.get(), &listed)) return drivecp::failByte(listed);
    uint8_t overall = detailedStatusRows->empty() ? 0 : 255;
    for (uint16_t i = 0; i < drives->listCount(); ++i) {
        // A busy answer for the one before does not keep this one from its change.
        cpaccess::nextObject();
        PhysicalDevice* pd = drives->get(i);
        drivecp::DriveAddress at = drivecp::addressOf(getCurrentCtrlId(), pd);
        debugLog(4, "DeleteHSPCp::process - EnclId:%d Slot Id:%d", at.enclId, at.slot);
        uint8_t allowed = 0;
        if (pd->isPdValidToRemoveSpare(&allowed) != 0 || allowed != 1) {
            debugLog(4, "DeleteHSPCp::process - isPdValidToRemoveSpare returned error");
            addDriveStatusRow(at.path, "Device state invalid", -1);
            overall = 255;
            continue;
        }
        debugLog(4, "DeleteHSPCp::process - Issuing spare removal");
        int32_t code = pd->removeHsp();
        if (code != 0)
            debugLog(4, "DeleteHSPCp::process - Spare removal returned error - retCode:%d", code);
        else
            debugLog(4, "DeleteHSPCp::process - Spare removal - retCode:%d", code);
        actionRow(at.path, code, &overall);
    }
    debugLog(3, "Exiting DeleteHSPCp::process");
    return handleOuput(walkResult(overall), "");
}
