// Making spares: the dedicated-array list from the command, then one spare request per drive.
#include "commands/drive/AddHSPCp.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/drive/DriveCpCommon.h"
#include "dispatch/ControllerAccess.h"
#include "dispatch/RaidCpAccess.h"
#include "document/Resource.h"
#include "log/DebugLog.h"
#include "model/Array.h"
#include "model/DiskGroup.h"
#include "model/PhysicalDevice.h"
#include "model/RaidManager.h"

namespace {

const uint32_t kDeviceStateInvalid = 10;
const uint32_t kNoArrayFound = 11;
const uint32_t kArrayNotFound = 13;
const uint32_t kGroupNotFound = 14;
const uint32_t kGroupArraysNotFound = 15;

// The catalogue text itself is the format string, so an entry used here may hold no conversion
// other than one for an int. The result is cut at 199 characters.
std::string catalogue(uint32_t id, int number) {
    char text[200];
    std::snprintf(text, sizeof(text), drivecp::catalogue(id).c_str(), number);
    return text;
}

// An array named twice (directly or through its group) is dedicated to once.
void addOnce(ArrayList<Array*>* list, Array* array) {
    // Arrays are compared by pointer, not by reference number. A repeated array keeps its first
    // place in the list.
    for (uint16_t i = 0; i < list->listCount(); ++i)
        if (list->get(i) == array) return;
    list->add(array);
}

}  // namespace

AddHSPCp::AddHSPCp() { *operationName = "Add " + drivecp::spareWord(); }

// Returns 0 with a list the caller must delete, or -1 with *arrays null and the error already put
// out. One bad number rejects the whole command: the list built so far is freed on return, so no
// drive is dedicated to only part of what was named.
int AddHSPCp::getDedicatedArrayList(CmdObject* command, ArrayList<Array*>** arrays) {
    debugLog(3, "Entering AddHSPCp::getDedicatedArrayList");
    *arrays = nullptr;
    KeyValueQuery options(command->getKeyValueList());
    std::unique_ptr<ArrayList<Array*>> result(new ArrayList<Array*>(4));
    // The numbers come from TOKEN_ARRAYS in both forms. TOKEN_DG only decides whether they are
    // read as drive groups or as array references.
    const uint32_t values = options.count(TOKEN_ARRAYS);
    if (options.count(TOKEN_DG) > 0) {
        ArrayList<DiskGroup*>* groups = nullptr;
        if (currentRaidManager == nullptr || currentRaidManager->getDiskGroupList(&groups) != 0 || groups == nullptr ||
            groups->listCount() == 0) {
            char text[64];
            std::snprintf(text, sizeof(text), "No %s found.", drivecp::groupWord().c_str());
            handleOuput(-1, text);
            return -1;
        }
        const std::vector<DiskGroup*> candidates = numberedGroups();
        for (uint32_t i = 0; i < values; ++i) {
            const uint32_t n = options.get(TOKEN_ARRAYS, i)->getUIntValue();
            // The number is a position in the list from numberedGroups: with three groups 0 to 2
            // are accepted and 3 is refused.
            if (n >= candidates.size()) {
                handleOuput(-1, catalogue(kGroupNotFound, static_cast<int>(n)));
                return -1;
            }
            ArrayList<Array*>* groupArrays = nullptr;
            if (candidates[n]->getArrayList(&groupArrays) != 0 || groupArrays == nullptr) {
                handleOuput(-1, catalogue(kGroupArraysNotFound, static_cast<int>(n)));
                return -1;
            }
            // Naming a group stands for all its arrays, so a group of two arrays adds two entries.
            for (uint16_t a = 0; a < groupArrays->listCount(); ++a) addOnce(result.get(), groupArrays->get(a));
        }
        *arrays = result.release();
        return 0;
    }
    ArrayList<Array*>* all = nullptr;
    if (currentRaidManager == nullptr || currentRaidManager->getArrayList(&all) != 0 || all == nullptr ||
        all->listCount() == 0) {
        handleOuput(-1, drivecp::catalogue(kNoArrayFound));
        return -1;
    }
    for (uint32_t i = 0; i < values; ++i) {
        const uint32_t n = options.get(TOKEN_ARRAYS, i)->getUIntValue();
        bool found = false;
        for (uint16_t a = 0; a < all->listCount() && !found; ++a) {
            uint16_t ref = 0;
            // The reference is compared as a number and is not a list position. An array whose
            // reference cannot be read counts as no match. The 16-bit value is widened for the
            // comparison, so 65537 does not match array 1.
            found = all->get(a)->getArrayRef(&ref) == 0 && ref == n;
            if (found) addOnce(result.get(), all->get(a));
        }
        if (!found) {
            handleOuput(-1, catalogue(kArrayNotFound, static_cast<int>(n)));
            return -1;
        }
    }
    *arrays = result.release();
    return 0;
}

