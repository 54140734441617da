// /cx stop patrolread: only while a patrol read is in progress.
#pragma once

#include "base/ArrayList.h"
#include "commands/events/PrCtrlCp.h"

class StopCtrP : public PrCtrlCp {
public:
    static StopCtrP* createCp(uint16_t typeCode) { return cprow::create<StopCtrP>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<StopCtrP>(); }

protected:
    const char* method() const override { return "Stop PatrolRead"; }
    Outcome act(Adapter* adapter) override;
};
