// The processor registry: processor creators by processor id (TOKEN_CPID_*).
#pragma once

#include <cstdint>

#include "dispatch/CommandProcessor.h"

class CpSubFactory {
public:
    // Processor ids are below MAX_FIRST_OPTION_TOKENS (255).
    enum { kSlotCount = 255, kCreatorsPerSlot = 4 };

    static CpSubFactory* getInstance();
    CpSubFactory();

    void registerCreator(uint16_t processorId, const CpCreator& creator);
    // The first creator of the command's processor id that accepts the wrapper's type.
    CommandProcessor* create(CpController* cpController, CmdObject* cmd);
    CommandProcessor* createFor(uint16_t processorId, uint16_t typeCode);
    bool isEmpty(uint16_t processorId) const;
    uint8_t count(uint16_t processorId) const;

    CpSubFactory(const CpSubFactory&) = delete;
    CpSubFactory& operator=(const CpSubFactory&) = delete;

private:
    struct Slot {
        uint8_t count;
        CpCreator creators[kCreatorsPerSlot];
    };
    Slot slots[kSlotCount];
};
