// /cx transform iVX: moves the firmware to the entry-level integrated-RAID personality.
#pragma once

#include "commands/maint/MaintActionCp.h"

class DownGradeCp : public MaintActionCp {
public:
    static DownGradeCp* createCp(uint16_t typeCode) { return cprow::create<DownGradeCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<DownGradeCp>(); }

protected:
    const Texts& texts() const override;
    Outcome act(Adapter* adapter, uint8_t ctrlIndex) override;
};
