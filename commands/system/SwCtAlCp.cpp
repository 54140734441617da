// The full controller report: its sections in report order, the foreign configurations and the
// tables, with one status row for the latest failed step.
#include "commands/system/SwCtAlCp.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/common/BbuSummary.h"
#include "commands/common/ReportTables.h"
#include "commands/common/SecurityPages.h"
#include "commands/foreign/ForeignCp.h"
#include "dispatch/CpController.h"
#include "dispatch/DriveListCp.h"
#include "dispatch/RaidCpAccess.h"
#include "document/OemTerminology.h"
#include "document/Resource.h"
#include "document/SizeFormat.h"
#include "firmware/CtrlInfo.h"
#include "firmware/DcmdOpcodes.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"
#include "model/RaidManager.h"
#include "output/CtMessage.h"
#include "output/OutputSink.h"

namespace {

const uint32_t kSummaryMessage = 0x37232;
const int kTextFormat = 2;
const uint32_t kVdFailureMessage = 0x56;
const uint32_t kEpdFailureMessage = 0x57;
// The scheduled-task builder's answer when nothing is scheduled.
const int32_t kNoScheduledTask = 2;

// Controller-information bytes that decide sections.
const uint32_t kEkmByte = 1507;
const uint32_t kMinStripByte = 1512;
const uint32_t kMaxStripByte = 1513;
const uint32_t kSecureBootByte = 2121;
const uint32_t kSecurityPagesByte = 2123;

// The status byte of a full status: its low byte, except that a nonzero status whose low byte
// is 0 (a library status such as 0x8100) is a failure, 255.
uint8_t statusByteOf(int32_t status) {
    const uint8_t low = static_cast<uint8_t>(status & 0xFF);
    return (status != 0 && low == 0) ? 0xFF : low;
}

// "512Bytes" for code 0, else 2^(code-1) KB (a code beyond 64 bits saturates).
std::string stripSizeText(uint8_t code) {
    if (code == 0) return "512Bytes";
    char text[64] = {0};
    formatSizeKB(code - 1 < 64 ? uint64_t{1} << (code - 1) : UINT64_MAX, text);
    return text;
}

}  // namespace

const SwCtAlCp::ReportSection SwCtAlCp::kSections[] = {
    {"Basics", nullptr, &Adapter::getShowBasic, "getShowBasic", "Failed to get Basic Information", kAlways, true},
    {"Version", nullptr, &Adapter::getShowVersion, "getShowVersion", "Failed to get Version Info", kAlways, true},
    {"Bus", nullptr, &Adapter::getShowBus, "getShowBus", "Failed to get Bus Information", kAlways, true},
    {"Pending Images in Flash", nullptr, &Adapter::getShowPendingImages, "getShowPendingImages",
     "Failed to get Pending Images Information", kWithoutDualImages, true},
    {"Status", nullptr, &Adapter::getShowStatus, "getShowStatus", "Failed to get Status Information", kAlways, true},
    {"Supported Adapter Operations", nullptr, &Adapter::getShowSupportedAdpOperations, "getShowSupportedAdpOperations",
     "Failed to get Controller operations Information", kAlways, true},
    {"Enterprise Key management", nullptr, &Adapter::getSecureEKMSDetails, nullptr, "Failed to get EKMS details",
     kWithEkm, false},
    {"Supported PD Operations", "Supported Drive Operations", &Adapter::getShowSupportedPDOperations,
     "getShowSupportedPDOperations", "Failed to get Physical drive operations Information", kAlways, true},
    {"Supported VD Operations", nullptr, &Adapter::getShowSupportedVDOperations, "getShowSupportedVDOperations",
     "Failed to get VD operations Information", kAlways, true},
    {"HwCfg", nullptr, &Adapter::getShowHwConfig, "getShowHwConfig", "Failed to get Hwconfig", kAlways, true},
    {"Policies", nullptr, &Adapter::getShowPolicies, "getShowPolicies", "Failed to get Policies", kAlways, true},
    {"Boot", nullptr, &Adapter::getShowBoot, "getShowBoot", "Failed to get Boot Information", kAlways, true},
    {"High Availability", nullptr, &Adapter::getShowClusterInfo, "getShowClusterInfo",
     "Failed to get Cluster Information", kAlways, true},
    {"Defaults", nullptr, &Adapter::getShowDefaults, "getShowDefaults", "Failed to get Defaults Information", kAlways,
     true},
    {"Capabilities", nullptr, &Adapter::getShowCapabilities, "getShowCapabilities", "Failed to get Capabilities",
     kAlways, true},
    {"Scheduled Tasks", nullptr, &Adapter::getShowNextSchdTask, "getShowNextSchdTask",
     "Failed to get Schedule Task Information", kAlways, false},
    {"Secure Boot", nullptr, &Adapter::getSecureBootDetails, "getSecureBootDetails",
     "Failed to get Secure Boot details", kWithSecureBoot, false},
};
const size_t SwCtAlCp::kSectionCount = sizeof(kSections) / sizeof(kSections[0]);

