// Drive states: per drive the allowed-operation check and target state (phase 1), then the
// change (phase 2), and one "Detailed Status" row.
#include "commands/drive/SetDrvStateCp.h"

#include "access/Controller.h"
#include "access/ControllerId.h"
#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/drive/DriveCpCommon.h"
#include "dispatch/ControllerAccess.h"
#include "dispatch/CpController.h"
#include "dispatch/RaidCpAccess.h"
#include "document/Resource.h"
#include "firmware/DcmdOpcodes.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"
#include "model/PhysicalDevice.h"
#include "model/RaidElementId.h"
#include "model/RaidManager.h"
#include "model/VirtualDisk.h"

namespace {

// Changes the state of each selected drive, or its boot, security or task setting. For each drive
// a first chain of option tests sets the allowed flag, the target state and possibly a refusal
// text; the checks after it turn these into a failed row and skip the drive, and a second chain
// makes the change. The two chains are linked only through these variables and the options, so a
// new option needs its place in both. A failed drive does not stop the walk: overall keeps the
// last failure for the final answer.
const uint16_t kGood = 0x00, kOffline = 0x10, kOnline = 0x18, kJbod = 0x40;
const uint16_t kMakeEpd = 0x41;  // not a firmware state: expose the drive as an EPD volume
// Marks options that aim at no state, such as missing or security. It differs from the states
// above, so the test for a drive already in its target state does not hold them back.
const uint16_t kNoTarget = 0xFFFF;
const uint32_t kTextSetJbod = 63, kTextJbodOsFs = 64, kTextJbod = 65, kTextNotJbod = 66;

std::string catalogue(uint32_t id) { return drivecp::catalogue(id); }

}  // namespace

