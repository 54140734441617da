// The command layer's wrapper of one controller together with the command to run on it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "access/ControllerTypes.h"

class Controller;
class CmdObject;
class CommandProcessor;

class CpController {
public:
    // Takes over the command; the controller stays the command loop's.
    CpController(Controller* controller, CmdObject* command);
    virtual int getType() { return ctrltype::kSystemLevel; }
    virtual int process();
    virtual Controller* getController() { return controller; }
    virtual ~CpController();

    bool isDone();
    CmdObject* getCommand() { return command.get(); }

    CpController(const CpController&) = delete;
    CpController& operator=(const CpController&) = delete;

private:
    // The checks of a RAID-family controller before its processor runs: its model, its
    // controller information, the model's refresh, its adapter, its wording and the firmware's
    // and application's compatibility. 0 when they pass, 250 busy, else a failure answered.
    int checkRaidController();
    // The controller's failure answer, as the controller's entry.
    void reportCheckFailure(int status, const std::string& text);
    // A catalogue message refusing the controller: printed, or under J the controller's entry.
    int refuse(int status, const std::string& message);
    // A failed firmware read of the check: busy passes to the loop, else the status text is the answer.
    int failCheck(int status, const char* fallback);

    Controller* controller;
    std::unique_ptr<CmdObject> command;
    std::unique_ptr<CommandProcessor> processor;
};
