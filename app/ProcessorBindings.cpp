// The registration rows bound to the processor classes of this build.
#include "app/ProcessorBindings.h"

#include <memory>

#include "commands/common/CtrlSections.h"
#include "commands/common/PdReports.h"

#include "commands/common/ForeignSummary.h"
#include "commands/common/ItChipModels.h"
#include "commands/common/ItSpdmRoad.h"
#include "commands/common/SsdCaching.h"
#include "commands/common/VdReports.h"
#include "dispatch/CpControllerRegistration.h"
#include "dispatch/CpRowBinding.h"
#include "dispatch/ProcessorRegistrations.h"
#include "itcommands/common/ITUtils.h"

// The class of every row of the processor table, and the IT-family wrapper.
#include "commands/bbu/CtGGFlashCp.h"
#include "commands/bbu/ShwMcCp.h"
#include "commands/bbu/StBbuCp.h"
#include "commands/bbu/SwBbuCp.h"
#include "commands/config/AddVDCp.h"
#include "commands/config/CpDelVD.h"
#include "commands/ctrl/StCtPrCp.h"
#include "commands/ctrl/SwCtPrCp.h"
#include "commands/dg/CpShowDgrp.h"
#include "commands/dg/CpShowFreeSpc.h"
#include "commands/diag/DeqLgCp.h"
#include "commands/diag/GetVPDCp.h"
#include "commands/drive/AddHSPCp.h"
#include "commands/drive/DeleteHSPCp.h"
#include "commands/drive/DrvOrEncFWDwnldCp.h"
#include "commands/drive/InsertDrvCp.h"
#include "commands/drive/PauseDrvOps.h"
#include "commands/drive/ResetDrvPhyErrorCcounters.h"
#include "commands/drive/ResumeDrvOps.h"
#include "commands/drive/SetDrvStateCp.h"
#include "commands/drive/ShowDriveCp.h"
#include "commands/drive/ShowDrvOpStatus.h"
#include "commands/drive/StartDrvOps.h"
#include "commands/drive/StopDrvOps.h"
#include "commands/encl/ShowEncInfoCp.h"
#include "commands/events/DpmStatCp.h"
#include "commands/events/NvmeErrorHandlerCp.h"
#include "commands/events/ResCtrP.h"
#include "commands/events/SnapdumpCp.h"
#include "commands/events/StopCtrP.h"
#include "commands/events/StrtCtrP.h"
#include "commands/events/SusCtrP.h"
#include "commands/events/SwAliLogCp.h"
#include "commands/events/SwEvtCp.h"
#include "commands/events/TrmLgCP.h"
#include "commands/foreign/ForeignCp.h"
#include "commands/fwflash/CtFlshCp.h"
#include "commands/help/HelpCp.h"
#include "commands/maint/CtLaneCp.h"
#include "commands/maint/CtModeMuxCp.h"
#include "commands/maint/CtProfileCp.h"
#include "commands/maint/DownGradeCp.h"
#include "commands/maint/FlashEraseCp.h"
#include "commands/maint/FlushCacheCp.h"
#include "commands/maint/RestartCp.h"
#include "commands/maint/ScrtyCp.h"
#include "commands/maint/SetFacDefaultsCp.h"
#include "commands/maint/SetGetConfigCp.h"
#include "commands/maint/SetPersonalityCp.h"
#include "commands/maint/SetShowOobCp.h"
#include "commands/maint/ShutDownCp.h"
#include "commands/maint/SpdmSecurityCp.h"
#include "commands/phy/CtPhyCp.h"
#include "commands/system/ShowSystemCp.h"
#include "commands/system/SwCtAlCp.h"
#include "commands/vd/BbmtCp.h"
#include "commands/vd/ExpandVdCp.h"
#include "commands/vd/MirrorCp.h"
#include "commands/vd/PreservedCacheCp.h"
#include "commands/vd/ResumeVdOpCp.h"
#include "commands/vd/SetDgCp.h"
#include "commands/vd/SetVdPropCp.h"
#include "commands/vd/ShowEpdInfoCp.h"
#include "commands/vd/ShowVdInfoCp.h"
#include "commands/vd/StartVdOpCp.h"
#include "commands/vd/StopVdOpCp.h"
#include "commands/vd/SuspendVdOpCp.h"
#include "dispatch/AppVersionCp.h"
#include "dispatch/VWCliRootCp.h"
#include "itcommands/common/ITCpController.h"
#include "itcommands/controller/ITCtFlshCp.h"
#include "itcommands/controller/ITCtLaneCp.h"
#include "itcommands/controller/ITCtPhyCp.h"
#include "itcommands/controller/ITEraseCp.h"
#include "itcommands/controller/ITGetImageCp.h"
#include "itcommands/controller/ITRestartCp.h"
#include "itcommands/controller/ITStCtPrCp.h"
#include "itcommands/controller/ITStVpdCp.h"
#include "itcommands/controller/ITSwCtAlCp.h"
#include "itcommands/controller/ITSwCtPrCp.h"
#include "itcommands/controller/ITtestCp.h"
#include "itcommands/devfw/ITDrEnFwCp.h"
#include "itcommands/drive/ITDrlocateCp.h"
#include "itcommands/drive/ITShwDrvCp.h"
#include "itcommands/drive/ITStBootDevCp.h"
#include "itcommands/drive/ITStopDrCp.h"
#include "itcommands/enclosure/ITShwEncCp.h"

namespace {

// Every row's class is included above: a row whose class is missing does not compile.
#define RAV_CP_ROW(family, cls, registry, ids, types) cprow::binding<cls, CpRegistry::registry>(),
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
    installPdReports();
    installVdReports();
    ctrlsections::installSectionHooks();
    foreignsummary::install(foreignShowAll);
    ssdcaching::install(switchSsdCaching);
    itspdm::install({&ITUtils::isPlatformSecSupported, &ITUtils::GetMfgExtPage50, &ITUtils::getSecurityPage0,
                     &ITUtils::setInvalidateSlot, &ITUtils::exportCSR, &ITUtils::importCSR, &retrieveQXErrorString});
    itchip::installPage5Reader(&ITUtils::GetManufacturingPage5);
    CpControllerRegistration<ITCpController> it(ctrltype::kItFamily);
}
