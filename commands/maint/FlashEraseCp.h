// /cx flasherase: erases the non-volatile cache flash and reports its bad-block count.
#pragma once

#include "commands/maint/MaintActionCp.h"

class FlashEraseCp : public MaintActionCp {
public:
    static FlashEraseCp* createCp(uint16_t typeCode) { return cprow::create<FlashEraseCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<FlashEraseCp>(); }

protected:
    const Texts& texts() const override;
    Outcome act(Adapter* adapter, uint8_t ctrlIndex) override;
};
