// The processor registry.
#include "dispatch/CpSubFactory.h"

#include "command/CmdObject.h"
#include "dispatch/CpController.h"
#include "dispatch/RegistryMessages.h"

// Picks a processor by the command's sub-token id together with the wrapper's type code.
CpSubFactory* CpSubFactory::getInstance() {
    static CpSubFactory instance;
    return &instance;
}

CommandProcessor* CpSubFactory::create(CpController* cpController, CmdObject* cmd) {
    if (cmd == nullptr) return nullptr;
    // Without a wrapper the creators are asked with type code 0.
    uint16_t type = cpController != nullptr ? static_cast<uint16_t>(cpController->getType()) : 0;
    return createFor(cmd->getSubTokenId(), type);
}
