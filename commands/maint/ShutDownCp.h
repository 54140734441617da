// /cx shutdown: the controller shuts down.
#pragma once

#include "commands/maint/MaintActionCp.h"

class ShutDownCp : public MaintActionCp {
public:
    static ShutDownCp* createCp(uint16_t typeCode);
    // A new list holding TOKEN_CPID_CTRL_SHUTDOWN; the registry deletes it.
    static ArrayList<unsigned short>* getTokenIdList();

protected:
    const Texts& texts() const override;
    Outcome act(Adapter* adapter, uint8_t ctrlIndex) override;
};
