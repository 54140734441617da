// The wrapper of an IT-family adapter.
#include "itcommands/common/ITCpController.h"

CpController* ITCpController::create(Controller* controller, CmdObject* command) {
    return new ITCpController(controller, command);
}
