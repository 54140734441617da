// The controller summary's enclosure table: the enclosure summary rows of the controller's list.
#include "commands/common/ReportTables.h"
#include "commands/ctrl/SwCtPrCp.h"
#include "log/DebugLog.h"

int SwCtPrCp::getEncInfoTable(CpController* controller) {
    debugLog(3, "Entering SwCtPrCp::getEncInfoTable");
    return reporttables::addEnclosureTable(controller, *responseObject);
}
