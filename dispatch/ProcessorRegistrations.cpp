// The registration procedures: each walks its family's rows in table order.
#include "dispatch/ProcessorRegistrations.h"

#include "dispatch/CpRegistration.h"
#include "dispatch/CpSubRegistration.h"
#include "dispatch/RegistryClasses.h"

namespace {

template <typename T, CpRegistry R>
void registerRow() {
    if constexpr (RegistryClassPresent<T>::value) {
        if constexpr (R == CpRegistry::VERB) {
            CpRegistration<T> registration;
        } else {
            CpSubRegistration<T> registration;
        }
    }
}

template <typename T>
CpRowClass describe() {
    CpRowClass d{false, CpCreator(), nullptr};
    if constexpr (RegistryClassPresent<T>::value) {
        d.present = true;
        d.creator = bindFunction<CpCreator>(&T::createCp);
        d.tokenIdList = [] { return static_cast<ArrayList<unsigned short>*>(T::getTokenIdList()); };
    }
    return d;
}

struct RowBinding {
    void (*registerRow)();
    CpRowClass (*describe)();
};

#define RAV_CP_ROW(family, cls, registry, ids, types) {&registerRow<cls, CpRegistry::registry>, &describe<cls>},
const RowBinding kBindings[] = {
#include "dispatch/ProcessorTable.def"
};
#undef RAV_CP_ROW

static_assert(sizeof(kBindings) / sizeof(kBindings[0]) < 256, "row index is 8-bit in places");

void registerFamily(CpFamily family) {
    for (uint16_t i = 0; i < kProcessorRegistrationCount; ++i)
        if (kProcessorRegistrations[i].family == family) kBindings[i].registerRow();
}

bool appVersionPending = true;
bool itFamilyPending = true;
bool raidFamilyPending = true;

}  // namespace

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
    if (rowIndex >= kProcessorRegistrationCount) return CpRowClass{false, CpCreator(), nullptr};
    return kBindings[rowIndex].describe();
}
