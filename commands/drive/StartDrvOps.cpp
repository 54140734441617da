// Starting drive operations: per drive the allowed-operation check (phase 1), then the start
// (phase 2), and one "Detailed Status" row.
#include "commands/drive/StartDrvOps.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/drive/DriveCpCommon.h"
#include "commands/drive/DriveOpTexts.h"
#include "dispatch/ControllerAccess.h"
#include "dispatch/RaidCpAccess.h"
#include "firmware/PdInfo.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"
#include "model/EnclSlotId.h"
#include "model/PhysicalDevice.h"
#include "model/RaidManager.h"
#include "model/VirtualDisk.h"

namespace {

const uint8_t kNoType = 0xFF;
const uint32_t kEraseBit = 0x10;
const uint32_t kSanitizeBit = 0x40;

uint32_t activeWord(PhysicalDevice* pd) {
    uint8_t record[32] = {};
    if (pd->getProgress(record) != 0) return 0;
    uint32_t active = 0;
    std::memcpy(&active, record, sizeof(active));
    return active;
}

bool isSsd(PhysicalDevice* pd) {
    _VX_PD_INFO info;
    std::memset(&info, 0, sizeof(info));
    return pd->getPDInfo(reinterpret_cast<uint8_t*>(&info)) == 0 && info.mediaType == 1;
}

uint8_t eraseType(KeyValueQuery& options, bool ssd) {
    if (options.count(TOKEN_SIMPLE) > 0) return 0;
    if (options.count(TOKEN_NORMAL) > 0) return 1;
    if (options.count(TOKEN_THOROUGH) > 0) return 2;
    if (options.count(TOKEN_STANDARD) > 0) return 0x80;
    if (options.count(TOKEN_THREE_PASS) > 0) return 0x81;
    if (options.count(TOKEN_CRYPTO) > 0) return ssd ? 0x82 : 3;
    return kNoType;
}

}  // namespace

