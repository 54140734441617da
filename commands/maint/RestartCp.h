// /cx restart: the controller restarts.
#pragma once

#include "commands/maint/MaintActionCp.h"

class RestartCp : public MaintActionCp {
public:
    static RestartCp* createCp(uint16_t typeCode);
    // A new list holding TOKEN_CPID_CTRL_RESTART; the registry deletes it.
    static ArrayList<unsigned short>* getTokenIdList();

protected:
    const Texts& texts() const override;
    Outcome act(Adapter* adapter, uint8_t ctrlIndex) override;
};
