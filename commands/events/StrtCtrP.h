// /cx start patrolread.
#pragma once

#include "base/ArrayList.h"
#include "commands/events/PrCtrlCp.h"

class StrtCtrP : public PrCtrlCp {
public:
    static StrtCtrP* createCp(uint16_t typeCode) { return cprow::create<StrtCtrP>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<StrtCtrP>(); }

protected:
    const char* method() const override { return "Start PatrolRead"; }
    Outcome act(Adapter* adapter) override;
};
