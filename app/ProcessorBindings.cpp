// The registration rows bound to the processor classes of this build.
#include "app/ProcessorBindings.h"

#include "app/RegistryClasses.h"
#include "dispatch/CpControllerRegistration.h"
#include "dispatch/CpRegistration.h"
#include "dispatch/CpSubRegistration.h"
#include "dispatch/ProcessorRegistrations.h"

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

#define RAV_CP_ROW(family, cls, registry, ids, types) {&registerRow<cls, CpRegistry::registry>, &describe<cls>},
const CpRowBinding kBindings[] = {
#include "dispatch/ProcessorTable.def"
};
#undef RAV_CP_ROW

static_assert(sizeof(kBindings) / sizeof(kBindings[0]) < 256, "row index is 8-bit in places");

}  // namespace

void installProcessorBindings() {
    setProcessorBindings(kBindings, sizeof(kBindings) / sizeof(kBindings[0]));
    // The IT-family wrapper, type code 15, once its class exists.
    if constexpr (RegistryClassPresent<ITCpController>::value) CpControllerRegistration<ITCpController> it(15);
}
