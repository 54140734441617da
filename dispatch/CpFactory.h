// The verb registry: processor creators by verb token id.
#pragma once

#include <cstdint>

#include "dispatch/CommandProcessor.h"

class CpFactory {
public:
    // Verb ids run up to the export verb (959).
    enum { kSlotCount = 960, kCreatorsPerSlot = 20 };

    static CpFactory* getInstance();
    CpFactory();

    void registerCreator(uint16_t verbId, const CpCreator& creator);
    // The first creator of the command's verb that answers, asked with type code 0.
    CommandProcessor* create(CpController* cpController, CmdObject* cmd);
    CommandProcessor* createForVerb(uint16_t verbId);
    uint8_t count(uint16_t verbId) const;

    CpFactory(const CpFactory&) = delete;
    CpFactory& operator=(const CpFactory&) = delete;

private:
    struct Slot {
        uint8_t count;
        CpCreator creators[kCreatorsPerSlot];
    };
    Slot slots[kSlotCount];
};
