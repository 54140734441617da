// Wrapper class of the command layer's controller tree; adds only its type code (2).
#pragma once

#include "dispatch/CpController.h"

class ProtocolCpController : public virtual CpController {
public:
    ProtocolCpController(Controller* controller, CmdObject* command) : CpController(controller, command) {}
    int getType() override { return ctrltype::kProtocol; }
};
