// The wrapper of a RAID-family controller (type code 7).
#pragma once

#include "dispatch/HwrCpController.h"
#include "dispatch/QenCpController.h"
#include "dispatch/SasCpController.h"

class QenSasHwrCpController : public QenCpController, public SasCpController, public HwrCpController {
public:
    QenSasHwrCpController(Controller* controller, CmdObject* command)
        : CpController(controller, command),
          QenCpController(controller, command),
          SasCpController(controller, command),
          HwrCpController(controller, command) {}
    int getType() override { return ctrltype::kRaidFamily; }

    static CpController* create(Controller* controller, CmdObject* command);
};
