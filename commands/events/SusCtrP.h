// /cx pause patrolread: when the controller can suspend background operations.
#pragma once

#include "base/ArrayList.h"
#include "commands/events/PrCtrlCp.h"

class SusCtrP : public PrCtrlCp {
public:
    // Every controller type.
    static SusCtrP* createCp(uint16_t typeCode);
    // A new list holding TOKEN_CPID_CTRL_SUSPEND; the registry deletes it.
    static ArrayList<unsigned short>* getTokenIdList();

protected:
    const char* method() const override { return "Pause PatrolRead"; }
    Outcome act(Adapter* adapter) override;
};
