// Wrapper class of the command layer's controller tree; adds only its type code (4).
#pragma once

#include "dispatch/OemCpController.h"

class QenCpController : public OemCpController {
public:
    QenCpController(Controller* controller, CmdObject* command)
        : CpController(controller, command), OemCpController(controller, command) {}
    int getType() override { return ctrltype::kQen; }
};
