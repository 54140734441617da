// The controller set processor: preparation, the option loop and its key dispatch, the closing
// write of the staged controller properties and the answer.
#include "commands/ctrl/StCtPrCp.h"

#include <cctype>
#include <cstring>

#include "command/CmdObject.h"
#include "command/KeyValue.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/ctrl/CtrlPropRows.h"
#include "dispatch/DriveListCp.h"
#include "dispatch/RaidCpAccess.h"
#include "document/Resource.h"
#include "firmware/CtrlProps.h"
#include "firmware/DcmdOpcodes.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"

namespace {

// The firmware status that accepts a change which takes effect after a reboot.
const int32_t kRebootNeeded = 116;

}  // namespace

std::string StCtPrCp::upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

void StCtPrCp::fail(int32_t status, const std::string& message) {
    // A failure row always carries a non-zero code.
    running = status != 0 ? status : -1;
    json::Object row;
    addCtrlPropRow(ctrlIndex, running, propLabel, message, row);
    failureRows.append(row);
    failed = true;
}

void StCtPrCp::succeed(const std::string& value) {
    json::Object row;
    addCtrlPropRow(ctrlIndex, 0, propLabel, value, row);
    successRows.append(row);
}

std::string StCtPrCp::fwText(int32_t status) const { return DriveListCp().getfwerrordescription(status); }

bool StCtPrCp::infoBit(uint16_t byte, uint8_t mask) const {
    return byte < sizeof(ctrlInfo) && (reinterpret_cast<const uint8_t*>(&ctrlInfo)[byte] & mask) != 0;
}

void StCtPrCp::dispatch(Option& option) {
    switch (option.key) {
        case TOKEN_OBJ_CONTROLLER:
            return;
        case TOKEN_CTRL_ALARM:
            return handleAlarm(option);
        case TOKEN_BIOS:
        case TOKEN_STOPONERROR:
        case TOKEN_HEADLESSCONTINUEONERROR:
        case TOKEN_HEADLESSAFEMODE:
        case TOKEN_ABS:
            return handleBios(option);
        case TOKEN_DEVICEEXPOSURE:
            return handleDeviceExposure(option);
        case TOKEN_LDRESTRICT:
            return handleLdLimit(option);
        case TOKEN_JBODWRITECACHE:
            return handleJbodWriteCache(option);
        case TOKEN_MAINTENANCE:
            return handleMaintenance(option);
        case TOKEN_BIOSMODE:
            return handleBiosMode(option);
        case TOKEN_PATROLREAD:
            return handlePatrolRead(option);
        case TOKEN_CC:
            return handleCcSchedule(option);
        case TOKEN_TIME:
            return handleTime(option);
        case TOKEN_JBOD:
            return handleJbod(option);
        case TOKEN_COPYBACK:
            return handleCopyback(option);
        case TOKEN_HDDTHERMALPOLLINT:
        case TOKEN_SSDTHERMALPOLLINT:
            return handleThermal(option);
        case TOKEN_PDFAILEVENT_OPT:
            return handlePdFailEventOptions(option);
        case TOKEN_PERFMODE:
            return handlePerfMode(option);
        case TOKEN_PERSONALITY:
            return handlePersonality(option);
        case TOKEN_DEBUG:
            return handleDebug(option);
        case TOKEN_DIRECTPDMAPPING:
            return handleDirectPdMapping(option);
        case TOKEN_JBODHOSTLEDMGMT:
            return handleJbodHostLedMgmt(option);
        case TOKEN_AUTOCONFIG:
        case TOKEN_AUTOPDCACHE:
            return handleAutoConfig(option);
        case TOKEN_LINK_INFO:
            return handleLinkConfig(option);
        case TOKEN_DS:
            return handleSetDSCommand(option);
        case TOKEN_MAUTOENHANCEDIMPORT:
        case TOKEN_SPINDOWNHSP:
            return handleUnhandledSwitch(option);
        default:
            break;
    }
    if (handleSwitch(option) || handleRate(option) || handleGatedSwitch(option)) return;
    // Sub-options of a clause reach their main key's handler; they only leave -1 here.
    running = -1;
}

