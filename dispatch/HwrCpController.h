// Wrapper class of the command layer's controller tree; adds only its type code (11).
#pragma once

#include "dispatch/RAIDCpController.h"

class HwrCpController : public RAIDCpController {
public:
    HwrCpController(Controller* controller, CmdObject* command)
        : CpController(controller, command), RAIDCpController(controller, command) {}
    int getType() override { return ctrltype::kHwr; }
};
