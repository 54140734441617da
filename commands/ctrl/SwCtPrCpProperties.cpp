// The controller property show: the rows of each property keyword, then one answer.
#include "command/KeyValue.h"
#include "command/KeyValueQuery.h"
#include "commands/ctrl/CtrlPropertyTable.h"
#include "commands/ctrl/PropertyShow.h"
#include "commands/ctrl/SwCtPrCp.h"
#include "dispatch/DriveListCp.h"
#include "document/OemTerminology.h"
#include "log/DebugLog.h"

int SwCtPrCp::showProperties(CpController* controller, Adapter* adapter, const uint8_t* ctrlInfo, uint32_t oem,
                             const KeyValueQuery& options, uint32_t first, uint32_t end) {
    ctrlprops::PropertyShow show(*this, controller, adapter, *responseObject, ctrlInfo, oem, isOemTerminology(),
                                 ctrlIndex);

    for (uint32_t i = first; i < end && i < options.size(); ++i) {
        const KeyValue* option = options.getAt(i);
        if (option == nullptr) continue;
        const uint16_t token = option->getTokenId();
        debugLog(4, "SwCtPrCp::process subtokenid=%d", token);
        show.description.clear();

        if (ctrlprops::CaseFunction special = ctrlprops::findSpecialCase(token)) {
            special(show);
        } else if (const ctrlprops::PropertyCase* c = ctrlprops::findCase(token)) {
            ctrlprops::showGetterCases(show, c);
        } else {
            // A keyword without a case fails in its own row, so later properties still show and
            // the exit status reports it.
            show.failureRow("-", -1, "Un-supported command");
        }
    }

    if (show.driveLegend) driveLegend = true;
    if (!show.failureRows.empty()) *detailedStatusRows = show.failureRows;
    if (!show.propertyRows.empty()) (*responseObject)["Controller Properties"] = show.propertyRows;
    if (driveLegend && show.oemTerms) (*responseObject)["Legacy Message"] = json::String(getDriveLegend());
    handleOuput(show.failed ? 1 : 0, show.description);
    // Any failed property fails the run, not only the last one.
    return show.failed ? show.failedWith : show.status;
}
