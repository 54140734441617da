// Stopping drive operations: the allowed-operation check, then the stop, one row per drive.
#include "commands/drive/StopDrvOps.h"

#include <cstring>
#include <string>

#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/drive/DriveCpCommon.h"
#include "dispatch/ControllerAccess.h"
#include "dispatch/RaidCpAccess.h"
#include "log/DebugLog.h"
#include "model/PhysicalDevice.h"
#include "model/VirtualDisk.h"

namespace {

const uint8_t kClearBit = 0x04;
const uint8_t kEraseBit = 0x10;

// The first byte of the drive's progress record; 0 when it cannot be read.
uint8_t activeByte(PhysicalDevice* pd) {
    uint8_t record[32] = {};
    return pd->getProgress(record) == 0 ? record[0] : 0;
}

}  // namespace

int StopDrvOps::process(CpController* controller, CmdObject* cmd) {
    debugLog(3, "Entering StopDrvOps::process");
    if (cmd == nullptr) return handleOuput(-1, "");
    if (loadModel(controller) == nullptr) return handleOuput(-1, "Memory Allocation Failed");
    KeyValueQuery options(cmd->getKeyValueList());
    drivecp::DriveList drives = drivecp::newDriveList();
    int listed = 0;
    if (!listDrives(controller, cmd, drives.get(), &listed)) return listed;
    uint8_t overall = detailedStatusRows->empty() ? 0 : 255;
    if (drives->listCount() == 0) return handleConsoleText(-1, "No drives found\n");

    for (uint16_t i = 0; i < drives->listCount(); ++i) {
        // A busy answer for the one before does not keep this one from its change.
        cpaccess::nextObject();
        PhysicalDevice* pd = drives->get(i);
        drivecp::DriveAddress at = drivecp::addressOf(getCurrentCtrlId(), pd);
        debugLog(4, "StopDrvOps::process processing drv=%s", at.path.c_str());
        uint32_t epd = 0;
        pd->isPdEpd(&epd);
        VirtualDisk* vd = nullptr;
        if (epd != 0) pd->getPdVdConfig(&vd);
        uint8_t valid = 1;
        if (options.count(TOKEN_REBUILD) > 0) {
            *operationName = "Stop Drive Rebuild";
            pd->isPdValidToStopRebuild(&valid);
        } else if (options.count(TOKEN_INITIALIZATION) > 0) {
            *operationName = "Stop Drive Initialization";
        } else if (options.count(TOKEN_LOCATE) > 0) {
            *operationName = "Stop Drive Locate";
            pd->isPdValidToLocate(&valid);
        } else if (options.count(TOKEN_COPYBACK) > 0) {
            *operationName = "Stop Drive Copyback";
            pd->isCopyBackAllowedToStop(&valid);
        } else if (options.count(TOKEN_ERASE) > 0) {
            *operationName = "Stop Drive Erase";
        } else {
            return handleOuput(-1, "Un-supported command");
        }
        debugLog(4, "StopDrvOps::process OprStr=%s isOpValid=%d", operationName->c_str(), valid);
        if (valid != 1) {
            addDriveStatusRow(at.path, "Operation not allowed.", -1);
            overall = 255;
            continue;
        }

        int32_t code = 0;
        std::string refusal;
        if (options.count(TOKEN_REBUILD) > 0) {
            code = pd->abortRebuild();
        } else if (options.count(TOKEN_INITIALIZATION) > 0) {
            uint8_t running = 0;
            if (vd != nullptr) {
                vd->isFGIInProgress(&running);
                if (running != 0)
                    code = vd->stopInit();
                else
                    refusal = "Drive initialization is not in progress.";
            } else if (activeByte(pd) & kClearBit) {
                code = pd->abortClear();
            } else {
                refusal = "Drive initialization is not in progress.";
            }
        } else if (options.count(TOKEN_LOCATE) > 0) {
            code = pd->stopLocate();
        } else if (options.count(TOKEN_COPYBACK) > 0) {
            code = pd->abortCopyBack();
        } else {
            if (vd != nullptr) {
                uint8_t running = 0;
                vd->isERASEInProgress(&running);
                if (running != 0)
                    code = vd->stopSecureErase();
                else
                    refusal = "Drive erase is not in progress.";
            } else if ((activeByte(pd) & kEraseBit) == 0) {
                refusal = "Drive erase is not in progress.";
            } else if (pd->isStopSecureEraseAllowed() != 1) {
                refusal = "Stop Drive erase is not allowed.";
            } else {
                code = pd->stopSecureErase();
            }
        }
        debugLog(4, "StopDrvOps::process cmd_status=%d", code);
        if (!refusal.empty()) {
            addDriveStatusRow(at.path, refusal, -1);
            overall = 255;
        } else {
            actionRow(at.path, code, &overall);
        }
    }
    return handleOuput(walkResult(overall), "");
}
