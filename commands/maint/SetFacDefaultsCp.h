// /cx set factory defaults: the controller's factory settings, in force after a reboot.
#pragma once

#include "commands/maint/MaintActionCp.h"

class SetFacDefaultsCp : public MaintActionCp {
public:
    static SetFacDefaultsCp* createCp(uint16_t typeCode) { return cprow::create<SetFacDefaultsCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<SetFacDefaultsCp>(); }

protected:
    const Texts& texts() const override;
    Outcome act(Adapter* adapter, uint8_t ctrlIndex) override;
};
