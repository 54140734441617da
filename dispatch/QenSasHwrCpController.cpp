// The wrapper of a RAID-family controller.
#include "dispatch/QenSasHwrCpController.h"

CpController* QenSasHwrCpController::create(Controller* controller, CmdObject* command) {
    return new QenSasHwrCpController(controller, command);
}