int StartDrvOps::process(CpController* controller, CmdObject* cmd) {
    debugLog(3, "Entering StartDrvOps::process");
    if (cmd == nullptr) return handleOuput(-1, "");
    RaidManager* rm = loadModel(controller);
    if (rm == nullptr) return handleOuput(-1, "Memory Allocation Failed");
    KeyValueQuery options(cmd->getKeyValueList());
    Adapter* adapter = nullptr;
    rm->getAdapter(&adapter);
    if (options.count(TOKEN_SANITIZE) > 0) {
        uint32_t supported = 0;
        if (adapter == nullptr || adapter->isSanitizeSupported(&supported) != 0 || supported == 0)
            return handleOuput(-1, "Sanitize is not supported on this controller.");
    }
    drivecp::DriveList drives = drivecp::newDriveList();
    int listed = 0;
    if (!listDrives(controller, cmd, drives.get(), &listed)) return listed;
    uint8_t overall = detailedStatusRows->empty() ? 0 : 255;
    if (drives->listCount() == 0) return handleConsoleText(-1, "No drives found\n");
    debugLog(4, "StartDrvOps::process total drives requested=%d", drives->listCount());

    const bool force = options.count(TOKEN_FORCE) > 0;
    const uint8_t ctrl = getCurrentCtrlId();
    for (uint16_t i = 0; i < drives->listCount(); ++i) {
        // A busy answer for the one before does not keep this one from its change.
        cpaccess::nextObject();
        PhysicalDevice* pd = drives->get(i);
        drivecp::DriveAddress at = drivecp::addressOf(ctrl, pd);
        uint32_t epd = 0;
        pd->isPdEpd(&epd);
        VirtualDisk* vd = nullptr;
        if (epd != 0) pd->getPdVdConfig(&vd);
        debugLog(4, "StartDrvOps::process processing the drive=%s", at.path.c_str());
        uint8_t valid = 1;
        int32_t code = 0;
        std::string refusal;

        // Phase 1: the allowed-operation check, or the operation itself for spin down and up.
        if (options.count(TOKEN_REBUILD) > 0) {
            *operationName = "Start Drive Rebuild";
            pd->isPdValidToStartRebuild(&valid);
        } else if (options.count(TOKEN_INITIALIZATION) > 0) {
            *operationName = "Start Drive Initialization";
            if (vd != nullptr)
                vd->isVdValidToStartInit(&valid);
            else
                pd->isPdValidToClear(&valid);
        } else if (options.count(TOKEN_LOCATE) > 0) {
            *operationName = "Start Drive Locate";
            pd->isPdValidToLocate(&valid);
        } else if (options.count(TOKEN_COPYBACK) > 0) {
            *operationName = "Start Drive Copyback";
            pd->isCopyBackAllowedToStart(&valid);
        } else if (options.count(TOKEN_SECUREERASE) > 0) {
            *operationName = "Drive Secure Erase";
        } else if (options.count(TOKEN_ERASE) > 0) {
            *operationName = "Drive Erase";
        } else if (options.count(TOKEN_SANITIZE) > 0) {
            *operationName = "Drive Sanitize";
        } else if (options.count(TOKEN_SPINDOWN) > 0) {
            *operationName = "Spin Down Drive";
            code = pd->prepareForRemoval();
        } else if (options.count(TOKEN_SPINUP) > 0) {
            *operationName = "Spin Up Drive";
            code = pd->undoPrepareForRemoval();
        } else {
            return handleOuput(-1, "Un-supported command");
        }
        debugLog(4, "StartDrvOps::process operation=%s isopValid=%d", operationName->c_str(), valid);
        if (valid != 1) {
            addDriveStatusRow(at.path, "Operation not allowed.", -1);
            overall = 255;
            continue;
        }

        // Phase 2.
        if (options.count(TOKEN_REBUILD) > 0) {
            code = pd->startRebuild();
        } else if (options.count(TOKEN_INITIALIZATION) > 0) {
            if (vd != nullptr) {
                // A scan that fails answers its status.
                uint8_t osOrFs = 0;
                if (!force) code = vd->hasOsOrFs(&osOrFs);
                if (osOrFs != 0)
                    refusal = "JBOD has OS/FS,use 'force' option.";
                else if (code == 0)
                    code = vd->startFullInit();
            } else {
                code = pd->startClear();
            }
        } else if (options.count(TOKEN_LOCATE) > 0) {
            code = pd->startLocate(0);
        } else if (options.count(TOKEN_COPYBACK) > 0) {
            if (drives->listCount() > 1) return handleOuput(-1, "Invalid Drive Count");
            KeyValue* e = options.get(TOKEN_ENCDEVID, 0);
            KeyValue* s = options.get(TOKEN_PD, 0);
            const uint16_t encl = e != nullptr ? e->getUShortValue() : drivecp::kNoEnclosure;
            const uint8_t slot = s != nullptr ? s->getUCharValue() : 0;
            debugLog(4, "StartDrvOps::process copyback with encl=%d slot=%d", encl, slot);
            EnclSlotId where(encl, slot);
            PhysicalDevice* target = rm->getPd(&where);
            if (target == nullptr) {
                char text[96];
                if (encl == drivecp::kNoEnclosure)
                    std::snprintf(text, sizeof(text), "Drive /c%d/s%d not found!", ctrl, slot);
                else
                    std::snprintf(text, sizeof(text), "Drive /c%d/e%d/s%d not found", ctrl, encl, slot);
                addDriveStatusRow(at.path, text, -1);
                overall = 255;
                break;
            }
            code = pd->startCopyBack(target);
        } else if (options.count(TOKEN_SECUREERASE) > 0) {
            uint8_t reprovision = 0;
            pd->isPdReprovisionAllowed(&reprovision);
            debugLog(4, "StartDrvOps::process reprovisionAllowed=%d", reprovision);
            uint8_t secured = 0, foreignLock = 0, locked = 0;
            if (reprovision == 0 && adapter != nullptr) {
                adapter->isSecurityEnabled(&secured);
                pd->isLockedByForeignKey(&foreignLock);
                pd->isLocked(&locked);
            }
            if (reprovision != 0 || (secured != 0 && foreignLock != 0 && locked != 0)) {
                if (!force)
                    refusal = "Causes data loss. Use 'force' option to confirm.";
                else
                    code = reprovision != 0 ? pd->pdReprovision() : pd->RecoverLocked();
            } else {
                refusal = "Secure erase is not allowed on this drive.";
            }
        } else if (options.count(TOKEN_SANITIZE) > 0) {
            *operationName = "Start Drive Sanitize";
            const uint8_t ause = options.count(TOKEN_AUSE) > 0 ? 1 : 0;
            if (activeWord(pd) & kSanitizeBit) {
                refusal = "Drive Sanitize is in progress.";
            } else {
                uint8_t type = kNoType;
                if (options.count(TOKEN_OVERWRITE) > 0)
                    type = 0x42;
                else if (options.count(TOKEN_CRYPTOERASE) > 0)
                    type = 0x41;
                else if (options.count(TOKEN_BLOCKERASE) > 0)
                    type = 0x44;
                code = pd->startSanitize(type, ause);
            }
        } else if (options.count(TOKEN_ERASE) > 0) {
            *operationName = "Start Drive Erase";
            const bool ssd = isSsd(pd);
            uint8_t patterns[2] = {0, 0};
            const uint8_t type = eraseType(options, ssd);
            debugLog(4, "StartDrvOps::process eraseType=%d", type);
            if (activeWord(pd) & kEraseBit) {
                refusal = "Drive erase is in progress.";
            } else if ((vd != nullptr ? vd->isStartSecureEraseAllowed() : pd->isStartSecureEraseAllowed()) == 0) {
                refusal = "Start Drive erase is not allowed.";
            } else if (type == kNoType) {
                refusal = "Invalid erase option.";
            } else if (!drivecp::readErasePattern(options.get(TOKEN_ERASEPATTERN_A, 0), &patterns[0]) ||
                       !drivecp::readErasePattern(options.get(TOKEN_ERASEPATTERN_B, 0), &patterns[1])) {
                refusal = drivecp::kPatternRefusal;
            } else {
                debugLog(4, "StartDrvOps::process erasePatternA=%x erasePatternB=%x", patterns[0], patterns[1]);
                code = vd != nullptr ? vd->startSecureErase(type, 0, patterns[0], patterns[1])
                                     : pd->startSecureErase(type, patterns[0], patterns[1]);
            }
        }

        if (!refusal.empty()) {
            addDriveStatusRow(at.path, refusal, -1);
            overall = 255;
        } else {
            actionRow(at.path, code, &overall);
        }
    }
    return handleOuput(walkResult(overall), "");
}
