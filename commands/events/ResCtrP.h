// /cx resume patrolread: when the controller can resume background operations.
#pragma once

#include "base/ArrayList.h"
#include "commands/events/PrCtrlCp.h"

class ResCtrP : public PrCtrlCp {
public:
    static ResCtrP* createCp(uint16_t typeCode) { return cprow::create<ResCtrP>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<ResCtrP>(); }

protected:
    const char* method() const override { return "Resume PatrolRead"; }
    const char* failureResult() const override { return "Failed"; }
    Outcome act(Adapter* adapter) override;
};
