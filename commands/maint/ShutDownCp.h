// /cx shutdown: the controller shuts down.
#pragma once

#include "commands/maint/MaintActionCp.h"

class ShutDownCp : public MaintActionCp {
public:
    static ShutDownCp* createCp(uint16_t typeCode) { return cprow::create<ShutDownCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<ShutDownCp>(); }

protected:
    const Texts& texts() const override;
    Outcome act(Adapter* adapter, uint8_t ctrlIndex) override;
};
