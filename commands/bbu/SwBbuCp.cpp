// The battery show processor: the command's flow, the summary row, the modes and learn reports.
#include "commands/bbu/SwBbuCp.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/common/BbuModes.h"
#include "commands/common/BbuSummary.h"
#include "commands/common/BbuText.h"
#include "dispatch/RaidCpAccess.h"
#include "document/OemTerminology.h"
#include "firmware/DcmdOpcodes.h"
#include "firmware/FwStatus.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"

namespace {

bool noUnit(int status) { return status == VX_STAT_NOT_PRESENT || status == VX_STAT_INVALID_OPCODE; }

}  // namespace

SwBbuCp::SwBbuCp()
    : stat_vx_bbu_design_info(true),
      stat_vx_bbu_capacity_info(true),
      stat_vx_mfc_mfg_2(true),
      stat_vx_bbu_properties(true),
      modulePageRead(false),
      packPageRead(false),
      isOV(false),
      oemId(0),
      ctrlIndex(0),
      adapter(nullptr),
      statusBits(nullptr) {
    std::memset(&bbuStatus, 0, sizeof(bbuStatus));
    std::memset(&designInfo, 0, sizeof(designInfo));
    std::memset(&capacityInfo, 0, sizeof(capacityInfo));
    std::memset(mfgPage2, 0, sizeof(mfgPage2));
    std::memset(&bbuProperties, 0, sizeof(bbuProperties));
    std::memset(&modulePage, 0, sizeof(modulePage));
    std::memset(&packPage, 0, sizeof(packPage));
}

int SwBbuCp::endWithFailure(int status, const std::string& message) {
    failureRows.append(bbu::failureRow(ctrlIndex, status, "-", message));
    *detailedStatusRows = failureRows;
    handleOuput(status, "");
    return status;
}

void SwBbuCp::storeRows(const char* name) {
    (*responseObject)[name] = rows;
    rows.clear();
}

int SwBbuCp::process(CpController* controller, CmdObject* cmd) {
    debugLog(3, "Entering SwBbuCp::process");
    reportError.clear();
    isOV = false;
    KeyValueQuery options(cmd != nullptr ? cmd->getKeyValueList() : nullptr);
    ctrlIndex = raidcp::ctrlIndex(controller);
    if (raidcp::modelOf(controller) == nullptr) return endWithFailure(-1, "Memory allocation failed");
    if (isOemTerminology()) return handleOuput(-1, "Unsupported Command");
    int status = raidcp::adapterOf(controller, &adapter);
    if (status != 0) return endWithFailure(status, "Failed to Communicate with the Controller");
    adapter->getOem(&oemId);

    std::memset(&bbuStatus, 0, sizeof(bbuStatus));
    status = raidcp::sendDcmd(controller, VX_DCMD_BBU_GET_STATUS, &bbuStatus);
    statusBits = &bbuStatus.fwStatus;
    const bool ovObject = options.count(TOKEN_OBJ_OV) > 0;
    if (noUnit(status)) return endWithFailure(status, ovObject ? "Ostrel is absent!" : "Battery is absent!");
    // A failed read ends the command: the reports would show a battery that was never read.
    if (status != 0) return endWithFailure(status, "Failed to get BBU Information");
    if (ovObject) {
        if (bbuStatus.batteryType != kBbuTypeModule) return endWithFailure(-1, "Ostrel doesn't exist");
        isOV = true;
    } else if (options.count(TOKEN_OBJ_BBU) > 0 && bbuStatus.batteryType == kBbuTypeModule) {
        return endWithFailure(-1, "use /cx/ov");
    }

    stat_vx_bbu_design_info = raidcp::sendDcmd(controller, VX_DCMD_BBU_GET_DESIGN_INFO, &designInfo) == 0;
    stat_vx_bbu_capacity_info = raidcp::sendDcmd(controller, VX_DCMD_BBU_GET_CAPACITY_INFO, &capacityInfo) == 0;
    stat_vx_mfc_mfg_2 = raidcp::sendDcmd(controller, VX_DCMD_CTRL_MFC_MFG_2_GET, mfgPage2) == 0;
    const int propertiesRead = raidcp::sendDcmd(controller, VX_DCMD_BBU_GET_PROPERTIES, &bbuProperties);
    stat_vx_bbu_properties = propertiesRead == 0;
    if (!stat_vx_bbu_design_info) std::memset(&designInfo, 0, sizeof(designInfo));
    if (!stat_vx_bbu_capacity_info) std::memset(&capacityInfo, 0, sizeof(capacityInfo));
    if (!stat_vx_mfc_mfg_2) std::memset(mfgPage2, 0, sizeof(mfgPage2));
    if (!stat_vx_bbu_properties) std::memset(&bbuProperties, 0, sizeof(bbuProperties));
    if (isOV) {
        DcmdMbox module;
        module.b[0] = 1;
        modulePageRead = raidcp::sendDcmd(controller, VX_DCMD_BBU_DATA_PAGE_GET, module, &modulePage) == 0;
        DcmdMbox pack;
        pack.b[0] = 2;
        packPageRead = raidcp::sendDcmd(controller, VX_DCMD_BBU_DATA_PAGE_GET, pack, &packPage) == 0;
        if (!modulePageRead) std::memset(&modulePage, 0, sizeof(modulePage));
        if (!packPageRead) std::memset(&packPage, 0, sizeof(packPage));
    }

    int result = 0;
    if (options.count(TOKEN_ALL) > 0) {
        printBbuStatus(controller);
        handleGetBbuCapacityInfo();
        if (stat_vx_bbu_design_info) printBbuDesignInfo(controller);
        printBbuProperties();
        result = 0;
    }
    if (options.count(TOKEN_STATUS) > 0) {
        printBbuStatus(controller);
        result = 0;
    }
    if (options.count(TOKEN_BBU_SHOW) > 0) {
        json::Object summary;
        result = handleBbuShowInfo(controller, summary);
        *responseObject = summary;
    }
    const bool moduleRefused = options.count(TOKEN_BBU_PROP) > 0 || options.count(TOKEN_MODES) > 0 ||
                               options.count(TOKEN_BBU_GASGAUGEGEEPDATA) > 0;
    if (isOV && moduleRefused) return endWithFailure(-1, "Invalid command");
    // The properties and the learn settings are that record: unread, they are not shown.
    if (!stat_vx_bbu_properties && (options.count(TOKEN_BBU_PROP) > 0 || options.count(TOKEN_LEARNJOB) > 0))
        return endWithFailure(propertiesRead, "Failed to get BBU Properties");
    if (options.count(TOKEN_BBU_PROP) > 0) {
        printBbuProperties();
        result = 0;
    }
    if (options.count(TOKEN_MODES) > 0) result = handleShowAvailableBbuModes(controller);
    if (options.count(TOKEN_BBU_GASGAUGEGEEPDATA) > 0) result = printGaugeEEPData(controller, cmd);
    if (options.count(TOKEN_LEARNJOB) > 0) result = handleShowBbuLearn();
    handleOuput(result, reportError);
    return result;
}

