// /cx get|set config file=NAME.
#include "commands/maint/SetGetConfigCp.h"

#include "base/UserFile.h"
#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/maint/MaintText.h"
#include "dispatch/DispatchOutput.h"
#include "dispatch/RaidCpAccess.h"
#include "log/DebugLog.h"
#include "mfi/SavedConfig.h"
#include "model/PhysicalDevice.h"
#include "model/RaidManager.h"

namespace {

const uint16_t kFwStateRebuild = 20;

std::string fileNameOf(KeyValueQuery& options) {
    KeyValue* file = options.get(TOKEN_FILEPATH, 0);
    return file != nullptr ? file->getValue() : std::string();
}

}  // namespace

SetGetConfigCp::SetGetConfigCp() { *operationName = "Adapter configuration"; }

int SetGetConfigCp::process(CpController* controller, CmdObject* cmd) {
    debugLog(3, "Entering SetGetConfigCp::process");
    int result = -1;
    std::string description;
    if (cmd == nullptr) return handleOuput(-1, "");
    debugLog(4, "SetGetConfigCp::process processing tokenID=%d", cmd->getTokenId());
    KeyValueQuery options(cmd->getKeyValueList());
    // The file is looked at before the controller is: a file that cannot be written or read
    // ends the command at once.
    const std::string path = fileNameOf(options);
    if (cmd->getTokenId() == TOKEN_GET || cmd->getTokenId() == TOKEN_SET) {
        const bool save = cmd->getTokenId() == TOKEN_GET;
        const int why = save ? userfile::checkTarget(path) : userfile::checkSource(path, savedcfg::kMaxFileSize);
        if (why != 0) {
            noteFileRefusal(path, why);
            return handleOuput(-1, save ? "Failed to get config data" : "");
        }
    }
    if (cmd->getTokenId() == TOKEN_GET)
        result = saveCFG(controller, options, description);
    else if (cmd->getTokenId() == TOKEN_SET)
        result = restoreCFG(controller, options, description);
    return handleOuput(result, description);
}

int SetGetConfigCp::saveCFG(CpController* controller, KeyValueQuery& options, std::string& description) {
    debugLog(3, "Entering SetGetConfigCp::saveCFG");
    RaidManager* model = raidcp::modelOf(controller);
    if (model == nullptr) return handleOuput(-1, "Failed to get RAID Manager Instance");
    if (model->refresh() != 0) {
        description = "Failed to initialize RM";
        return -1;
    }
    ArrayList<PhysicalDevice*>* drives = nullptr;
    if (model->getPdList(&drives) != 0) {
        description = "Failed to get pdlist";
        return -1;
    }
    // The list is the model's own.
    for (uint16_t i = 0; drives != nullptr && i < drives->getCount(); ++i) {
        PhysicalDevice* drive = drives->get(i);
        if (drive == nullptr) continue;
        // A drive whose query fails counts as missing and is passed over.
        uint8_t missing = 1;
        drive->isPdMissing(&missing);
        if (missing != 0) continue;
        uint16_t state = 0;
        if (drive->getFwState(&state) == 0 && state == kFwStateRebuild) {
            description = "Rebuild is going on. Please save config later";
            return -1;
        }
    }
    int32_t status = model->saveConfiguration(fileNameOf(options));
    debugLog(4, "SetGetConfigCp::saveCFG saveConfiguration returned with %d", status);
    if (status != 0) {
        description = "Failed to get config data";
        return -1;
    }
    description = "Config data is saved to the file";
    return 0;
}

int SetGetConfigCp::restoreCFG(CpController* controller, KeyValueQuery& options, std::string& description) {
    debugLog(3, "Entering SetGetConfigCp::restoreCFG");
    RaidManager* model = raidcp::modelOf(controller);
    if (model == nullptr) return handleOuput(-1, "Failed to get RAID Manager Instance");
    if (model->refresh() != 0) {
        description = "Failed to initialize RM";
        return -1;
    }
    RestoreReach reach = RestoreReach::Nothing;
    int32_t status = model->restoreConfiguration(fileNameOf(options), &reach);
    debugLog(4, "SetGetConfigCp::restoreCFG returned with %d", status);
    if (status != 0) {
        // Empty for a status outside 1 to 254: the operation name then reports the failure.
        description = maint::fwErrorText(status);
        // A restore that stopped halfway says what the controller has taken.
        const char* partly = reach == RestoreReach::Configuration
                                 ? "Config data is restored to the adapter, controller properties are not"
                             : reach == RestoreReach::Properties
                                 ? "Config data and controller properties are restored to the adapter, "
                                   "SSD-cache associations are not"
                                 : nullptr;
        if (partly != nullptr) description = std::string(partly) + (description.empty() ? "" : ": " + description);
        return -1;
    }
    description = "Config data is restored to the adapter";
    return 0;
}
