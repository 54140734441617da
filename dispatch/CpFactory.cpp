// The verb registry.
#include "dispatch/CpFactory.h"

#include "command/CmdObject.h"
#include "dispatch/RegistryMessages.h"

// Keeps the verb processors: a command's token id picks the creators, and the wrapper plays no
// part in it.
CpFactory* CpFactory::getInstance() {
    static CpFactory instance;
    return &instance;
}

CommandProcessor* CpFactory::create(CpController*, CmdObject* cmd) {
    if (cmd == nullptr) return nullptr;
    return createForVerb(cmd->getTokenId());
}
