// The wrapper's dispatch: the controller check, then the verb's processor.
#include "dispatch/CpController.h"

#include "command/CmdObject.h"
#include "dispatch/CommandProcessor.h"
#include "dispatch/ControllerAccess.h"
#include "dispatch/CpFactory.h"
#include "dispatch/DispatchOutput.h"
#include "dispatch/VWCliRootCp.h"

CpController::CpController(Controller* controller, CmdObject* command) : controller(controller), command(command) {}

CpController::~CpController() {}

void CpController::reportCheckFailure(int status, const char* text) {
    // The controller's own answer: its number, the status and the status text.
    VWCliRootCp root;
    VWCliRootCp::startCommandContext();
    root.setCurrentController(this);
    root.setError(status, text);
    root.handleOuput(status, text);
}

bool CpController::isDone() { return processor == nullptr || processor->isDone(); }

int CpController::process() {
    int result = -1;
    Controller* ctrl = getController();
    bool skipCheck =
        command != nullptr && command->isNewSyntax() && command->getObjectKind() == CmdObject::kKindNoControllerQuery;
    if (ctrl != nullptr && !skipCheck && !cpaccess::isItFamily(ctrl)) {
        char text[128];
        uint8_t index = command != nullptr ? command->getCtrlIndex() : ParsedObject::kNoController;
        int status = cpaccess::checkRaidController(ctrl, index, text, sizeof(text));
        if (status != 0) {
            if (status == cpaccess::kControllerBusy) return status;
            reportCheckFailure(status, text);
            // The answer is printed; -1 would make the loop print a second one.
            return status < 0 ? kNegativeResultCode : status;
        }
        result = 0;
    }
    if (processor == nullptr) processor.reset(CpFactory::getInstance()->create(this, command.get()));
    if (processor == nullptr) {
        printDispatchText("Un-supported command\n");
        return result;
    }
    return processor->process(this, command.get());
}
