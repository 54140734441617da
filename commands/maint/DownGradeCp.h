// /cx transform iVX: moves the firmware to the entry-level integrated-RAID personality.
#pragma once

#include "commands/maint/MaintActionCp.h"

class DownGradeCp : public MaintActionCp {
public:
    static DownGradeCp* createCp(uint16_t typeCode);
    // A new list holding TOKEN_CPID_CTRL_TRANSFORM; the registry deletes it.
    static ArrayList<unsigned short>* getTokenIdList();

protected:
    const Texts& texts() const override;
    Outcome act(Adapter* adapter, uint8_t ctrlIndex) override;
};
