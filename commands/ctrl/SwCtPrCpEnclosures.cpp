// The controller summary's enclosure table: the enclosure summary rows of the controller's list.
#include "commands/common/EnclTable.h"
#include "commands/ctrl/SwCtPrCp.h"
#include "dispatch/CpController.h"
#include "log/DebugLog.h"
#include "mfi/ExtEnclList.h"

int SwCtPrCp::getEncInfoTable(CpController* controller) {
    debugLog(3, "Entering SwCtPrCp::getEncInfoTable");
    if (controller == nullptr || controller->getController() == nullptr) return 0;
    ExtEnclList* list = ExtEnclList::getInstance(controller->getController());
    list->extractEnclosureList(controller->getController(), 0);
    const uint8_t count = list->getCount();
    EnclTable table;
    json::Array rows;
    table.getListOfEncls(controller, rows);
    if (!rows.empty()) {
        (*responseObject)["Enclosures"] = json::Integer(count);
        (*responseObject)["Enclosure LIST"] = rows;
        (*responseObject)["Legacy Message"] = json::String(EnclTable::getEnclLegend());
    }
    return 0;
}
