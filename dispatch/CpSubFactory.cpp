// The processor registry.
#include "dispatch/CpSubFactory.h"

#include "command/CmdObject.h"
#include "dispatch/CpController.h"
#include "dispatch/RegistryMessages.h"

CpSubFactory* CpSubFactory::getInstance() {
    static CpSubFactory instance;
    return &instance;
}

CpSubFactory::CpSubFactory() {
    for (Slot& s : slots) s.count = 0;
}

void CpSubFactory::registerCreator(uint16_t processorId, const CpCreator& creator) {
    if (processorId >= kSlotCount) {
        reportIdOutOfRange(processorId);
        return;
    }
    Slot& s = slots[processorId];
    if (s.count >= kCreatorsPerSlot) {
        reportSlotFull(s.count, processorId);
        return;
    }
    s.creators[s.count++] = creator;
}

CommandProcessor* CpSubFactory::createFor(uint16_t processorId, uint16_t typeCode) {
    if (processorId >= kSlotCount) return nullptr;
    Slot& s = slots[processorId];
    for (uint8_t i = 0; i < s.count; ++i) {
        CommandProcessor* p = s.creators[i](typeCode);
        if (p != nullptr) return p;
    }
    return nullptr;
}

CommandProcessor* CpSubFactory::create(CpController* cpController, CmdObject* cmd) {
    if (cmd == nullptr) return nullptr;
    uint16_t type = cpController != nullptr ? static_cast<uint16_t>(cpController->getType()) : 0;
    return createFor(cmd->getSubTokenId(), type);
}

bool CpSubFactory::isEmpty(uint16_t processorId) const {
    return processorId >= kSlotCount || slots[processorId].count == 0;
}

uint8_t CpSubFactory::count(uint16_t processorId) const {
    return processorId < kSlotCount ? slots[processorId].count : 0;
}
