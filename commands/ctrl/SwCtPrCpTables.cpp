// The tables of the controller summary: topology, missing drives, VDs, EPDs, JBODs, drives, battery.
#include "commands/common/BbuSummary.h"
#include "commands/common/ReportTables.h"
#include "commands/ctrl/SwCtPrCp.h"
#include "document/OemTerminology.h"
#include "document/SizeFormat.h"
#include "log/DebugLog.h"
#include "mfi/MfiData.h"
#include "model/Adapter.h"
#include "model/RaidManager.h"

int SwCtPrCp::getDGInfo(RaidManager* rm) {
    debugLog(3, "Entering SwCtPrCp::getDGInfo");
    return reporttables::addDgTable(rm, *responseObject);
}

int SwCtPrCp::getMissingDrvTable(RaidManager* rm, Adapter* adapter) {
    debugLog(3, "Entering SwCtPrCp::getMissingDrvTable");
    if (rm == nullptr) return -1;
    void* record = nullptr;
    int32_t status = rm->getVxCfgData(&record);
    if (record == nullptr) return status != 0 ? status : -1;
    if (adapter != nullptr) adapter->isSupportVxArrayExt();
    // The record knows its own array layout and bounds every array and drive entry.
    const CfgRecord* cfg = static_cast<const CfgRecord*>(record);
    json::Array rows;
    for (uint32_t a = 0; a < cfg->arrayCount(); ++a) {
        const ConfigArray array = cfg->array(a);
        for (uint32_t r = 0; r < array.numDrives && r < kMaxArrayDrives; ++r) {
            if (array.pd[r].deviceId != 0xFFFF) continue;
            char size[64] = {0};
            formatSizeKB(array.size / 2, size);
            json::Object row;
            row["Array"] = json::Integer(a & 0xFF);
            row["Row"] = json::Integer(r & 0xFF);
            row["Size"] = json::String(size);
            rows.append(row);
        }
    }
    debugLog(4, "SwCtPrCp::getMissingDrvTable total missing PDs=%d", static_cast<int>(rows.size()));
    if (rows.empty()) return 0;
    (*responseObject)["Missing Drives Count"] = json::Integer(static_cast<long>(rows.size()));
    (*responseObject)["Missing Drives"] = rows;
    return 0;
}

int SwCtPrCp::getVDInfoTable(RaidManager* rm) {
    debugLog(3, "Entering SwCtPrCp::getVDInfoTable");
    return reporttables::addVdTable(rm, 0, *responseObject);
}

int SwCtPrCp::getEPDInfoTable(RaidManager* rm) {
    debugLog(3, "Entering SwCtPrCp::getEPDInfoTable ");
    return reporttables::addExposedDriveTable(rm, false, *responseObject);
}

int SwCtPrCp::getJBODInfoTable(RaidManager* rm) { return reporttables::addJbodTable(rm, *responseObject); }

int SwCtPrCp::getPDInfoTable(RaidManager* rm) {
    debugLog(3, "Entering SwCtPrCp::getPDInfoTable");
    return reporttables::addPdTable(rm, isOemTerminology() ? "Drive LIST" : "PD LIST", *responseObject);
}

int SwCtPrCp::getBBUInfoTable(CpController* controller, Adapter* adapter) {
    debugLog(3, "Entering SwCtPrCp::getBBUInfoTable");
    return bbu::controllerReportRows(controller, adapter, *responseObject);
}
