// Replacing a missing drive: the drive group, array and row are checked before the drive list.
#include "commands/drive/InsertDrvCp.h"

#include <cstdio>
#include <vector>

#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/drive/DriveCpCommon.h"
#include "dispatch/RaidCpAccess.h"
#include "log/DebugLog.h"
#include "model/Array.h"
#include "model/DiskGroup.h"
#include "model/PhysicalDevice.h"
#include "model/RaidManager.h"

namespace {

// Puts one drive into a row of an array whose drive is missing. process narrows the target step by
// step, from disk group to array to a row that must be missing, and only then lists the drives and
// asks the first one whether it may take that place. Each failed step ends the command with its
// own answer, so nothing is changed until all checks have passed. valueOf supplies the group,
// array and row numbers, and an option that is not given counts as 0.
uint32_t valueOf(KeyValueQuery& options, uint16_t token) {
    KeyValue* v = options.get(token, 0);
    return v != nullptr ? v->getUIntValue() : 0;
}

}  // namespace

InsertDrvCp::InsertDrvCp() { *operationName = "Insert Drive"; }

int InsertDrvCp::process(CpController* controller, CmdObject* cmd) {
    debugLog(3, "Entering InsertDrvCp::process");
    if (cmd == nullptr) return handleOuput(-1, "");
    RaidManager* rm = loadModel(controller);
    if (rm == nullptr) return handleOuput(-1, "Memory Allocation Failed");
    currentRaidManager = rm;
    KeyValueQuery options(cmd->getKeyValueList());
    // One row takes one drive, so a second slot option is refused before the model is asked for
    // anything.
    if (options.count(TOKEN_OBJ_SLOT) > 1) return handleOuput(-1, "Invalid Drive Count");
    const uint8_t group = static_cast<uint8_t>(valueOf(options, TOKEN_DG));
    const uint16_t arrayNumber = static_cast<uint16_t>(valueOf(options, TOKEN_ARRAY));
    const uint8_t row = static_cast<uint8_t>(valueOf(options, TOKEN_ROWNUM));
    const std::string word = drivecp::groupWord();
    char text[128];

    ArrayList<DiskGroup*>* groups = nullptr;
    // This list is only tested for being empty; the group number is looked up in the candidates
    // below.
    if (rm->getDiskGroupList(&groups) != 0 || groups == nullptr || groups->listCount() == 0) {
        std::snprintf(text, sizeof(text), "No %s found.", word.c_str());
        return handleOuput(-1, text);
    }
    const std::vector<DiskGroup*> candidates = numberedGroups();
    // The number is a zero-based index into the candidates: with two of them, 0 and 1 pass and 2
    // is refused.
    if (group >= candidates.size()) {
        std::snprintf(text, sizeof(text), "Invalid %s number.\n", word.c_str());
        return handleConsoleText(-1, text);
    }
    ArrayList<Array*>* arrays = nullptr;
    int32_t status = candidates[group]->getArrayList(&arrays);
    // A failed read is answered with its status, not ended silently.
    if (status != 0 || arrays == nullptr) return handleOuput(status != 0 ? status : -1, "");
    if (arrayNumber >= arrays->listCount()) return handleConsoleText(-1, "Invalid Array number.\n");
    uint16_t arrayRef = 0;
    arrays->get(arrayNumber)->getArrayRef(&arrayRef);
    // An answer of 0 means the row still has its drive, and replacing it must not go on.
    if (rm->isDriveMissing(arrayRef, row) == 0) {
        std::snprintf(text, sizeof(text), "There is no drive missing in DG %d Array %d Row %d \n", group, arrayNumber,
                      row);
        return handleConsoleText(-1, text);
    }

    drivecp::DriveList drives = drivecp::newDriveList();
    int listed = 0;
    // When listing fails, listed already holds the value to return.
    if (!listDrives(controller, cmd, drives.get(), &listed)) return listed;
    if (!detailedStatusRows->empty() || drives->listCount() == 0) return handleOuput(-1, "");
    PhysicalDevice* pd = drives->get(0);
    drivecp::DriveAddress at = drivecp::addressOf(getCurrentCtrlId(), pd);
    int result = 0;
    uint8_t allowed = 0;
    // Both the call and its flag must agree; allowed starts at 0, so a check that leaves it unset
    // refuses the drive.
    if (pd->isPdValidToReplaceMissing(&allowed) != 0 || allowed != 1) {
        addDriveStatusRow(at.path, "Operation not allowed.", -1);
        result = -1;
    } else {
        result = pd->replaceMissingDrive(arrayRef, row);
        addDriveStatusRow(at.path, result != 0 ? drivecp::fwText(*this, result) : "-", result);
    }
    return handleOuput(result, "");
}
