// The shared frame of pausing and resuming a drive's rebuild or copyback.
#pragma once

#include <cstdint>

#include "commands/drive/DriveCp.h"
#include "model/PhysicalDevice.h"

class CmdObject;
class CpController;

class DriveSuspendResume : public DriveCp {
public:
    // One operation of the frame: its name, allowed-question, refusal text and action.
    struct Op {
        const char* name;
        int32_t (PhysicalDevice::*allowed)(uint8_t*);
        const char* refusal;
        int32_t (PhysicalDevice::*action)();
    };
    struct Kind {
        const char* logName;
        const char* controllerRefusal;  // %d: the controller index
        Op rebuild;
        Op copyback;
        bool describeFailure;  // a failed question shows the error description, else the status text
    };

protected:
    int run(const Kind& kind, CpController* controller, CmdObject* cmd);
};
