// The system show commands: dispatch, the headline, the controller count, the host block, the
// library versions and the show summary with its legend.
#include "commands/system/ShowSystemCp.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "access/QuarrixItDp.h"
#include "access/SystemVmware.h"
#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "dispatch/ControllerAccess.h"
#include "dispatch/CpController.h"
#include "dispatch/CpControllerMgmt.h"
#include "dispatch/CtError.h"
#include "dispatch/DispatchOutput.h"
#include "dispatch/RaidCpAccess.h"
#include "dispatch/VersionInfo.h"
#include "document/OemTerminology.h"
#include "log/DebugLog.h"

namespace {

// Runs one system show command: it lists the controllers, picks the report by its options and
// prints the answer, the exit code following the printed status. The summary gathers the headline,
// the host block and one row per controller, and each row passes through watchedRow and then
// noteRowResult. Two outcomes are kept apart on the way: the first failed row sets the code and
// text, while a busy controller sets reportBusy, which overrides both when fillReportStatus writes
// the status. The show all report shares these helpers and members, so process must have filled
// the controller list first.
const int kBusyResult = 250;
const uint8_t kSystemCmdType = 0;
const uint8_t kLibVersionEx = 12;
const uint8_t kLibVersion = 4;
// Seven fields of four bytes; getQXITVersion walks the answer in steps of four.
const uint32_t kLibVersionExSize = 28;
// Eight bytes at offset 7 follow seven bytes at offset 0, the two parts getQXIR3Version joins.
const uint32_t kLibVersionSize = 15;

// The text of a field that ends at its first zero byte or after max bytes.
std::string boundedText(const uint8_t* field, size_t max) {
    // strnlen stops at max, so a field that fills its whole width without a zero byte is not read
    // past its end.
    const char* p = reinterpret_cast<const char*>(field);
    return std::string(p, strnlen(p, max));
}

}  // namespace

// One flag for the whole process, not per object: it is set right before each RAID row and must
// not be relied on after that row is built.
uint8_t ShowSystemCp::isVxController = 0;

// The list stays null until process runs, which lets the destructor and the row loops tell "never
// listed" from "listed and empty".
ShowSystemCp::ShowSystemCp() : ctrlMgmt(nullptr), controllers(nullptr), currentDrive(nullptr) {}

// The processor owns both the list and the wrappers in it, so pointers to them, as in busyRows,
// are good only as long as this object. currentDrive is not owned and is left alone.
ShowSystemCp::~ShowSystemCp() {
    if (controllers == nullptr) return;
    for (uint16_t i = 0; i < controllers->getCount(); ++i) delete controllers->get(i);
    delete controllers;
}

// When several options are given the first match wins, in the order controller count, all, file;
// with none of them the summary is printed. A null cmd is taken as a command without options.
int ShowSystemCp::process(CpController* controller, CmdObject* cmd) {
    debugLog(3, "Entering ShowSystemCp::process");
    // Every answer of this processor is printed here; the common output step stays silent.
    answerPrinted = true;
    KeyValueQuery options(cmd != nullptr ? cmd->getKeyValueList() : nullptr);
    ctrlMgmt = CpControllerMgmt::getInstance();
    // An empty command object serves as the pattern, so no option of the user's command narrows
    // the list.
    std::unique_ptr<CmdObject> pattern(new CmdObject());
    controllers = ctrlMgmt->getAllControllers(pattern.get());
    debugLog(4, "the property ctrlBusy is set to %d ", ctrlBusy);
    // A controller busy when it was numbered: the count is uncertain, the rows before it stand.
    reportBusy = ctrlBusy != 0;
    // These two answers have no rows that could still be shown, so they end here with the busy
    // code before anything is printed. The summary and show all go on and mark their status busy
    // instead.
    if (reportBusy && (options.count(TOKEN_CTRL_CNT) > 0 || options.count(TOKEN_FILEPATH) > 0)) return kBusyResult;

    // A null list counts as zero controllers, which the reports answer with the host block alone.
    const unsigned char count = controllers != nullptr ? static_cast<unsigned char>(controllers->getCount()) : 0;
    // The exit status follows the status printed: a controller row that could not be read fails it.
    if (options.count(TOKEN_CTRL_CNT) > 0)
        PrintCtrlCount(count);
    else if (options.count(TOKEN_ALL) > 0)
        return ShwSystemOverview(controller, count);
    else if (options.count(TOKEN_FILEPATH) > 0)
        return ShowFirmwareImage(controller, cmd);
    else
        return ShowSystemSummary(count);
    // Reached after the controller count only; the other branches return the code of their own
    // report.
    return 0;
}

