// /cx restart: the controller restarts.
#pragma once

#include "commands/maint/MaintActionCp.h"

class RestartCp : public MaintActionCp {
public:
    static RestartCp* createCp(uint16_t typeCode) { return cprow::create<RestartCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<RestartCp>(); }

protected:
    const Texts& texts() const override;
    Outcome act(Adapter* adapter, uint8_t ctrlIndex) override;
};
