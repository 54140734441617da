// The registration rows bound to the processor classes of this build.
#include "app/ProcessorBindings.h"

#include <memory>


#include "app/RegistryClasses.h"
#include "commands/common/ForeignSummary.h"
#include "commands/common/ItChipModels.h"
#include "commands/common/ItSpdmRoad.h"
#include "commands/common/SsdCaching.h"
#include "commands/config/AddVDCp.h"
#include "commands/foreign/ForeignCp.h"
#include "dispatch/CpControllerRegistration.h"
#include "dispatch/CpRegistration.h"
#include "dispatch/CpSubRegistration.h"
#include "dispatch/ProcessorRegistrations.h"
#include "itcommands/common/ITUtils.h"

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

// The show-all form of the foreign-configuration summary, on a processor of its own.
int foreignShowAll(uint16_t controllerType, KeyValueQuery& options) {
    std::unique_ptr<ForeignCp> cp(ForeignCp::createCp(controllerType));
    return cp != nullptr ? cp->process_show(options, true) : 0;
}

// The SSD-cache switch of a VD, on a creation processor that lives for the one call.
int switchSsdCaching(uint16_t controllerType, uint8_t targetId, uint8_t enable, CpController* controller,
                     uint8_t cacheId) {
    std::unique_ptr<AddVDCp> cp(AddVDCp::createCp(controllerType));
    return cp != nullptr ? cp->enblDsblSSDCaching(targetId, enable, controller, cacheId) : -1;
}

}  // namespace

void installProcessorBindings() {
    setProcessorBindings(kBindings, sizeof(kBindings) / sizeof(kBindings[0]));
    foreignsummary::install(foreignShowAll);
    ssdcaching::install(switchSsdCaching);
    itspdm::install({&ITUtils::isPlatformSecSupported, &ITUtils::GetMfgExtPage50, &ITUtils::getSecurityPage0,
                     &ITUtils::setInvalidateSlot, &ITUtils::exportCSR, &ITUtils::importCSR, &retrieveQXErrorString});
    itchip::installPage5Reader(&ITUtils::GetManufacturingPage5);
    // The IT-family wrapper, type code 15, once its class exists.
    if constexpr (RegistryClassPresent<ITCpController>::value) CpControllerRegistration<ITCpController> it(15);
}