void ShowSystemCp::getHeadline(json::Object& status) {
    debugLog(3, "Entering ShowSystemCp::getHeadline");
    status["CLI Version"] = json::String(getCliVersionText());
    // The preset text is what the headline shows if the call writes nothing, since its result is
    // not looked at here.
    char os[SystemVmware::kHostTextSize] = "Unknown";
    SystemVmware::getInstance()->getOsNameAndRelease(os);
    // Ends the text inside the buffer even if the call filled it to the last byte.
    os[sizeof(os) - 1] = '\0';
    status["Operating system"] = json::String(os);
}

// Runs only when numbering met no busy controller, as process has returned by then otherwise, so
// the count can be printed with status 0.
void ShowSystemCp::PrintCtrlCount(unsigned char count) {
    debugLog(3, "Entering ShowSystemCp::PrintCtrlCount count=%d", count);
    json::Object status;
    getHeadline(status);
    CtError::getInstance()->fillCommandStatus(0, "", json::Object(), status);
    json::Object data;
    data["Controller Count"] = json::Integer(count);
    printResponse(status, data);
}

int ShowSystemCp::GetBasicSystemInfo(unsigned char count, json::Object& info) {
    // A controller busy when it was numbered leaves the count unknown: only its rows stand.
    if (ctrlBusy == 0) info["Number of Controllers"] = json::Integer(count);
    System* system = SystemVmware::getInstance();
    char host[SystemVmware::kHostTextSize] = {0};
    // The host name decides whether the operating system is asked at all, and the last of these
    // two queries gives the method's result. A failed query leaves its member out.
    int result = system->getHostName(host);
    if (result == 0) {
        host[sizeof(host) - 1] = '\0';
        info["Host Name"] = json::String(host);
        char os[SystemVmware::kHostTextSize] = {0};
        result = system->getOsNameAndRelease(os);
        os[sizeof(os) - 1] = '\0';
        // The trailing space belongs to the member's name and sets it apart from the headline's
        // "Operating system"; changing it changes the output.
        if (result == 0) info["Operating System "] = json::String(os);
    }
    char version[64] = {0};
    // A library version that cannot be read only drops its member; it does not touch the result,
    // so a host without one of the libraries still succeeds.
    if (getQXITVersion(version) == 0) info["Quarrix IT Version"] = json::String(version);
    // Cleared so that the second query starts from an empty text, not from the first library's
    // version.
    std::memset(version, 0, sizeof(version));
    if (getQXIR3Version(version) == 0) info["Quarrix IR3 Version"] = json::String(version);
    return result;
}

int ShowSystemCp::getQXITVersion(char* text) {
    QuarrixItDp* dp = QuarrixItDp::getInstance(ctrltype::kItLibrary);
    if (dp == nullptr) return -1;
    uint8_t answer[kLibVersionExSize] = {0};
    const int32_t status = dp->sendLibCommand(kSystemCmdType, kLibVersionEx, 0, answer, sizeof(answer));
    if (status == 0) {
        std::string joined;
        // Takes up to three characters from each four-byte field and skips the fourth byte. Fields
        // holding "12", "." and "34" give "12.34"; an empty field adds nothing. Seven fields make
        // 21 characters at most, well within the 64 bytes of text.
        for (size_t field = 0; field < sizeof(answer); field += 4) joined += boundedText(answer + field, 3);
        snprintf(text, 64, "%s", joined.c_str());
    }
    debugLog(4, "Entering ShowSystemCp::getQXITVersion = %s", text);
    return status;
}