void SwCtAlCp::fillStatusRow(uint8_t ctrlId, uint8_t code, const std::string& text, json::Object& row) {
    row["Ctrl"] = json::Integer(ctrlId);
    row["Status"] = json::String(code != 0 ? "Failed" : "Success");
    row["ErrCd"] = json::Integer(code);
    row["ErrMsg"] = json::String(code != 0 ? text : "-");
}

void SwCtAlCp::recordFailure(int32_t result, const std::string& ownText) {
    const uint8_t code = statusByteOf(result);
    std::string text = DriveListCp().getfwerrordescription(code);
    if (text.empty()) text = ownText;
    fillStatusRow(getCurrentCtrlId(), code, text, statusRow);
    detailedStatusRows->clear();
    detailedStatusRows->append(statusRow);
    sectionFailed = true;
    lastFailure = code;
}

int SwCtAlCp::process(CpController* controller, CmdObject* cmd) {
    debugLog(3, "Entering SwCtAlCp::process");
    sectionFailed = false;
    lastFailure = 0;
    ctrlIndex = raidcp::ctrlIndex(controller);

    uint8_t ctrlInfo[sizeof(VX_CTRL_INFO)];
    std::memset(ctrlInfo, 0, sizeof(ctrlInfo));
    uint8_t status = statusByteOf(raidcp::sendDcmd(controller, VX_DCMD_CTRL_GET_INFO, ctrlInfo));
    if (status != 0) return handleOuput(status, "CTRL_GET_INFO failed");

    if (getGlobalOutputFormat() == kTextFormat) printMessage(kSummaryMessage);

    status = statusByteOf(raidcp::adapterOf(controller, &adapter));
    if (status != 0 || adapter == nullptr) return handleOuput(status != 0 ? status : 0xFF, "getAdapter failed");

    uint32_t jbod = 0;
    uint8_t autoCfg = 0;
    const bool epdMode =
        adapter->isJBODSupported(&jbod) == 0 && jbod == 0 && adapter->getAutoPDCache(&autoCfg) == 0 && autoCfg == 5;

    KeyValueQuery options(cmd != nullptr ? cmd->getKeyValueList() : nullptr);
    sections(ctrlInfo);

    RaidManager* model = raidcp::modelOf(controller);
    int32_t result = showForeignConfigurations(controller, options);
    debugLog(4, "SwCtAlCp::process ForeignCp::process_show retCode=%d", result);
    if (result != 0) recordFailure(result, "Failed to get Foreign configuration");

    // The model as read at the start serves the tables: the foreign step only reads, and a
    // second refresh would fetch every record again.
    Adapter* again = nullptr;
    if (model == nullptr || model->getAdapter(&again) != 0 || again == nullptr)
        return handleOuput(0xFF, "getAdapter failed");
    adapter = again;
    tables(controller, model, epdMode);

    if (!sectionFailed) {
        fillStatusRow(getCurrentCtrlId(), 0, "", statusRow);
        detailedStatusRows->append(statusRow);
    }
    handleOuput(sectionFailed ? 1 : 0, "");
    // Any failed step fails the run, not only the last one.
    return sectionFailed ? lastFailure : 0;
}

void SwCtAlCp::sections(const uint8_t* ctrlInfo) {
    const bool oemTerms = isOemTerminology();
    uint8_t dualImages = 0;
    const bool withDualImages = adapter->isDualImageInfoSupported(&dualImages) == 0 && dualImages != 0;
    for (const ReportSection& s : kSections) {
        if (s.shown == kWithoutDualImages && withDualImages) continue;
        if (s.shown == kWithEkm && (ctrlInfo[kEkmByte] & 0x04) == 0) continue;
        if (s.shown == kWithSecureBoot && (ctrlInfo[kSecureBootByte] & 0x10) == 0) continue;
        json::Object section;
        if (std::strcmp(s.title, "Basics") == 0) section["Controller"] = json::Integer(ctrlIndex);
        const int32_t result = (adapter->*s.build)(section);
        if (s.logName != nullptr) debugLog(4, "SwCtAlCp::process %s retCode=%d", s.logName, result);
        const bool noTask = s.build == &Adapter::getShowNextSchdTask && result == kNoScheduledTask;
        if (result != 0 && !noTask) recordFailure(result, s.failureText);
        if (s.build == &Adapter::getShowVersion && withDualImages) {
            const int32_t images = adapter->getDualImagesInfo(section);
            if (images != 0) recordFailure(images, "Failed to get Dual Images Information");
        }
        if (s.build == &Adapter::getShowCapabilities) {
            section["Min Strip Size"] = json::String(stripSizeText(ctrlInfo[kMinStripByte]));
            section["Max Strip Size"] = json::String(stripSizeText(ctrlInfo[kMaxStripByte]));
        }
        const char* title = oemTerms && s.oemTitle != nullptr ? s.oemTitle : s.title;
        if (noTask)
            (*responseObject)[title] = json::String("NA");
        else if (result == 0 || s.keptOnFailure)
            (*responseObject)[title] = std::move(section);
    }

    json::Object security;
    int32_t result = 0;
    if ((ctrlInfo[kSecurityPagesByte] & 0x40) != 0) {
        result = getPlatformSecurityDetails(security);
        debugLog(4, "SwCtAlCp::process getPlatformSecurityDetails retCode=%d", result);
    } else {
        security["Security Protocol"] = json::String("None");
    }
    if (result != 0)
        recordFailure(result, "Failed to get Security Protocol details");
    else
        (*responseObject)["Security Protocol properties"] = std::move(security);
}

