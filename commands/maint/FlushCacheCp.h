// /cx flushcache: writes the controller cache and the drives' caches out.
#pragma once

#include "commands/maint/MaintActionCp.h"

class FlushCacheCp : public MaintActionCp {
public:
    static FlushCacheCp* createCp(uint16_t typeCode);
    // A new list holding TOKEN_CPID_FLUSH_CACHE; the registry deletes it.
    static ArrayList<unsigned short>* getTokenIdList();

protected:
    const Texts& texts() const override;
    Outcome act(Adapter* adapter, uint8_t ctrlIndex) override;
};
