// The registration rows bound to the processor classes of this build.
#include "app/ProcessorBindings.h"

#include <memory>

#include "commands/common/CtrlSections.h"
#include "commands/common/PdReports.h"

#include "app/RegistryClasses.h"
#include "commands/common/ForeignSummary.h"
#include "commands/common/VdReports.h"
#include "commands/foreign/ForeignCp.h"
#include "dispatch/CpController.h"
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

// The foreign processor's summary for the controller reports of other groups.
int foreignSummary(CpController* controller, KeyValueQuery& options) {
    std::unique_ptr<ForeignCp> foreign(ForeignCp::createCp(controller != nullptr ? controller->getType() : 0));
    return foreign ? foreign->process_show(options, true) : 0;
}

}  // namespace

void installProcessorBindings() {
    setProcessorBindings(kBindings, sizeof(kBindings) / sizeof(kBindings[0]));
    installPdReports();
    installVdReports();
    ctrlsections::installSectionHooks();
    foreignsummary::install(&foreignSummary);
    // The IT-family wrapper, type code 15, once its class exists.
    if constexpr (RegistryClassPresent<ITCpController>::value) CpControllerRegistration<ITCpController> it(15);
}
