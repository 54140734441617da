// The wrapper factory: one creator per controller class type code.
#pragma once

#include <cstdint>

#include "base/CBFunctor.h"

class Controller;
class CmdObject;
class CpController;

typedef CBFunctor2wRet<Controller*, CmdObject*, CpController*> CpControllerCreator;

class CpControllerFactory {
public:
    enum { kSlotCount = 32 };

    static CpControllerFactory* getInstance();
    CpControllerFactory();
    virtual ~CpControllerFactory() {}

    // Replaces what the slot held; codes of 32 and more are ignored.
    virtual void registerCreator(uint16_t typeCode, const CpControllerCreator& creator);
    // A new wrapper for the controller's class type code, or null when none is registered.
    virtual CpController* create(Controller* controller, CmdObject* command);
    CpController* createForType(uint16_t typeCode, Controller* controller, CmdObject* command);

    CpControllerFactory(const CpControllerFactory&) = delete;
    CpControllerFactory& operator=(const CpControllerFactory&) = delete;

private:
    CpControllerCreator slots[kSlotCount];
};

// Registers the RAID-family wrapper, once per run (the program binds the IT-family one).
void registerControllerWrappers();
