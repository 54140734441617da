// Counter resets: empty slots first (errorcounters type=2 only), then one reset per drive.
#include "commands/drive/ResetDrvPhyErrorCcounters.h"

#include <memory>

#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/drive/DriveCpCommon.h"
#include "dispatch/ControllerAccess.h"
#include "dispatch/RaidCpAccess.h"
#include "firmware/DcmdOpcodes.h"
#include "log/DebugLog.h"
#include "model/EnclSlotId.h"
#include "model/PhysicalDevice.h"

namespace {

// Resets error counters, either a drive's own phy counters or those picked by type 1 or 2. process
// checks the options, then builds the drive list and, for a type reset, a list of empty slots
// beside it. If no drive was listed, the empty slots are worked through first, and the drives
// follow in their own loop. A failure is kept in status while the walk goes on, and one status row
// is added per slot or drive handled.
const uint8_t kSlotCounters = 2;

}  // namespace

int ResetDrvPhyErrorCcounters::process(CpController* controller, CmdObject* cmd) {
    debugLog(3, "Entering ResetDrvPhyErrorCcounters::process");
    if (loadModel(controller) == nullptr || cmd == nullptr) return handleOuput(-1, "Memory Allocation Failed");
    KeyValueQuery options(cmd->getKeyValueList());
    const bool phyCounters = options.count(TOKEN_PHY_ERROR_COUNTERS) > 0;
    KeyValue* typeOption = options.get(TOKEN_RAID_TYPE, 0);
    // An absent type reads as 0, which gets past the check below only together with the phy
    // option.
    const int32_t type = typeOption != nullptr ? typeOption->getSIntValue() : 0;
    const uint8_t ctrl = getCurrentCtrlId();

    // Types other than the drive's (1) and the slot's (2) counters would reset nothing.
    if (!phyCounters && type != 1 && type != kSlotCounters)
        return handleOuput(-1, "Invalid error counter type. Please use type = 1 or 2");

    ArrayList<EnclSlotId*> empty(4);
    drivecp::DriveList drives = drivecp::newDriveList();
    // A phy reset acts on the drive itself, so it passes null and collects no empty slots.
    const int listed = extractDriveList(controller, cmd, drives.get(), phyCounters ? nullptr : &empty);
    // Rows of absent drives and enclosures fail the command; a slot reset only when it fails.
    uint8_t status = detailedStatusRows->empty() ? 0 : 255;
    bool slotReset = false;
    if (listed != 0) {
        // For a type reset, -1 may mean that the selection held only empty slots, so it goes on to
        // them. Another status, or a failed listing for a phy reset, ends the command.
        if (phyCounters || listed != -1) {
            handleOuput(-1, "No drive found!");
            return listed;
        }
        for (uint16_t i = 0; i < empty.listCount(); ++i) {
            // Takes ownership of the entry, so it is freed on each way out of the loop body, the
            // continue included.
            std::unique_ptr<EnclSlotId> slot(empty.get(i));
            const std::string path = drivecp::pathText(ctrl, slot->getEnclId(), slot->getSlotId());
            if (static_cast<uint8_t>(type) != kSlotCounters) {
                addDriveStatusRow(path, "Drive is not present. Please use type = 2", -1);
                status = 255;
                continue;
            }
            DcmdMbox mbox;
            mbox.b[0] = 1;
            mbox.b[1] = kSlotCounters;
            mbox.s[1] = slot->getSlotId();
            mbox.s[2] = slot->getEnclId();
            const int32_t s = raidcp::sendDcmd(controller, VX_DCMD_PD_ERROR_STATS, mbox, nullptr, 0);
            if (s != 0) {
                status = drivecp::failByte(s);
                addDriveStatusRow(path, drivecp::fwText(*this, s), s);
            } else {
                addDriveStatusRow(path, "-", 0);
                slotReset = true;
            }
        }
    }
    *operationName = phyCounters ? "Reset Drive PhyErrorCounters" : "Reset Cable/Drive Error Counters";
    // Without drives the empty slots decide: success needs at least one slot reset and no failure,
    // so one reset slot and one failed slot still end in the error text.
    if (drives->listCount() == 0)
        return slotReset && status == 0 ? handleOuput(0, "") : handleConsoleText(-1, "No drives found\n");

    for (uint16_t i = 0; i < drives->listCount(); ++i) {
        PhysicalDevice* pd = drives->get(i);
        drivecp::DriveAddress at = drivecp::addressOf(ctrl, pd);
        debugLog(4, "Processing details of the drive %s", at.path.c_str());
        const int32_t s = phyCounters ? pd->resetDrvErrCounters() : pd->resetErrorCounters(static_cast<uint8_t>(type));
        if (s != 0) {
            // A later success does not clear this: if the first drive fails and the second passes,
            // the command still reports the first one's failure.
            status = drivecp::failByte(s);
            addDriveStatusRow(at.path, drivecp::fwText(*this, s), s);
        } else {
            addDriveStatusRow(at.path, "-", 0);
        }
    }
    return handleOuput(status, "");
}
