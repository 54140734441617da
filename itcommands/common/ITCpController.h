// The wrapper of an IT-family adapter (IT or IR3 library; type code 15).
#pragma once

#include "dispatch/QenCpController.h"

class ITCpController : public QenCpController {
public:
    ITCpController(Controller* controller, CmdObject* command)
        : CpController(controller, command), QenCpController(controller, command) {}
    int getType() override { return ctrltype::kItFamily; }

    static CpController* create(Controller* controller, CmdObject* command);
};