int SwBbuCp::handleBbuShowInfo(CpController* controller, json::Object& out, bool answer) {
    debugLog(3, "Entering SwBbuCp::handleBbuShowInfo");
    rows.clear();
    ctrlIndex = raidcp::ctrlIndex(controller);
    if (raidcp::modelOf(controller) == nullptr) return answer ? endWithFailure(-1, "Memory allocation failed") : -1;
    // The command's own Adapter when it has one: a second refresh would drop it.
    if (adapter == nullptr) {
        int status = raidcp::adapterOf(controller, &adapter);
        if (status != 0) {
            adapter = nullptr;
            return answer ? endWithFailure(status, "Failed to Communicate with the Controller") : status;
        }
    }
    return bbu::summaryRow(controller, adapter, out, &isOV);
}

int SwBbuCp::handleShowAvailableBbuModes(CpController* controller) {
    *operationName = "Get BBU Modes";
    if (bbuProperties.bbuMode == 0) {
        reportError = "Undefined BBU Modes.";
        return -1;
    }
    std::vector<VX_BBU_MODE_ENTRY> entries;
    uint8_t status = static_cast<uint8_t>(bbu::readModeList(controller, entries, true));
    if (status == 2) {
        reportError = "BBU Mode Information not available.";
        return status;
    }
    if (status != 0) {
        reportError = "Get BBU Mode Failed.";
        return status;
    }
    json::Object modes;
    for (const VX_BBU_MODE_ENTRY& e : entries) {
        char name[16], text[120];
        snprintf(name, sizeof(name), "Mode-%d", e.modeId);
        snprintf(text, sizeof(text), "%s Hrs retention with a %s learn cycle and %s service life.",
                 bbu::retentionWord(e.retention), bbu::learnCycleWord(e.flags), bbu::serviceLifeWord(e.serviceLife));
        modes[name] = json::String(text);
    }
    (*responseObject)["Available BBU Modes"] = modes;
    return 0;
}

int SwBbuCp::handleShowBbuLearn() {
    *operationName = isOV ? "Get Ostrel Learn" : "Get BBU Learn";
    const uint8_t mode = bbuProperties.autoLearnMode;
    const uint8_t weeks = static_cast<uint8_t>(bbuProperties.autoLearnPeriod / 604800);
    const uint8_t days = static_cast<uint8_t>((bbuProperties.autoLearnPeriod / 86400) % 7);
    // A type-2 battery without auto-learn support shows the mode only when it is enabled.
    const bool noAutoLearn = bbuStatus.batteryType == 2 && bbu::detailByte(bbuStatus, 43) == 0;
    const char* word = autoLearnModeWord();
    if (word != nullptr && (mode == 0 || !noAutoLearn)) addRow(bbu::propRow("Auto Learn Mode", word));
    addRow(bbu::propRow("Schedule Time", mode != 0 ? "None" : bbu::learnDateText(bbuProperties.nextLearnTime)));
    char interval[40];
    snprintf(interval, sizeof(interval), "%d Weeks %d Days", weeks, days);
    addRow(bbu::propRow("Interval", interval));
    addRow(bbu::propRow("Learn Cycle Active", (*statusBits & kBbuLearnCycleActive) ? "Yes" : "No"));
    const std::string last = bbu::lastLearnText(bbuProperties.lastSuccessfulLearnTime);
    if (!last.empty()) addRow(bbu::propRow("Last Successful Learn status", last));
    storeRows(isOV ? "Ostrel Learn" : "BBU Learn");
    return 0;
}
