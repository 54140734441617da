// Wrapper class of the command layer's controller tree; adds only its type code (1).
#pragma once

#include "dispatch/CpController.h"

class OemCpController : public virtual CpController {
public:
    OemCpController(Controller* controller, CmdObject* command) : CpController(controller, command) {}
    int getType() override { return ctrltype::kOem; }
};
