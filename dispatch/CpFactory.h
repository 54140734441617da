// The verb registry: processor creators by verb token id.
#pragma once

#include <cstdint>

#include "dispatch/CommandProcessor.h"
#include "dispatch/SlotRegistry.h"

// Verb ids run up to the export verb (959); 20 creators a verb.
class CpFactory : public SlotRegistry<960, 20> {
public:
    static CpFactory* getInstance();

    // The first creator of the command's verb that answers, asked with type code 0.
    CommandProcessor* create(CpController* cpController, CmdObject* cmd);
    CommandProcessor* createForVerb(uint16_t verbId) { return createFor(verbId, 0); }
};
