// The controller show processor: the command's entry checks and the controller summary.
#include "commands/ctrl/SwCtPrCp.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/common/SecurityPages.h"
#include "commands/ctrl/CtrlPropRows.h"
#include "commands/foreign/ForeignCp.h"
#include "dispatch/CpController.h"
#include "dispatch/DriveListCp.h"
#include "dispatch/RaidCpAccess.h"
#include "document/OemTerminology.h"
#include "document/Resource.h"
#include "firmware/CtrlInfo.h"
#include "firmware/DcmdOpcodes.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"
#include "model/RaidManager.h"
#include "output/CtMessage.h"
#include "output/OutputSink.h"

namespace {

// Controller-information byte whose bit 0x40 says the security-protocol pages exist.
const uint32_t kSecurityPagesByte = 2123;
const uint32_t kSummaryMessage = 0x37232;
const int kTextFormat = 2;

// The firmware's text of a status byte, empty when it has none.
std::string firmwareText(uint8_t status) { return DriveListCp().getfwerrordescription(status); }

// "SPDM" or "CERBERUS" from page 49, with the versions of page 52 after "SPDM".
std::string securityProtocol(Adapter* adapter) {
    // Both pages start zeroed. The status of the page 52 read goes along as a flag, so
    // protocolText can tell an unread page from one full of zeros.
    uint8_t page49[secpages::kPage49Size] = {0};
    uint8_t page52[secpages::kPage52Size] = {0};
    adapter->getMfgExtPage(page49, 49, sizeof(page49));
    const bool versions = adapter->getMfgExtPage(page52, 52, sizeof(page52)) == 0;
    return secpages::protocolText(page49, page52, versions);
}

// The format must hold exactly one %s, which the term fills; a result longer than 119 characters
// is cut.
std::string withTerm(const char* format, Resource::Term term) {
    char text[120];
    snprintf(text, sizeof(text), format, Resource::getInstance()->getTerm(term));
    return text;
}

}  // namespace

// Examples: 0 stays 0, 0x0203 gives 3, and both 0x8100 and -1 give 255. Callers can therefore test
// the byte against 0 without losing a failure.
uint8_t SwCtPrCp::statusByteOf(int32_t status) {
    const uint8_t low = static_cast<uint8_t>(status & 0xFF);
    return (status != 0 && low == 0) ? 0xFF : low;
}

// Row and failedStatus are replaced together, so when several steps fail, the printed row and the
// returned status both belong to the last of them.
void SwCtPrCp::stepFailed(uint8_t status, const std::string& fixedText, bool lookUpFirmwareText) {
    // The firmware's own text wins when there is one. Without the look-up the text starts empty
    // and the fixed text is used.
    std::string text = lookUpFirmwareText ? firmwareText(status) : std::string();
    if (text.empty()) text = fixedText;
    json::Object row;
    addStatusRow(ctrlIndex, status, text, row);
    detailedStatusRows->clear();
    detailedStatusRows->append(row);
    failed = true;
    failedStatus = status;
}

int SwCtPrCp::process(CpController* controller, CmdObject* cmd) {
    debugLog(3, "Entering SwCtPrCp::process");
    ctrlIndex = raidcp::ctrlIndex(controller);
    // The failure state lives in the object, so it is reset here; otherwise a second run on the
    // same processor would inherit the first one's failure.
    failed = false;
    failedStatus = 0;

    // The information is kept as plain bytes because summary tests it by byte offset. It also goes
    // to showProperties, so one read serves both paths.
    uint8_t ctrlInfo[sizeof(VX_CTRL_INFO)];
    std::memset(ctrlInfo, 0, sizeof(ctrlInfo));
    uint8_t status = statusByteOf(raidcp::sendDcmd(controller, VX_DCMD_CTRL_GET_INFO, ctrlInfo));
    if (status != 0) return handleOuput(status, "Failed to get information from controller");

    Adapter* adapter = nullptr;
    // The model as the controller check refreshed it.
    status = statusByteOf(raidcp::currentAdapterOf(controller, &adapter));
    if (status != 0 || adapter == nullptr) {
        // A missing adapter can come with status 0, which would be reported as success, so it is
        // turned into 255 first.
        if (status == 0) status = 0xFF;
        return handleOuput(status, "Failed to Communicate with the Controller");
    }

    // These two values feed only the log line below. The second is asked for only when JBOD is not
    // supported, and a failed read of it counts as 0.
    uint32_t jbod = 0;
    uint8_t autoCfg = 0;
    const bool jbodSupported = adapter->isJBODSupported(&jbod) == 0 && jbod != 0;
    if (!jbodSupported && adapter->getAutoPDCache(&autoCfg) != 0) autoCfg = 0;
    debugLog(4, "SwCtPrCp::process supportJBODorEPD=%d autoCfgOpt=%d", jbodSupported ? 0 : 1, autoCfg);

    KeyValueQuery options(cmd != nullptr ? cmd->getKeyValueList() : nullptr);
    // n is the number of options to consider and m the number of controller entries among them;
    // their difference decides between the summary and the property rows.
    uint32_t n = options.size();
    const uint32_t m = options.count(TOKEN_OBJ_CONTROLLER);

    uint32_t oem = 0;
    status = statusByteOf(adapter->getOem(&oem));
    if (status != 0) return handleOuput(status, "getOem failed");

    // Each global option present is taken off once, as it is no property. With one controller
    // entry and one of these options, n falls from 2 to 1 and equals m, so the summary is shown.
    for (uint16_t global : {TOKEN_LOG_FILE, TOKEN_VXONLY, TOKEN_NOLOG})
        if (options.count(global) > 0 && n > 0) --n;

    if (n <= m) return summary(controller, adapter, ctrlInfo, options);
    // Properties are taken by position from m to n - 1. This fits a list with the controller
    // entries first and the global options last: one controller and one property give m 1 and n 2,
    // so only position 1 is read.
    return showProperties(controller, adapter, ctrlInfo, oem, options, m, n);
}

