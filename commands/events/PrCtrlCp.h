// The common road of the controller patrol-read processors (start, stop, pause, resume): one
// action per patrol-read option, one status row, one answer.
#pragma once

#include <cstdint>
#include <string>

#include "base/ArrayList.h"
#include "dispatch/VWCliRootCp.h"

class Adapter;
class CmdObject;
class CpController;

class PrCtrlCp : public VWCliRootCp {
public:
    int process(CpController* controller, CmdObject* cmd) override;

    // "Ctrl", "Method", "Result"; with a non-zero code "Result" is the failure text and
    // "ErrMsg" and "ErrCd" follow.
    void addPrStatusRow(uint8_t ctrlIndex, int statusCode, const char* method, const std::string& resultText,
                        json::Object& row) const;

protected:
    // What one action did.
    struct Outcome {
        int rowCode = 0;       // the row's status code
        std::string text;      // its result or error text
        bool failed = false;   // the row goes to the failure rows
        int result = 0;        // the processor's result
        bool abandon = false;  // no row and no answer: the result is returned as it is
    };

    virtual const char* method() const = 0;
    // "Result" of a row with a non-zero code.
    virtual const char* failureResult() const { return "-"; }
    virtual Outcome act(Adapter* adapter) = 0;

    // Pause or resume: op when the controller can suspend background operations, else a failure
    // row "Not Supported" with unsupportedCode; a failed capability read abandons the command.
    Outcome suspendOrResume(Adapter* adapter, int32_t (Adapter::*op)(), const char* failText, int unsupportedCode);
};
