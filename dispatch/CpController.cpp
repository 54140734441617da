// The wrapper's dispatch: the controller check, then the verb's processor.
#include "dispatch/CpController.h"

#include <string>

#include "access/Controller.h"
#include "command/CmdObject.h"
#include "command/TokenIds.h"
#include "dispatch/CommandProcessor.h"
#include "dispatch/ControllerAccess.h"
#include "dispatch/CpControllerMgmt.h"
#include "dispatch/CpFactory.h"
#include "dispatch/DispatchOutput.h"
#include "dispatch/RaidCpAccess.h"
#include "dispatch/VWCliRootCp.h"
#include "document/OemTerminology.h"
#include "model/Adapter.h"
#include "model/RaidManager.h"
#include "output/CtMessage.h"
#include "output/OutputSink.h"

CpController::CpController(Controller* controller, CmdObject* command) : controller(controller), command(command) {}

CpController::~CpController() {}

void CpController::reportCheckFailure(int status, const std::string& text) {
    // The controller's own answer: its number, the status and the status text.
    VWCliRootCp root;
    VWCliRootCp::startCommandContext();
    root.setCurrentController(this);
    root.setError(status, text);
    root.handleOuput(status, text);
}

int CpController::refuse(int status, const std::string& message) {
    if (cpaccess::metBusy()) return cpaccess::kControllerBusy;
    // Under J the message is the controller's entry, so the document stays whole.
    if (getGlobalOutputFormat() == kOutputJson)
        reportCheckFailure(status, asOneLine(message));
    else
        printDispatchText(message.c_str());
    return status;
}

int CpController::failCheck(int status, const char* fallback) {
    // A controller that stayed busy for a read answers busy, whatever the read's own status.
    if (status == cpaccess::kControllerBusy || cpaccess::metBusy()) return cpaccess::kControllerBusy;
    reportCheckFailure(status, cpaccess::statusText(status, fallback));
    // Answered: a negative status leaves the command layer as 255, like a processor's.
    return status < 0 ? kNegativeResultCode : status;
}

bool CpController::isDone() { return processor == nullptr || processor->isDone(); }

int CpController::checkRaidController() {
    Controller* ctrl = getController();
    int index = command != nullptr ? command->getCtrlIndex() : ParsedObject::kNoController;
    // Until the adapter answers, the OEM id the controller gave when it was accepted.
    useControllerTerminology(ctrl->getOemId());

    RaidManager* model = raidcp::modelOf(this);
    if (model == nullptr) return refuse(-1, messageText(MSG_RM_INSTANCE_FAILED, index));

    int status = cpaccess::readControllerInfo(ctrl);
    if (status != 0) return failCheck(status, "Failed to read the controller information");

    // The model's refresh: what the processors read comes from here on. Where drive records
    // answered busy, a drive show goes on with the drives read and answers busy for the others.
    status = model->refresh();
    const bool showsDrivesRead = status == cpaccess::kControllerBusy && command != nullptr &&
                                 command->getSubTokenId() == TOKEN_CPID_SHOW_DRIVE_INFO &&
                                 !model->getUnreadPds().empty();
    if (status != 0 && !showsDrivesRead) return failCheck(status, "Failed to read the configuration");

    Adapter* adapter = nullptr;
    status = model->getAdapter(&adapter);
    if (status != 0 || adapter == nullptr)
        return refuse(status != 0 ? status : -1, messageText(MSG_ADAPTER_COMM_FAILED, index));

    uint32_t oem = 0;
    if (adapter->getOem(&oem) == 0) useControllerTerminology(oem);

    uint8_t needed = 0;
    uint16_t fwVersion = 0, appVersion = 0;
    status = adapter->doesAppNeedToBeUpdated(&needed, &fwVersion, &appVersion);
    if (status != 0) return failCheck(status, "Failed to read the controller information");
    if (needed) return refuse(-1, messageText(MSG_UPDATE_APPLICATION, index, fwVersion, appVersion));

    status = adapter->doesFwNeedToBeUpdated(&needed, &fwVersion, &appVersion);
    if (status != 0) return failCheck(status, "Failed to read the controller information");
    if (needed) return refuse(-1, messageText(MSG_UPDATE_ADAPTER_FIRMWARE, index, fwVersion, appVersion));
    // A controller that stayed busy for a read the check goes on without gets nothing more sent,
    // but a drive show, which shows the drives it read.
    if (cpaccess::metBusy() && !showsDrivesRead) return cpaccess::kControllerBusy;
    // The processor's own first refresh finds the model as this one built it, unless something
    // went to the controller in between that may have changed it.
    model->keepSnapshotForNextRefresh(true);
    return 0;
}

namespace {

// The busy answers of one command on one controller, from its checks to its processor's end.
// The system reports number the controllers themselves and answer for each on their own.
struct BusyWatchScope {
    explicit BusyWatchScope(bool watch) : watching(watch) {
        if (watching) cpaccess::startBusyWatch();
    }
    ~BusyWatchScope() {
        if (watching) cpaccess::stopBusyWatch();
    }
    bool watching;
};

}  // namespace

int CpController::process() {
    int result = -1;
    RaidManager* checked = nullptr;
    Controller* ctrl = getController();
    // A controller whose OEM query failed, or whose number a failed one before it leaves
    // uncertain, gets nothing sent.
    std::string refusal;
    if (const int32_t status = CpControllerMgmt::getInstance()->numberingRefusal(ctrl, &refusal)) {
        useRunTerminology();
        reportCheckFailure(status, refusal);
        return status;
    }
    bool skipCheck =
        command != nullptr && command->isNewSyntax() && command->getObjectKind() == CmdObject::kKindNoControllerQuery;
    const BusyWatchScope busyWatch(ctrl != nullptr && !skipCheck);
    if (ctrl == nullptr || skipCheck) {
        useRunTerminology();
    } else if (cpaccess::isItFamily(ctrl)) {
        useControllerTerminology(ctrl->getOemId());
    } else {
        int status = checkRaidController();
        if (status != 0) return status;
        result = 0;
        checked = raidcp::modelOf(this);
    }
    if (processor == nullptr) processor.reset(CpFactory::getInstance()->create(this, command.get()));
    if (processor != nullptr)
        result = processor->process(this, command.get());
    else
        printDispatchText("Un-supported command\n");
    // What the check read served this processor only.
    if (checked != nullptr) checked->keepSnapshotForNextRefresh(false);
    return result;
}
