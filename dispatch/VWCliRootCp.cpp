// The processor of the ordinary verbs and the answer envelope every processor prints.
#include "dispatch/VWCliRootCp.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "access/FailedRead.h"
#include "command/CmdObject.h"
#include "command/TokenIds.h"
#include "dispatch/ControllerAccess.h"
#include "dispatch/CpController.h"
#include "dispatch/CpSubFactory.h"
#include "dispatch/CtError.h"
#include "dispatch/DispatchOutput.h"
#include "dispatch/RaidCpAccess.h"
#include "dispatch/VersionInfo.h"
#include "document/OemTerminology.h"
#include "log/DebugLog.h"
#include "output/CommandStatus.h"
#include "output/ConsoleCapture.h"
#include "output/CtPrint.h"
#include "output/OutputFlags.h"
#include "output/OutputSink.h"

namespace {
// printError's description holds at most this many characters.
const size_t kErrorTextLimit = 99;

json::Object failureOnly(const char* description) {
    CommandStatus s;
    if (!VWCliRootCp::noControllerQuery) s.controller(VWCliRootCp::currentCtrlIndex);
    return s.result(true).description(description).answer();
}

// Set while the answer of handleOuput is held: its write is checked once it is printed.
bool writeToCheck = false;

// A failed write of the answer of handleOuput is reported at once and not carried into the next
// controller's answer.
void reportFailedWrite() {
    writeToCheck = false;
    if (isDriveFull()) {
        clearOutputFileFlag();
        printAnswer(failureOnly("Destination does not have enough space"));
        closeOutputFile();
        setDriveFull(false);
    }
    if (isLogOpenFailed()) {
        printAnswer(failureOnly("Destination Path given is worng"));
        closeOutputFile();
        setLogOpenFailed(false);
    }
}

}  // namespace

uint8_t VWCliRootCp::currentCtrlIndex = 0;
bool VWCliRootCp::noControllerQuery = false;
RaidManager* VWCliRootCp::currentRaidManager = nullptr;
CpController* VWCliRootCp::currentCpController = nullptr;
bool VWCliRootCp::answerPrinted = false;
int VWCliRootCp::lastErrorCode = 0;
bool VWCliRootCp::showDetailedStatus = false;
bool VWCliRootCp::answerFailed = false;

VWCliRootCp::VWCliRootCp()
    : detailedStatusRows(&sharedDetailedStatusRows()),
      responseArray(&sharedResponseArray()),
      responseObject(&sharedResponseObject()),
      errorText(&sharedErrorText()),
      operationName(&sharedOperationName()),
      itDriveTable(nullptr),
      enclNotFound(0) {}

void VWCliRootCp::startCommandContext() {
    currentCtrlIndex = 0;
    noControllerQuery = false;
    currentRaidManager = nullptr;
    currentCpController = nullptr;
    answerPrinted = false;
    answerFailed = false;
    lastErrorCode = 0;
    showDetailedStatus = false;
    sharedErrorText().clear();
    sharedOperationName().clear();
    sharedDetailedStatusRows().clear();
    sharedResponseObject().clear();
    sharedResponseArray().clear();
}

void VWCliRootCp::setError(int code, const std::string& text) {
    lastErrorCode = code;
    *errorText = text;
}

void VWCliRootCp::setCurrentController(CpController* cpController) {
    Controller* controller = cpController != nullptr ? cpController->getController() : nullptr;
    if (controller != nullptr)
        currentCtrlIndex = cpaccess::ctrlIndex(controller);
    else
        noControllerQuery = true;
}

int VWCliRootCp::process(CpController* cpController, CmdObject* cmd) {
    debugLog(3, "Entering VWCliRootCp::process version %s (%s)", getCliVersionText(), getBuildYear());
    CpSubFactory* registry = CpSubFactory::getInstance();
    if (registry == nullptr) return 0;

    startCommandContext();
    FailedRead::start();
    setCurrentController(cpController);
    if (cmd != nullptr && cmd->isNewSyntax() && cmd->getObjectKind() == CmdObject::kKindNoControllerQuery)
        noControllerQuery = true;
    Controller* controller = cpController != nullptr ? cpController->getController() : nullptr;
    if (!noControllerQuery && controller != nullptr) {
        currentRaidManager = raidcp::modelOf(cpController);
        currentCpController = cpController;
    }

    std::unique_ptr<CommandProcessor> processor(registry->create(cpController, cmd));
    if (processor == nullptr) {
        debugLog(2, "VWCliRootCp::process Un-supported command");
        *errorText = "Un-supported command";
        handleOuput(-1, *errorText);
        // Reported as a failure of the run, not as success.
        return kNegativeResultCode;
    }
    // The processor's answer is printed once its result is known (or when something else is
    // printed after it): a processor that met a busy controller keeps its rows, and the busy
    // text is its answer's description.
    const bool wasHolding = holdingAnswers();
    holdAnswers(true);
    int code = processor->process(cpController, cmd);
    processor.reset();
    holdAnswers(wasHolding);
    // Once a change went out, a busy status the processor gives back is that change's failure.
    if (code == cpaccess::kControllerBusy && !cpaccess::metBusy() && cpaccess::answeredByChange()) code = -1;
    // A controller that stayed busy for a read (a busy status, a reply that did not fill its
    // record) makes the command's answer busy, whatever the processor made of the read: its rows
    // stay, and a script can tell to try again.
    if (cpaccess::metBusy()) code = cpaccess::kControllerBusy;
    const char* busy = code == cpaccess::kControllerBusy && cmd != nullptr && cmd->isNewSyntax()
                           ? cpaccess::kControllerBusyText
                           : nullptr;
    // An adapter's answer that failed for a page read or write that failed, and says nothing of its
    // own, names that read as the system overview does.
    if (busy == nullptr && errorText->empty()) {
        *errorText = cpaccess::namedReadLine(code, currentCtrlIndex);
        if (!errorText->empty()) describeHeldFailure(errorText->c_str());
    }
    printHeldAnswer(busy);
    if (writeToCheck) reportFailedWrite();
    lastErrorCode = code;
    debugLog(2, "VWCliRootCp::process processed for subtokenID=%d errorCode=%d", cmd ? cmd->getSubTokenId() : 0, code);
    int r = handleConsoleText(code, busy != nullptr ? std::string(busy) : *errorText);
    // An answer that says "Failure" never ends the run in success.
    if (r == 0 && answerFailed) return kNegativeResultCode;
    return r < 0 ? kNegativeResultCode : r;
}

