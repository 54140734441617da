// The common road of the one-shot controller actions (restart, shutdown, factory defaults, flash
// erase, transform, cache flush): one model operation, one answer, at most one status row.
#pragma once

#include <cstdint>
#include <string>

#include "base/ArrayList.h"
#include "dispatch/VWCliRootCp.h"

class Adapter;
class CmdObject;
class CpController;

class MaintActionCp : public VWCliRootCp {
public:
    int process(CpController* controller, CmdObject* cmd) override;

    // "Ctrl", "Status" "Failed", "Ctrl_Oper", "ErrCd".
    static json::Object failureRow(uint8_t ctrlIndex, const char* operation, int status);
    // "Ctrl", "Property", "Value".
    static json::Object propertyRow(uint8_t ctrlIndex, const char* property, const json::UnknownElement& value);

protected:
    struct Texts {
        const char* entering;   // the debug line on entry
        const char* noModel;    // answer when the controller has no model
        const char* noAdapter;  // answer when the model gives no adapter; null: message 61
        const char* operation;  // "Ctrl_Oper" of the failure row
    };
    // What the operation did.
    struct Outcome {
        int status = 0;           // the operation's status; non-zero makes the failure row
        std::string description;  // the answer's description on success
        json::Object successRow;  // shown as a Detailed Status row on success when not empty
        bool refused = false;     // answered at once with refusedText, no row
        std::string refusedText;
    };

    virtual const Texts& texts() const = 0;
    virtual Outcome act(Adapter* adapter, uint8_t ctrlIndex) = 0;
};
