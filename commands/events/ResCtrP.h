// /cx resume patrolread: when the controller can resume background operations.
#pragma once

#include "base/ArrayList.h"
#include "commands/events/PrCtrlCp.h"

class ResCtrP : public PrCtrlCp {
public:
    static ResCtrP* createCp(uint16_t typeCode);
    // A new list holding TOKEN_CPID_CTRL_RESUME; the registry deletes it.
    static ArrayList<unsigned short>* getTokenIdList();

protected:
    const char* method() const override { return "Resume PatrolRead"; }
    const char* failureResult() const override { return "Failed"; }
    Outcome act(Adapter* adapter) override;
};
