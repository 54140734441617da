// The command layer's wrapper of one controller together with the command to run on it.
#pragma once

#include <cstdint>
#include <memory>

class Controller;
class CmdObject;
class CommandProcessor;

class CpController {
public:
    // Takes over the command; the controller stays the command loop's.
    CpController(Controller* controller, CmdObject* command);
    virtual int getType() { return 0; }
    virtual int process();
    virtual Controller* getController() { return controller; }
    virtual ~CpController();

    bool isDone();
    CmdObject* getCommand() { return command.get(); }

    CpController(const CpController&) = delete;
    CpController& operator=(const CpController&) = delete;

private:
    void reportCheckFailure(int status, const char* text);

    Controller* controller;
    std::unique_ptr<CmdObject> command;
    std::unique_ptr<CommandProcessor> processor;
};
