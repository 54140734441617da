// /cx set factory defaults: the controller's factory settings, in force after a reboot.
#pragma once

#include "commands/maint/MaintActionCp.h"

class SetFacDefaultsCp : public MaintActionCp {
public:
    static SetFacDefaultsCp* createCp(uint16_t typeCode);
    // A new list holding TOKEN_CPID_SET_FACTORY_DEFAULTS; the registry deletes it.
    static ArrayList<unsigned short>* getTokenIdList();

protected:
    const Texts& texts() const override;
    Outcome act(Adapter* adapter, uint8_t ctrlIndex) override;
};
