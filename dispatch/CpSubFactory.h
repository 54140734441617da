// The processor registry: processor creators by processor id (TOKEN_CPID_*).
#pragma once

#include <cstdint>

#include "dispatch/CommandProcessor.h"
#include "dispatch/SlotRegistry.h"

// Processor ids are below MAX_FIRST_OPTION_TOKENS (255); 4 creators an id.
class CpSubFactory : public SlotRegistry<255, 4> {
public:
    static CpSubFactory* getInstance();

    // The first creator of the command's processor id that accepts the wrapper's type.
    CommandProcessor* create(CpController* cpController, CmdObject* cmd);
};