int AddHSPCp::process(CpController* controller, CmdObject* cmd) {
    debugLog(3, "Entering AddHSPCp::process");
    if (cmd == nullptr) return handleOuput(-1, "");
    RaidManager* rm = loadModel(controller);
    if (rm == nullptr) return handleOuput(-1, "Memory allocation failed");
    // Has to be set before getDedicatedArrayList runs, since that method looks up groups and
    // arrays through it.
    currentRaidManager = rm;
    KeyValueQuery options(cmd->getKeyValueList());

    std::unique_ptr<ArrayList<Array*>> arrays;
    // With neither option the pointer stays null, and makeSpare is called without a list of
    // arrays.
    if (options.count(TOKEN_DG) > 0 || options.count(TOKEN_ARRAYS) > 0) {
        ArrayList<Array*>* made = nullptr;
        getDedicatedArrayList(cmd, &made);
        // A null list is the sign of failure here, and its message has already been put out, so
        // only the code is returned.
        if (made == nullptr) {
            debugLog(4, "Array list is empty");
            return -1;
        }
        arrays.reset(made);
    }

    drivecp::DriveList drives = drivecp::newDriveList();
    int listed = 0;
    if (!listDrives(controller, cmd, drives.get(), &listed)) return drivecp::failByte(listed);
    // Rows left by listing the drives make the command start out as failed, even if each spare
    // request that follows succeeds.
    uint8_t overall = detailedStatusRows->empty() ? 0 : 255;
    // Spares are revertible unless the option turns that off, whereas enclosure affinity is off
    // unless asked for.
    const uint8_t revertible = options.count(TOKEN_NONREVERTIBLE) > 0 ? 0 : 1;
    const uint8_t affinity = options.count(TOKEN_ENCL_AFFINITY) > 0 ? 1 : 0;
    const std::string invalid = drivecp::catalogue(kDeviceStateInvalid);
    for (uint16_t i = 0; i < drives->listCount(); ++i) {
        // A busy answer for the one before does not keep this one from its change.
        cpaccess::nextObject();
        PhysicalDevice* pd = drives->get(i);
        drivecp::DriveAddress at = drivecp::addressOf(getCurrentCtrlId(), pd);
        debugLog(4, "EnclDevId is %d and slot number is %d", at.enclId, at.slot);
        // Both answers start at 0, and a query that fails counts like a refusal. Such a drive gets
        // its row and fails the overall result, but the loop goes on with the next one.
        uint8_t valid = 0, configurable = 0;
        if (pd->isPdValidToMakeSpare(&valid) != 0 || valid != 1 || pd->isConfigurable(&configurable) != 0 ||
            configurable == 0) {
            addDriveStatusRow(at.path, invalid, -1);
            overall = 255;
            continue;
        }
        // The one array list is lent to each request in turn and freed when process returns.
        // Spares made earlier are not undone when a later drive fails.
        int32_t code = pd->makeSpare(arrays.get(), revertible, affinity);
        actionRow(at.path, code, &overall);
    }
    return handleOuput(walkResult(overall), "");
}
