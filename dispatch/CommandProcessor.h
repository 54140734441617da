// The interface of every command processor.
#pragma once

#include <cstdint>

#include "base/CBFunctor.h"

class CpController;
class CmdObject;

class CommandProcessor {
public:
    virtual int process(CpController* cpController, CmdObject* cmd) = 0;
    virtual bool isDone() { return true; }
    virtual ~CommandProcessor() {}
};

// Creator of a processor class: given the wrapper's controller type code, a new
// processor owned by the caller, or null when the class does not serve that type.
typedef CBFunctor1wRet<uint16_t, CommandProcessor*> CpCreator;

// What a processor's negative result is reported as.
const int kNegativeResultCode = 255;
