// The per-run command loop: numbers the controllers, wraps each with its command and runs it.
#pragma once

#include <cstdint>
#include <string>

#include "base/ArrayList.h"

class ParsedObject;
class CmdObject;
class Controller;
class ControllerId;
class CpController;

class CpControllerMgmt {
public:
    static CpControllerMgmt* getInstance();
    virtual ~CpControllerMgmt();

    // Runs every command object on its controller(s); takes over the list and deletes it.
    // Returns the run result that becomes the exit status.
    int processCommands(ArrayList<ParsedObject*>* list);

    // A new wrapper for a command naming one controller (or none), or null.
    CpController* getController(CmdObject* cmd);
    // One new wrapper per accepted controller, each with its own copy of cmd; caller owns both.
    ArrayList<CpController*>* getAllControllers(CmdObject* cmd);

    void printStatus(int code, const char* text, uint8_t ctrlIndex);
    void loadControllerIds();
    Controller* findController(uint8_t index);
    // The status every command for the numbered controller fails with before anything is sent to
    // it, and its text; 0 when none. A controller whose identity read failed (a RAID controller's
    // OEM query, an adapter's discovery read) fails with that read's status. So do the
    // controllers after it: without its identity the edition or the adapter's state may refuse
    // it a number, and then every later number would reach another controller.
    int32_t numberingRefusal(Controller* controller, std::string* text);
    // The failed identity read as the system reports name it: the controller, the read and the
    // status, and the numbers after it that it leaves uncertain; empty when none failed.
    std::string identityFailureText();

    CpControllerMgmt(const CpControllerMgmt&) = delete;
    CpControllerMgmt& operator=(const CpControllerMgmt&) = delete;

private:
    CpControllerMgmt();
    // A controller busy when it was to take `number`: standard error says so, and the number is
    // kept for the busy answer of a command for all controllers.
    void noteBusyWhenNumbered(unsigned number);
    // Gives an accepted controller its number; standard error names a failed identity read, and
    // once the controllers after it.
    void numberController(Controller* controller, uint8_t number);
    // The first numbered controller whose identity read failed, or null.
    Controller* firstFailedIdentityRead();
    // When the RAID-family library started but refused its controller list, no number is
    // certain: the command's failure is printed and true returned (the library says why).
    bool refuseUncertainNumbers(uint8_t index);
    // The end of every run: the libraries exit, the held output goes out, and the wrappers still
    // pending, the models, the controllers and their identities are released. A failed library
    // exit's status replaces the result.
    int endRun(int result, ArrayList<CpController*>* pending);

    ArrayList<ControllerId*>* ids;
    ArrayList<Controller*>* controllers;
    // The number of the controller that answered busy when it was numbered, or kNoController.
    uint8_t busyNumber;
};

// Set when a controller answers the OEM query as busy; the run then ends with -1.
extern uint8_t ctrlBusy;
