// The registration procedures: each walks its family's rows in table order.
#include "dispatch/ProcessorRegistrations.h"

namespace {

const CpRowBinding* g_bindings = nullptr;
uint16_t g_bindingCount = 0;

void registerFamily(CpFamily family) {
    for (uint16_t i = 0; i < kProcessorRegistrationCount && i < g_bindingCount; ++i)
        if (kProcessorRegistrations[i].family == family) g_bindings[i].registerRow();
}

bool appVersionPending = true;
bool itFamilyPending = true;
bool raidFamilyPending = true;

}  // namespace

void setProcessorBindings(const CpRowBinding* rows, uint16_t count) {
    g_bindings = rows;
    g_bindingCount = rows != nullptr ? count : 0;
}

void registerAppVersionProcessor() {
    if (!appVersionPending) return;
    appVersionPending = false;
    registerFamily(CpFamily::APPVERSION);
}

void registerItFamilyProcessors() {
    if (!itFamilyPending) return;
    itFamilyPending = false;
    registerFamily(CpFamily::IT);
}

void registerRaidFamilyProcessors() {
    if (!raidFamilyPending) return;
    raidFamilyPending = false;
    registerFamily(CpFamily::RAID);
}

CpRowClass describeRowClass(uint16_t rowIndex) {
    if (rowIndex >= kProcessorRegistrationCount || rowIndex >= g_bindingCount) return CpRowClass{CpCreator(), nullptr};
    return g_bindings[rowIndex].describe();
}