int SetDrvStateCp::process(CpController* controller, CmdObject* cmd) {
    debugLog(3, "Entering SetDrvStateCp::process");
    if (cmd == nullptr) return handleOuput(-1, "");
    Controller* c = controller != nullptr ? controller->getController() : nullptr;
    if (c != nullptr && c->getControllerId() != nullptr && ctrltype::isItFamilyTag(c->getControllerId()->getType()))
        return handleOuput(-1, "Unsupported command for IT controller");
    RaidManager* rm = loadModel(controller);
    Adapter* adapter = nullptr;
    if (rm == nullptr || rm->getAdapter(&adapter) != 0 || adapter == nullptr)
        return handleOuput(-1, "Memory Allocation Failed");
    uint32_t jbodMode = 0;
    adapter->getJBODState(&jbodMode);

    KeyValueQuery options(cmd->getKeyValueList());
    drivecp::DriveList drives = drivecp::newDriveList();
    int listed = 0;
    if (!listDrives(controller, cmd, drives.get(), &listed)) return listed;
    // Rows written during listing already report failures, so the command fails even if each
    // listed drive then succeeds.
    int overall = detailedStatusRows->empty() ? 0 : -1;
    const bool force = options.count(TOKEN_FORCE) > 0;
    const bool on = options.count(TOKEN_ON) > 0;
    // Only setting is limited to one drive; unsetting is accepted for several.
    if (options.count(TOKEN_BOOTDRIVE) > 0 && on && drives->listCount() > 1)
        return handleOuput(-1, "Only one drive can be set as Boot Drive.");

    for (uint16_t i = 0; i < drives->listCount(); ++i) {
        // A busy answer for the one before does not keep this one from its change.
        cpaccess::nextObject();
        PhysicalDevice* pd = drives->get(i);
        drivecp::DriveAddress at = drivecp::addressOf(getCurrentCtrlId(), pd);
        uint16_t state = 0;
        pd->getFwState(&state);
        uint32_t epd = 0;
        pd->isPdEpd(&epd);
        debugLog(4, "SetDrvStateCp::process processing for drive=%s", at.path.c_str());
        // Starts as allowed, so an option that asks the drive nothing, such as boot drive, passes
        // the check below.
        uint8_t valid = 1;
        uint16_t target = kNoTarget;
        int32_t code = 0;
        // A partition scan that could not read the drive: its status is the drive's answer.
        int32_t scanStatus = 0;
        std::string refusal;

        if (options.count(TOKEN_ONLINE) > 0) {
            *operationName = "Set Drive Online";
            pd->isPdValidToMakeOnLine(&valid);
            target = kOnline;
        } else if (options.count(TOKEN_OFFLINE) > 0) {
            *operationName = "Set Drive Offline";
            pd->isPdValidToMakeOffLine(&valid);
            target = kOffline;
        } else if (options.count(TOKEN_JBOD) > 0) {
            *operationName = catalogue(kTextSetJbod);
            // A nonzero mode makes this a plain state change to 0x40, which the drive must allow;
            // with 0 the drive is exposed as an EPD volume instead.
            if (jbodMode != 0) {
                pd->isMakesystemAllowed(&valid);
                target = kJbod;
            } else {
                target = kMakeEpd;
            }
        } else if (options.count(TOKEN_GOOD) > 0) {
            *operationName = "Set Drive Good";
            // An EPD drive is not asked, because its way to good is the deletion of its volume in
            // the second chain.
            if (epd == 0) pd->isPdValidToMakeUnConigured(&valid);
            target = kGood;
            // Without force a JBOD that could be scanned is refused either way, and the scan only
            // picks the text. With force the scan is skipped.
            if (state == kJbod && !force) {
                uint8_t partitioned = 0;
                scanStatus = pd->scanPdPartitions(&partitioned);
                if (scanStatus == 0) refusal = catalogue(partitioned != 0 ? kTextJbodOsFs : kTextJbod);
            }
        } else if (options.count(TOKEN_BOOTDRIVE) > 0) {
            *operationName = on ? "Set Drive Boot Drive" : "Unset Drive Boot Drive";
            if (state != kJbod && epd == 0) refusal = catalogue(kTextNotJbod);
        } else if (options.count(TOKEN_TASKMGMT) > 0) {
            *operationName = "Drive Task MGMT";
            // Stays 0 when none of the three words is given; with several, the first one tested
            // wins, so stop goes before reset.
            uint8_t task = 0;
            if (options.count(TOKEN_STOP) > 0)
                task = 1;
            else if (options.count(TOKEN_RESET) > 0)
                task = 2;
            else if (options.count(TOKEN_LUNRESET) > 0)
                task = 3;
            uint16_t deviceId = 0;
            pd->getDeviceId(&deviceId);
            DcmdMbox mbox;
            mbox.s[0] = deviceId;
            mbox.b[3] = task;
            // The command goes out here already. With valid at 1 and no target, code passes the
            // checks below untouched and is reported in the drive's final row.
            code = raidcp::sendPrvDcmd(controller, VX_DCMD_PD_TASK_MGMT_PRV, mbox, nullptr, 0);
        } else if (options.count(TOKEN_MISSING) > 0) {
            pd->isPdValidToMarkMising(&valid);
        } else if (options.count(TOKEN_SECURITY) > 0) {
            if (epd == 0) pd->isenableSecurityOnJBODAllowed(&valid);
        } else if (options.count(TOKEN_DELETE) > 0) {
            *operationName = "Delete JBOD Drive";
            valid = (epd != 0 || state == kJbod) ? 1 : 0;
        }
        if (!refusal.empty()) {
            addDriveStatusRow(at.path, refusal, -1);
            overall = -1;
            continue;
        }
        // A failed scan leaves refusal empty, so without this test the drive would go on to its
        // change with its contents unknown.
        if (scanStatus != 0) {
            overall = scanStatus;
            failedRow(at.path, scanStatus);
            continue;
        }
        debugLog(4, "SetDrvStateCp::process drvstr=%s isOpValid=%d fwState=%d usrDrvState=%d", at.path.c_str(), valid,
                 state, target);
        if (valid != 1) {
            addDriveStatusRow(at.path, "Operation not allowed.", -1);
            overall = -1;
            continue;
        }
        // An online drive (0x18) told to go online ends here with a failed row, and the command
        // answers with a failure although nothing was sent.
        if (state == target) {
            addDriveStatusRow(at.path, "Already in requested state.", -1);
            overall = -1;
            continue;
        }

        // The volume that exposes an EPD drive. A JBOD carries the exposed flag too but has no
        // volume: it changes state as a JBOD.
        VirtualDisk* vd = nullptr;
        // From here on a null vd selects the drive's own calls, and a non-null one selects those
        // of its volume.
        if (epd != 0) pd->getPdVdConfig(&vd);
        // An EPD drive's volume, deleted unless it carries an OS or file system and force is absent;
        // a scan that fails answers its status.
        auto deleteEpd = [&]() -> int32_t {
            // Uses vd unchecked, so callers must have tested it for null.
            if (!force) {
                uint8_t osOrFs = 0;
                const int32_t status = vd->hasOsOrFs(&osOrFs);
                if (status != 0) return status;
                if (osOrFs != 0) {
                    // The 0 returned with this text is no success: the row code at the end of the
                    // loop looks at refusal before code.
                    refusal = "JBOD has OS/FS, Use 'force' option.";
                    return 0;
                }
            }
            return rm->deleteVd(static_cast<VdId*>(vd->getId()), 0, 0, 0);
        };
        if (options.count(TOKEN_MISSING) > 0) {
            *operationName = "Set Drive Missing";
            code = pd->markMissing();
        } else if (options.count(TOKEN_BOOTDRIVE) > 0) {
            // The boot change sits between begin and end. Each step runs only if the one before
            // answered 0, so code keeps the first failure.
            code = adapter->beginBIOSDataUpdate();
            if (code == 0) {
                if (!on)
                    code = adapter->unsetBootVd();
                else if (vd != nullptr)
                    code = adapter->setBootVd(vd);
                else
                    code = adapter->setBootVd(pd);
            }
            if (code == 0) code = adapter->endBIOSDataUpdate();
        } else if (options.count(TOKEN_TASKMGMT) > 0) {
            // sent in phase 1
        } else if (options.count(TOKEN_SECURITY) > 0) {
            *operationName = "Set JBOD Security On";
            code = vd != nullptr ? vd->makeSecure() : pd->setJBODSecure(1);
        } else if (options.count(TOKEN_DELETE) > 0) {
            if (vd != nullptr) {
                code = deleteEpd();
            } else {
                uint8_t partitioned = 0;
                // With force there is no scan and partitioned stays 0, so the drive goes straight
                // to good. A failed scan leaves code nonzero, which keeps setState from running.
                if (!force) code = pd->scanPdPartitions(&partitioned);
                if (partitioned != 0)
                    refusal = catalogue(kTextJbodOsFs);
                else if (code == 0)
                    code = pd->setState(kGood);
            }
        } else if (options.count(TOKEN_GOOD) > 0) {
            code = vd != nullptr ? deleteEpd() : pd->setState(kGood);
        } else if (target == kMakeEpd) {
            code = pd->makeDriveAsEPD();
        } else if (target != kNoTarget) {
            // Online, offline and the JBOD state arrive here; 0x10, 0x18 and 0x40 all fit the byte
            // that setState is given.
            code = pd->setState(static_cast<uint8_t>(target));
        }

        if (!refusal.empty()) {
            addDriveStatusRow(at.path, refusal, -1);
            overall = -1;
        } else if (code != 0) {
            overall = code;
            failedRow(at.path, code);
        } else {
            addDriveStatusRow(at.path, "-", 0);
        }
    }
    return handleOuput(walkResult(overall), "");
}
