// The process-wide registry of controller models.
#include "model/RaidManager.h"

#include "log/DebugLog.h"
#include "model/RaidModelCreators.h"
#include "model/RmDataFactory.h"
#include "model/SnapShotRaidManager.h"

namespace {

// Keeps one model per controller, found by comparing controller pointers over the filled slots,
// and otherwise built from a new data source and appended. releaseAll deletes the models, so
// pointers handed out earlier must not be used after it.
struct Registry {
    RaidManager* slots[RaidManager::kRegistrySlots] = {};
    uint8_t count = 0;
    bool wired = false;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

}  // namespace

RaidManager* RaidManager::getInstance(Controller* controller) {
    Registry& reg = registry();
    // releaseAll leaves wired set, so the creators are registered once and not again for the next
    // models.
    if (!reg.wired) {
        for (RaidManager*& slot : reg.slots) slot = nullptr;
        registerRaidModelCreators();
        reg.wired = true;
    }
    for (uint8_t i = 0; i < reg.count; ++i)
        if (reg.slots[i] && reg.slots[i]->getController() == controller) return reg.slots[i];
    if (reg.count >= kRegistrySlots) {
        debugLog(2, "RaidManager registry full: no model for a controller beyond %d\n", kRegistrySlots);
        return nullptr;
    }
    debugLog(4, "initializing the RaidManager Instance \n");
    RmData* source = RmDataFactory::getInstance()->create(controller);
    // A failed creation takes no slot, so the next request for this controller tries again.
    if (!source) return nullptr;
    RaidManager* model = new SnapShotRaidManager(source, controller);
    reg.slots[reg.count++] = model;
    return model;
}

void RaidManager::releaseAll() {
    Registry& reg = registry();
    for (uint8_t i = 0; i < reg.count; ++i) {
        delete reg.slots[i];
        reg.slots[i] = nullptr;
    }
    // With the count at 0, later requests fill the slots from the start.
    reg.count = 0;
}