int ShowSystemCp::getQXIR3Version(char* text) {
    QuarrixItDp* dp = QuarrixItDp::getInstance(ctrltype::kIr3Library);
    if (dp == nullptr) return -1;
    uint8_t answer[kLibVersionSize] = {0};
    const int32_t status = dp->sendLibCommand(kSystemCmdType, kLibVersion, 0, answer, sizeof(answer));
    if (status != 0) {
        char line[80];
        snprintf(line, sizeof(line), "LibraryVersion: ProcessLibCommandCall failed; rval = 0x%X\n",
                 static_cast<unsigned>(status));
        // On standard error with JSON output, so that the run still prints one document.
        printDispatchText(line);
        return status;
    }
    // The part at offset 7 is printed first. With "AB" at offset 7 and "34" at offset 0 the text
    // is "AB.34", and the longest result is 8 + 1 + 7 = 16 characters.
    snprintf(text, 64, "%s.%s", boundedText(answer + 7, 8).c_str(), boundedText(answer, 7).c_str());
    debugLog(4, "Entering ShowSystemCp::getQXIR3Version = %s", text);
    return 0;
}

int ShowSystemCp::ShowSystemSummary(unsigned char count) {
    debugLog(3, "Entering ShowSystemCp::ShowSystemSummary");
    json::Object status, hostInfo, response;
    json::Array raidRows, itRows;
    std::string errorText;
    getHeadline(status);
    const int hostResult = GetBasicSystemInfo(count, hostInfo);
    if (hostResult != 0) {
        errorText = getfwerrordescription(hostResult);
        // The status needs some text, so this stands in when the firmware table has none for the
        // code.
        if (errorText.empty()) errorText = "Failed to get Information from Host";
    } else if (count == 0) {
        // Without controllers the host block is the whole answer, with no tables and no legend.
        fillReportStatus(0, errorText, status);
        printResponse(status, hostInfo);
        return reportBusy ? kBusyResult : 0;
    }
    response.insertAll(hostInfo);
    // A controller whose row could not be read keeps the status failed, whatever follows.
    int failed = 0;
    std::string failedText;
    for (uint8_t i = 0; controllers != nullptr && i < controllers->getCount(); ++i) {
        CpController* wrapper = controllers->get(i);
        if (wrapper == nullptr) continue;
        if (wrapper->getType() == ctrltype::kRaidFamily) {
            isVxController = 1;
            // The row result goes straight into noteRowResult, so one unreadable controller does
            // not stop the rows of the next.
            noteRowResult(wrapper, watchedRow(ctrltype::kRaidFamily, wrapper, raidRows), &failed, &failedText);
            // Set only once a row exists, so a run whose controllers all stayed busy shows no
            // empty table.
            if (!raidRows.empty()) response["System Overview"] = raidRows;
        } else if (const uint32_t type = libTypeOf(wrapper)) {
            // A wrapper that is neither RAID nor IT gives type 0 and is passed over without a row
            // or an error.
            noteRowResult(wrapper, watchedRow(static_cast<unsigned char>(type), wrapper, itRows), &failed, &failedText);
            if (!itRows.empty()) response["IT System Overview"] = itRows;
        }
    }
    // A host error text, if there is one, is kept ahead of the text of a failed row.
    if (failed != 0 && errorText.empty()) errorText = failedText;
    fillReportStatus(failed, errorText, status);
    if (!raidRows.empty()) response[json::kLegacyMessage] = json::String(getSystemLegend());
    printResponse(status, response);
    return reportBusy ? kBusyResult : failed;
}

int ShowSystemCp::watchedRow(unsigned char ctrlType, CpController* controller, json::Array& rows) {
    // The row is built apart from the shared table, so that a half-filled row can be dropped when
    // the controller turns out busy.
    json::Array own;
    // Each read of the row is asked once more when busy, as on the controller's own commands.
    cpaccess::startBusyWatch();
    const int result = GetBasicCtrlInfo(ctrlType, controller, own);
    // Busy can show in either place: a read inside the row may have met it without the row builder
    // returning it.
    const bool busy = cpaccess::metBusy() || result == kBusyResult;
    // The watch is ended before the result is judged, so neither way out leaves it running for
    // later reads.
    cpaccess::stopBusyWatch();
    if (!busy) {
        for (json::Array::iterator it = own.begin(); it != own.end(); ++it) rows.append(*it);
        return result;
    }
    debugLog(2, "ShowSystemCp: controller %u stayed busy for its row", raidcp::ctrlIndex(controller));
    reportBusy = true;
    busyRows.push_back(controller);
    // Zero keeps noteRowResult from counting a busy controller as a failed one; reportBusy carries
    // the news instead.
    return 0;
}

