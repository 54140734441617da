// The verb registry.
#include "dispatch/CpFactory.h"

#include "frontend/model/CmdObject.h"

CpFactory* CpFactory::getInstance() {
    static CpFactory instance;
    return &instance;
}

CommandProcessor* CpFactory::create(CpController*, CmdObject* cmd) {
    if (cmd == nullptr) return nullptr;
    return createForVerb(cmd->getTokenId());
}
