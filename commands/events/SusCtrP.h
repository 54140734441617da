// /cx pause patrolread: when the controller can suspend background operations.
#pragma once

#include "base/ArrayList.h"
#include "commands/events/PrCtrlCp.h"

class SusCtrP : public PrCtrlCp {
public:
    static SusCtrP* createCp(uint16_t typeCode) { return cprow::create<SusCtrP>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<SusCtrP>(); }

protected:
    const char* method() const override { return "Pause PatrolRead"; }
    Outcome act(Adapter* adapter) override;
};