namespace {

CommandStatus statusHead() {
    char os[256] = {0};
    cpaccess::osNameAndRelease(os, sizeof(os));
    CommandStatus s;
    s.head(getCliVersionText(), os);
    if (!VWCliRootCp::noControllerQuery) s.controller(VWCliRootCp::currentCtrlIndex);
    return s;
}

// The text a processor printed under J, one string a line.
void addCapturedLines(json::Object& response) {
    std::string text = takeConsoleCapture();
    json::Array lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.append(json::String(text.substr(start, end - start)));
        start = end + 1;
    }
    response[kCapturedTextMember] = std::move(lines);
}

}  // namespace

int VWCliRootCp::handleOuput(int retCode, const std::string& text) {
    debugLog(3, "Entering VWCliRootCp::handleOuput retCode=%d, DriveFull=%d", retCode, isDriveFull() ? 1 : 0);
    CtPrint::getInstance()->print("", 1);
    if (answerPrinted) return retCode;

    if (consoleCaptureActive()) addCapturedLines(*responseObject);
    CommandStatus s = statusHead();
    json::Object a;
    answerFailed = true;
    if (isDriveFull()) {
        setDriveFull(false);
        clearOutputFileFlag();
        a = s.result(true).description("Destination does not have enough space").answer();
    } else if (isLogOpenFailed()) {
        setLogOpenFailed(false);
        clearOutputFileFlag();
        a = s.result(true).description("Could not generate log file").answer();
    } else {
        answerFailed = retCode != 0;
        s.result(retCode != 0);
        std::string description;
        if (!text.empty())
            description = text;
        else if (!operationName->empty())
            description = *operationName + (retCode != 0 ? " Failed." : " Succeeded.");
        s.description(description);
        if (!detailedStatusRows->empty() && (retCode != 0 || showDetailedStatus)) s.detailedStatus(*detailedStatusRows);
        a = s.answer();
        // The answer prints once: its data is handed over, not copied.
        if (!responseObject->empty())
            a[kResponseDataMember] = std::move(*responseObject);
        else if (!responseArray->empty())
            a[kResponseDataMember] = std::move(*responseArray);
    }
    printJson(std::move(a));
    // A held answer's write is checked once it is printed.
    if (holdingAnswers())
        writeToCheck = true;
    else
        reportFailedWrite();
    answerPrinted = true;
    return retCode;
}

int VWCliRootCp::handleConsoleText(int retCode, const std::string& text) {
    return handleOuput(retCode, getGlobalOutputFormat() == kOutputJson ? asOneLine(text) : text);
}

int VWCliRootCp::failOnStandardError(int retCode, const std::string& line) {
    if (answerPrinted) return retCode;
    std::fputs(line.c_str(), stderr);
    if (getGlobalOutputFormat() == kOutputJson) return handleConsoleText(retCode, line);
    answerPrinted = true;
    answerFailed = true;
    return retCode;
}

int VWCliRootCp::BuildJsonResponse(int retCode, const std::string& text, const json::Object& objectInfo,
                                   json::Object& out) {
    return CtError::getInstance()->fillCommandStatus(retCode, text, objectInfo, out);
}

int VWCliRootCp::BuildnPrntJsonResponse(int retCode, const std::string& text, const json::Object& objectInfo,
                                        json::Object& out) {
    BuildJsonResponse(retCode, text, objectInfo, out);
    printAnswer(out);
    return retCode;
}

int VWCliRootCp::printError(int retCode, int adpId, const char* text) {
    debugLog(3, "Entering VWCliRootCp::printError retCode=%d, adpId=%d", static_cast<uint8_t>(retCode),
             static_cast<uint8_t>(adpId));
    char description[kErrorTextLimit + 1];
    if (text != nullptr)
        std::snprintf(description, sizeof(description), "%s", text);
    else
        std::snprintf(description, sizeof(description), "On Controller %d, Operation failed!", adpId);
    json::Object out;
    BuildnPrntJsonResponse(retCode, description, json::Object(), out);
    return -1;
}

void VWCliRootCp::getFWErrorMsg(unsigned statCode, char* buffer, size_t size) {
    debugLog(3, "Entering VWCliRootCp::getFWErrorMsg statCode=%d", static_cast<int>(statCode));
    if (buffer == nullptr || size == 0) return;
    if (statCode == 0 || statCode > 254) {
        std::snprintf(buffer, size, "%s", "-");
        return;
    }
    const char* found = cpaccess::firmwareStatusText(statCode, isOemTerminology());
    if (found != nullptr) std::snprintf(buffer, size, "%s", found);
}

void VWCliRootCp::printJson(json::Object&& answer) {
    printAnswer(std::move(answer));
    closeOutputFile();
}