// Every step runs even after an earlier one failed, so the answer still holds the tables that
// could be read. Failures are gathered by stepFailed and settled at the end.
int SwCtPrCp::summary(CpController* controller, Adapter* adapter, const uint8_t* ctrlInfo, KeyValueQuery& options) {
    // The heading belongs to the text format only; other formats get just the data.
    if (getGlobalOutputFormat() == kTextFormat) printMessage(kSummaryMessage);

    uint8_t status = 0;
    status = statusByteOf(adapter->getBasicCtrlInfo(*responseObject));
    if (status != 0) stepFailed(status, "Failed to get Controller information");

    (*responseObject)["Security Protocol"] =
        json::String((ctrlInfo[kSecurityPagesByte] & 0x40) != 0 ? securityProtocol(adapter) : std::string("None"));

    uint8_t dualImages = 0;
    // Missing support, or a failed query for it, leaves the block out without counting as a
    // failure.
    if (adapter->isDualImageInfoSupported(&dualImages) == 0 && dualImages != 0) {
        status = statusByteOf(adapter->getDualImagesInfo(*responseObject));
        if (status != 0) stepFailed(status, "Failed to get Dual Images Information", false);
    }

    // Foreign configurations: their table when there are any, from a processor of their own.
    std::unique_ptr<ForeignCp> foreign(
        ForeignCp::createCp(static_cast<uint16_t>(controller != nullptr ? controller->getType() : 0)));
    // A controller type with no foreign processor counts as success, so the summary goes on
    // without that table.
    status = statusByteOf(foreign != nullptr ? foreign->process_show(options, true) : 0);
    debugLog(4, "SwCtPrCp::process calling ForeignCp::process_show retCode=%d", status);
    if (status != 0) stepFailed(status, "Failed to get Foreign configuaration");

    // The model as read at the start: a second refresh would read the whole configuration again.
    RaidManager* rm = raidcp::modelOf(controller);
    // The adapter passed in stays in use when the model yields none, so the tables below still
    // have one to work with.
    Adapter* again = nullptr;
    if (rm != nullptr && rm->getAdapter(&again) == 0 && again != nullptr) adapter = again;
    const bool oemTerms = isOemTerminology();

    status = statusByteOf(getDGInfo(rm));
    if (status != 0)
        stepFailed(status, oemTerms ? "Failed to get Array Information" : "Failed to get Drive Group Information");
    status = statusByteOf(getMissingDrvTable(rm, adapter));
    if (status != 0) stepFailed(status, "Failed to get missing Physical Drive Information");
    status = statusByteOf(getVDInfoTable(rm));
    if (status != 0) stepFailed(status, withTerm("Failed to get %s information", Resource::TERM_VD));
    status = statusByteOf(getEPDInfoTable(rm));
    if (status != 0) stepFailed(status, withTerm("Failed to get %s information", Resource::TERM_EPD));
    status = statusByteOf(getJBODInfoTable(rm));
    if (status != 0) stepFailed(status, "Failed to get Physical drive Information");
    status = statusByteOf(getPDInfoTable(rm));
    if (status != 0) stepFailed(status, "Failed to get Physical drive Information");
    status = statusByteOf(getEncInfoTable(controller));
    if (status != 0) stepFailed(status, "Failed to get Enclosure Information");
    // The OEM wording leaves out the battery table, so its query is not made and cannot fail the
    // run.
    if (!oemTerms) {
        status = statusByteOf(getBBUInfoTable(controller, adapter));
        if (status != 0) stepFailed(status, "Failed to get BBU Information");
    }

    // The success row is added only when no step failed; otherwise stepFailed has already left its
    // single row in the list.
    if (!failed) {
        json::Object row;
        addStatusRow(ctrlIndex, 0, "", row);
        detailedStatusRows->append(row);
    }
    // Only 0 or 1 and no text are passed on, because the status row already carries the details.
    // The caller gets the real status byte from the return below.
    handleOuput(failed ? 1 : 0, "");
    // Any failed step fails the run, not only the last one.
    return failed ? failedStatus : 0;
}
