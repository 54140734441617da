// The verb registry.
#include "dispatch/CpFactory.h"

#include "command/CmdObject.h"
#include "dispatch/RegistryMessages.h"

CpFactory* CpFactory::getInstance() {
    static CpFactory instance;
    return &instance;
}

CpFactory::CpFactory() {
    for (Slot& s : slots) s.count = 0;
}

void CpFactory::registerCreator(uint16_t verbId, const CpCreator& creator) {
    if (verbId >= kSlotCount) {
        reportIdOutOfRange(verbId);
        return;
    }
    Slot& s = slots[verbId];
    if (s.count >= kCreatorsPerSlot) {
        reportSlotFull(s.count, verbId);
        return;
    }
    s.creators[s.count++] = creator;
}

CommandProcessor* CpFactory::createForVerb(uint16_t verbId) {
    if (verbId >= kSlotCount) return nullptr;
    Slot& s = slots[verbId];
    for (uint8_t i = 0; i < s.count; ++i) {
        CommandProcessor* p = s.creators[i](0);
        if (p != nullptr) return p;
    }
    return nullptr;
}

CommandProcessor* CpFactory::create(CpController*, CmdObject* cmd) {
    if (cmd == nullptr) return nullptr;
    return createForVerb(cmd->getTokenId());
}

uint8_t CpFactory::count(uint16_t verbId) const { return verbId < kSlotCount ? slots[verbId].count : 0; }
