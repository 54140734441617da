// /cx start patrolread.
#pragma once

#include "base/ArrayList.h"
#include "commands/events/PrCtrlCp.h"

class StrtCtrP : public PrCtrlCp {
public:
    static StrtCtrP* createCp(uint16_t typeCode);
    // A new list holding TOKEN_CPID_CTRL_START; the registry deletes it.
    static ArrayList<unsigned short>* getTokenIdList();

protected:
    const char* method() const override { return "Start PatrolRead"; }
    Outcome act(Adapter* adapter) override;
};
