// The tables of the controller summary: topology, missing drives, VDs, EPDs, JBODs, drives, battery.
#include <memory>

#include "commands/common/BbuSummary.h"
#include "commands/ctrl/SwCtPrCp.h"
#include "dispatch/DriveListCp.h"
#include "dispatch/OemTerminology.h"
#include "dispatch/TopologyTable.h"
#include "log/DebugLog.h"
#include "mfi/MfiData.h"
#include "model/Adapter.h"
#include "model/Array.h"
#include "model/DiskGroup.h"
#include "model/PhysicalDevice.h"
#include "model/RaidManager.h"
#include "model/VirtualDisk.h"
#include "output/SizeFormat.h"

namespace {

const uint16_t kFwStateJbod = 0x40;

// The model's drive list sorted by enclosure and slot, or null with the list's status.
int32_t sortedDrives(RaidManager* rm, ArrayList<PhysicalDevice*>** out) {
    *out = nullptr;
    if (rm == nullptr) return -1;
    int32_t status = rm->getPdList(out);
    if (status != 0) return status;
    if (*out == nullptr) return -1;
    (*out)->sort(compareDrivesByEnclSlot);
    return 0;
}

// The first VD of the group's first array, or null.
VirtualDisk* firstVd(DiskGroup* group, int32_t* status) {
    ArrayList<Array*>* arrays = nullptr;
    *status = group->getArrayList(&arrays);
    if (*status != 0 || arrays == nullptr || arrays->getCount() == 0 || arrays->get(0) == nullptr) return nullptr;
    ArrayList<VirtualDisk*>* vds = nullptr;
    if (arrays->get(0)->getVdList(&vds) != 0 || vds == nullptr || vds->getCount() == 0) return nullptr;
    return vds->get(0);
}

// A drive table: its count, its rows and its legend, added only when it has rows.
void addDriveTable(json::Object& out, const char* countName, long count, const char* listName, const json::Array& rows,
                   const std::string& legend) {
    if (rows.empty()) return;
    out[countName] = json::Integer(count);
    out[listName] = rows;
    out[json::kLegacyMessage] = json::String(legend);
}

}  // namespace

int SwCtPrCp::getDGInfo(RaidManager* rm) {
    debugLog(3, "Entering SwCtPrCp::getDGInfo");
    if (rm == nullptr) return -1;
    ArrayList<DiskGroup*>* groups = nullptr;
    int32_t status = rm->getDiskGroupList(&groups);
    if (status != 0 || groups == nullptr || groups->getCount() == 0) return status;
    json::Array topology;
    int number = 0;
    for (uint16_t i = 0; i < groups->getCount(); ++i) {
        DiskGroup* group = groups->get(i);
        if (group == nullptr) continue;
        getTopologyInfo(group, topology, number, false, 0, false);
        VirtualDisk* first = firstVd(group, &status);
        // An EPD group does not take a number of its own.
        if (status == 0 && !(first != nullptr && first->isVolumeEPD())) ++number;
    }
    if (topology.empty()) return status;
    const bool oemTerms = isOemTerminology();
    (*responseObject)[oemTerms ? "Arrays" : "Drive Groups"] = json::Integer(number);
    (*responseObject)["TOPOLOGY"] = topology;
    (*responseObject)[json::kLegacyMessage] = json::String(DiskGroup::getLegend(oemTerms));
    return status;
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
    if (rm == nullptr) return -1;
    ArrayList<VirtualDisk*>* vds = nullptr;
    int32_t status = rm->getVdList(&vds);
    if (status != 0) return status;
    if (vds == nullptr || vds->getCount() == 0) return 0;
    rm->sortVdList(vds);
    json::Array rows;
    int count = 0;
    for (uint16_t i = 0; i < vds->getCount(); ++i) {
        VirtualDisk* vd = vds->get(i);
        if (vd == nullptr || vd->isVolumeEPD()) continue;
        json::Object row;
        status = vd->getVdInfo(row);
        if (!row.empty()) rows.append(row);
        ++count;
    }
    debugLog(4, "SwCtPrCp::getVDInfoTable processed total VDs=%d", count);
    if (rows.empty()) return status;
    (*responseObject)["Virtual Drives"] = json::Integer(count);
    (*responseObject)["VD LIST"] = rows;
    (*responseObject)[json::kLegacyMessage] = json::String(vds->get(0)->getVdLegend(0));
    return status;
}

int SwCtPrCp::getEPDInfoTable(RaidManager* rm) {
    debugLog(3, "Entering SwCtPrCp::getEPDInfoTable ");
    ArrayList<PhysicalDevice*>* pds = nullptr;
    int32_t status = sortedDrives(rm, &pds);
    if (status != 0) return status;
    json::Array rows;
    long count = 0;
    for (uint16_t i = 0; i < pds->getCount(); ++i) {
        PhysicalDevice* pd = pds->get(i);
        uint32_t epd = 0;
        if (pd == nullptr || pd->isPdEpd(&epd) != 0 || epd == 0) continue;
        VirtualDisk* vd = nullptr;
        if (pd->getPdVdConfig(&vd) != 0 || vd == nullptr) continue;
        json::Object row;
        vd->JbodInfoRow(row);
        if (!row.empty()) rows.append(row);
        ++count;
    }
    debugLog(4, "SwCtPrCp::getEPDInfoTable processed total EPDs=%ld", count);
    if (!rows.empty())
        addDriveTable(*responseObject, "JBOD Drives", count, "JBOD LIST", rows, pds->get(0)->getJbodLegend());
    return 0;
}

int SwCtPrCp::getJBODInfoTable(RaidManager* rm) {
    ArrayList<PhysicalDevice*>* pds = nullptr;
    int32_t status = sortedDrives(rm, &pds);
    if (status != 0) return status;
    json::Array rows;
    long count = 0;
    for (uint16_t i = 0; i < pds->getCount(); ++i) {
        PhysicalDevice* pd = pds->get(i);
        uint16_t state = 0;
        if (pd == nullptr || pd->getFwState(&state) != 0 || state != kFwStateJbod) continue;
        json::Object row;
        pd->PdInfo(row);
        if (!row.empty()) rows.append(row);
        ++count;
    }
    if (!rows.empty())
        addDriveTable(*responseObject, "JBOD Drives", count, "JBOD LIST", rows, pds->get(0)->getJbodLegend());
    return 0;
}

int SwCtPrCp::getPDInfoTable(RaidManager* rm) {
    debugLog(3, "Entering SwCtPrCp::getPDInfoTable");
    ArrayList<PhysicalDevice*>* pds = nullptr;
    int32_t status = sortedDrives(rm, &pds);
    if (status != 0) return status;
    debugLog(4, "SwCtPrCp::getPDInfoTable procesing total PDs=%d", pds->getCount());
    json::Array rows;
    for (uint16_t i = 0; i < pds->getCount(); ++i) {
        PhysicalDevice* pd = pds->get(i);
        if (pd == nullptr) continue;
        json::Object row;
        pd->PdInfo(row);
        if (!row.empty()) rows.append(row);
    }
    uint16_t count = 0;
    if (rm->getPdCount(&count) != 0) count = 0;
    if (!rows.empty())
        addDriveTable(*responseObject, "Physical Drives", count, isOemTerminology() ? "Drive LIST" : "PD LIST", rows,
                      pds->get(0)->getPdLegend());
    return 0;
}

int SwCtPrCp::getBBUInfoTable(CpController* controller, Adapter* adapter) {
    debugLog(3, "Entering SwCtPrCp::getBBUInfoTable");
    return bbu::controllerReportRows(controller, adapter, *responseObject);
}
