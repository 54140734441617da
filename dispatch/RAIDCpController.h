// Wrapper class of the command layer's controller tree; adds only its type code (10).
#pragma once

#include "dispatch/CpController.h"

class RAIDCpController : public virtual CpController {
public:
    RAIDCpController(Controller* controller, CmdObject* command) : CpController(controller, command) {}
    int getType() override { return ctrltype::kRaidBase; }
};
