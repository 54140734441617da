// /cx stop patrolread: only while a patrol read is in progress.
#pragma once

#include "base/ArrayList.h"
#include "commands/events/PrCtrlCp.h"

class StopCtrP : public PrCtrlCp {
public:
    static StopCtrP* createCp(uint16_t typeCode);
    // A new list holding TOKEN_CPID_CTRL_STOP; the registry deletes it.
    static ArrayList<unsigned short>* getTokenIdList();

protected:
    const char* method() const override { return "Stop PatrolRead"; }
    Outcome act(Adapter* adapter) override;
};
