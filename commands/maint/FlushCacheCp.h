// /cx flushcache: writes the controller cache and the drives' caches out.
#pragma once

#include "commands/maint/MaintActionCp.h"

class FlushCacheCp : public MaintActionCp {
public:
    static FlushCacheCp* createCp(uint16_t typeCode) { return cprow::create<FlushCacheCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<FlushCacheCp>(); }

protected:
    const Texts& texts() const override;
    Outcome act(Adapter* adapter, uint8_t ctrlIndex) override;
};