void SwCtAlCp::tables(CpController* controller, RaidManager* model, bool epdMode) {
    const bool oemTerms = isOemTerminology();
    int32_t result = getDGInfo(model);
    debugLog(4, "SwCtAlCp::process getDGInfo retCode=%d", result);
    if (result != 0) {
        char text[120];
        snprintf(text, sizeof(text), "Failed to get %s Information", oemTerms ? "Array" : "Drive Group");
        recordFailure(result, text);
    }
    result = getVDInfoTable(model);
    debugLog(4, "SwCtAlCp::process getVDInfoTable retCode=%d", result);
    if (result != 0) recordFailure(result, Resource::getInstance()->getMessage(kVdFailureMessage));
    result = getEPDInfoTable(model, epdMode);
    debugLog(4, "SwCtAlCp::process getEPDInfoTable retCode=%d", result);
    if (result != 0) recordFailure(result, Resource::getInstance()->getMessage(kEpdFailureMessage));
    result = getJBODInfoTable(model);
    if (result != 0) recordFailure(result, "Failed to get Physical drive Information");
    result = getPDInfoTable(model);
    debugLog(4, "SwCtAlCp::process getPDInfoTable retCode=%d", result);
    if (result != 0) recordFailure(result, "Failed to get Physical Drive Information");
    result = getEncInfoTable(controller);
    debugLog(4, "SwCtAlCp::process getEncInfoTable retCode=%d", result);
    if (result != 0) recordFailure(result, "Failed to get Enclosure Information");
    if (!oemTerms) {
        result = getBBUInfoTable(controller);
        if (result != 0) recordFailure(result, "Failed to get BBU Information");
    }
}

int SwCtAlCp::showForeignConfigurations(CpController* controller, KeyValueQuery& options) {
    std::unique_ptr<ForeignCp> foreign(
        ForeignCp::createCp(static_cast<uint16_t>(controller != nullptr ? controller->getType() : 0)));
    return foreign != nullptr ? foreign->process_show(options, true) : 0;
}

int SwCtAlCp::getEncInfoTable(CpController* controller) {
    debugLog(3, "Entering SwCtAlCp::getEncInfoTable");
    return reporttables::addEnclosureTable(controller, *responseObject);
}

int SwCtAlCp::getDGInfo(RaidManager* model) {
    debugLog(3, "Entering SwCtAlCp::getDGInfo");
    return reporttables::addDgTable(model, *responseObject);
}

int SwCtAlCp::getVDInfoTable(RaidManager* model) {
    debugLog(3, "Entering SwCtAlCp::getVDInfoTable");
    if (model == nullptr) return -1;
    Adapter* current = nullptr;
    int32_t status = model->getAdapter(&current);
    if (status != 0 || current == nullptr) return status != 0 ? status : -1;
    adapter = current;
    uint32_t oem = 0;
    adapter->getOem(&oem);
    return reporttables::addVdTable(model, oem, *responseObject);
}

int SwCtAlCp::getEPDInfoTable(RaidManager* model, bool epdMode) {
    debugLog(3, "Entering SwCtAlCp::getEPDInfoTable");
    return reporttables::addExposedDriveTable(model, epdMode, *responseObject);
}

int SwCtAlCp::getJBODInfoTable(RaidManager* model) { return reporttables::addJbodTable(model, *responseObject); }

int SwCtAlCp::getPDInfoTable(RaidManager* model) {
    debugLog(3, "Entering SwCtAlCp::getPDInfoTable");
    return reporttables::addPdTable(model, "PD LIST", *responseObject);
}

int SwCtAlCp::getBBUInfoTable(CpController* controller) {
    debugLog(3, "Entering SwCtAlCp::getBBUInfoTable");
    return bbu::controllerReportRows(controller, adapter, *responseObject);
}

int SwCtAlCp::getPlatformSecurityDetails(json::Object& section) {
    return secpages::addSecurityDetails(adapter, section);
}