// Keywords the grammar accepts that have no setting behind them fail in their own row rather
// than answering success with nothing written.
void StCtPrCp::handleUnhandledSwitch(const Option& option) {
    propLabel = option.key == TOKEN_SPINDOWNHSP ? "SPINDOWNHSP" : "AUTOENHANCEDIMPORT";
    fail(-1, "Un-supported command");
}

int StCtPrCp::process(CpController* controller, CmdObject* cmd) {
    debugLog(3, "Entering StCtPrCp::process");
    description.clear();
    running = 0;
    cp = controller;
    ctrlIndex = raidcp::ctrlIndex(controller);
    rm = raidcp::modelOf(controller);
    raidcp::adapterOf(controller, &adapter);
    options = KeyValueQuery(cmd->getKeyValueList());

    std::memset(&ctrlInfo, 0, sizeof(ctrlInfo));
    int32_t status = raidcp::sendDcmd(controller, VX_DCMD_CTRL_GET_INFO, &ctrlInfo);
    if (status != 0) return handleOuput(status, "CTRL_GET_INFO failed");
    VX_CTLR_PROP props;
    std::memset(&props, 0, sizeof(props));
    status = raidcp::sendDcmd(controller, VX_DCMD_CTRL_PROPERTIES_GET, &props);
    if (status != 0) return handleOuput(status, "CTRL_PROPERTIES_GET failed");
    if (adapter == nullptr) return handleOuput(-1, "getOem failed");
    status = adapter->getOem(&oem);
    if (status != 0) return handleOuput(status, "getOem failed");
    // The labels and messages take the words of the controller's terminology.
    Resource::getInstance()->setTerminology(oem == Resource::kAlternativeSet ? Resource::kAlternativeSet : 0);
    status = adapter->beginCtlrPropUpdate();
    if (status != 0) return handleOuput(status, "beginCtlrPropUpdate failed with error code ");

    const uint32_t count = options.size();
    debugLog(4, "StCtPrCp::process OEM=%d attr_count=%d", static_cast<int>(oem), static_cast<int>(count));
    for (uint32_t i = 0; i < count; ++i) {
        Option option;
        option.position = i;
        option.kv = options.getAt(i);
        if (option.kv == nullptr) continue;
        option.key = option.kv->getTokenId();
        option.valueText = upper(option.kv->getValue());
        debugLog(4, "StCtPrCp::process processing subTokenIDt=%d", option.key);
        dispatch(option);
        if (ended) return endResult;
        // A handler that reads the options after its own moves the position on.
        i = option.position;
    }

    debugLog(4, "StCtPrCp::process splFlagAlreadHandled=%d", splFlagAlreadHandled ? 1 : 0);
    // Staged properties are written also when a key of the command wrote a record of its own;
    // the write happens only when a setter changed the cached record.
    const int32_t commit = adapter->endCtlrPropUpdate();
    if (!splFlagAlreadHandled || commit != 0) running = commit;
    debugLog(4, "StCtPrCp::process endCtlrPropUpdate return with=%d", running);
    bool commitFailed = false;
    if (commit == kRebootNeeded) {
        description = "Please reboot the system for the changes to take effect";
        running = 0;
    } else if (commit != 0) {
        std::string text = fwText(commit);
        if (text.empty()) text = "Failed to set controller properties";
        json::Object row;
        addCtrlPropRow(ctrlIndex, commit, "-", "Failed to set controller properties", row);
        failureRows.append(row);
        description = text;
        failed = true;
        commitFailed = true;
    }
    if (!failureRows.empty()) *detailedStatusRows = failureRows;
    // The rows of the properties that were set stand unless the closing write lost them.
    if (!successRows.empty() && !commitFailed) (*responseObject)["Controller Properties"] = successRows;
    if (failed && (running == 0 || running == -1)) running = -1;
    return handleOuput(failed ? running : 0, description);
}
