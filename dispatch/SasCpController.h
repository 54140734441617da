// Wrapper class of the command layer's controller tree; adds only its type code (5).
#pragma once

#include "dispatch/ProtocolCpController.h"

class SasCpController : public ProtocolCpController {
public:
    SasCpController(Controller* controller, CmdObject* command)
        : CpController(controller, command), ProtocolCpController(controller, command) {}
    int getType() override { return ctrltype::kSas; }
};