// Compares wrapper pointers, which is enough because both lists refer to the same objects for the
// whole run.
bool ShowSystemCp::rowWasBusy(CpController* controller) const {
    for (CpController* busy : busyRows)
        if (busy == controller) return true;
    return false;
}

// Busy wins over any code and text passed in, so the reports hand over their own result without
// checking for it first.
void ShowSystemCp::fillReportStatus(int code, const std::string& text, json::Object& status) {
    if (reportBusy)
        CtError::getInstance()->fillCommandStatus(kBusyResult, cpaccess::kControllerBusyText, json::Object(), status);
    else
        CtError::getInstance()->fillCommandStatus(code, text, json::Object(), status);
}

std::string ShowSystemCp::getSystemLegend() {
    // The legend follows the wording of the rows: an abbreviation added to the overview words
    // needs its entry here, in both texts if both wordings can show it.
    if (isOemTerminology())
        return "Ctl=Adapter Index|DGs=Arrays|VDs=Virtual drives/Logical drives|Fld=Failed\n"
               "PDs=Physical drives|DNOpt=Array NotOptimal|VNOpt=LD NotOptimal|Opt=Optimal\n"
               "Msng=Missing|Dgd=Degraded|NdAtn=Need Attention|Chrg=Charging|MsngCbl=Missing Cable\n"
               "Unkwn=Unknown|sPR=Scheduled Patrol Read|DS=DimmerSwitch|EHS=Emergency Spare Drive\n"
               "Y=Yes|N=No|BBU=Energy Pack\n"
               "Hlth=Health|Safe=Safe-mode boot\n";
    return "Ctl=Controller Index|DGs=Drive groups|VDs=Virtual drives|Fld=Failed\n"
           "PDs=Physical drives|DNOpt=Array NotOptimal|VNOpt=VD NotOptimal|Opt=Optimal\n"
           "Msng=Missing|Dgd=Degraded|NdAtn=Need Attention|Unkwn=Unknown\n"
           "sPR=Scheduled Patrol Read|DS=DimmerSwitch|EHS=Emergency Spare Drive\n"
           "Y=Yes|N=No|BBU=Battery backup unit/OV\n"
           "Hlth=Health|Safe=Safe-mode boot|CertProv-Certificate Provision mode\n"
           "Chrg=Charging | MsngCbl=Cable Failure";
}

void ShowSystemCp::noteRowResult(CpController* wrapper, int result, int* failed, std::string* text) {
    // Code and text are set together, once. Row results 0, 5 and 9 leave 5 with its text, and the
    // 9 is dropped.
    if (result == 0 || *failed != 0) return;
    *failed = result;
    // A failed identity read names the controller, the read and the status.
    if (ctrlMgmt->numberingRefusal(wrapper->getController(), nullptr) != 0) {
        *text = ctrlMgmt->identityFailureText();
        return;
    }
    // Only IT rows record which read failed, so a RAID row goes on to the firmware's description
    // of the code.
    if (wrapper->getType() != ctrltype::kRaidFamily && itRowRead != nullptr) {
        *text = cpaccess::failedReadLine(itRowRead, cpaccess::ctrlIndex(wrapper->getController()), result, false);
        return;
    }
    *text = getfwerrordescription(result);
    if (text->empty()) *text = "Failed to get Controller Information";
}

uint32_t ShowSystemCp::libTypeOf(CpController* controller) {
    Controller* c = controller != nullptr ? controller->getController() : nullptr;
    // A missing wrapper or controller reads as 0, the same answer as for a controller outside the
    // IT family, and callers skip it.
    if (c == nullptr) return 0;
    const uint32_t tag = cpaccess::libraryTag(c);
    return ctrltype::isItFamilyTag(tag) ? tag : 0;
}
