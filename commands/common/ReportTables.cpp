// The drive-group, VD, exposed-drive, JBOD and drive tables of the controller reports.
#include "commands/common/ReportTables.h"

#include <utility>

#include "commands/common/EnclTable.h"
#include "dispatch/CpController.h"
#include "dispatch/DriveListCp.h"
#include "document/OemTerminology.h"
#include "document/json/Json.h"
#include "log/DebugLog.h"
#include "mfi/ExtEnclList.h"
#include "model/Array.h"
#include "model/DiskGroup.h"
#include "model/PhysicalDevice.h"
#include "model/RaidManager.h"
#include "model/VirtualDisk.h"

namespace {

const uint16_t kFwStateJbod = 0x40;

// The model's drive list sorted by enclosure and slot, or null with the list's status.
int32_t sortedDrives(RaidManager* rm, ArrayList<PhysicalDevice*>** out) {
    *out = nullptr;
    if (rm == nullptr) return -1;
    int32_t status = rm->getPdList(out);
    if (status != 0) return status;
    if (*out == nullptr) return -1;
    sortDrivesByEnclSlot(*out);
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
void addDriveTable(json::Object& out, const char* countName, long count, const char* listName, json::Array&& rows,
                   const std::string& legend) {
    if (rows.empty()) return;
    out[countName] = json::Integer(count);
    out[listName] = std::move(rows);
    out[json::kLegacyMessage] = json::String(legend);
}

// The drives that rowOf takes, in enclosure and slot order, counted also when their row comes back
// empty; the table carries the JBOD legend of the first drive. The status of the drive list.
template <typename RowOf>
int32_t addJbodLegendTable(RaidManager* rm, const char* countName, const char* listName, json::Object& out, RowOf rowOf,
                           long* count) {
    ArrayList<PhysicalDevice*>* pds = nullptr;
    int32_t status = sortedDrives(rm, &pds);
    if (status != 0) return status;
    json::Array rows;
    for (uint16_t i = 0; i < pds->getCount(); ++i) {
        PhysicalDevice* pd = pds->get(i);
        json::Object row;
        if (pd == nullptr || !rowOf(pd, row)) continue;
        if (!row.empty()) rows.append(std::move(row));
        ++*count;
    }
    if (!rows.empty()) addDriveTable(out, countName, *count, listName, std::move(rows), pds->get(0)->getJbodLegend());
    return 0;
}

}  // namespace

namespace reporttables {

int32_t addDgTable(RaidManager* rm, json::Object& out) {
    if (rm == nullptr) return -1;
    ArrayList<DiskGroup*>* groups = nullptr;
    int32_t status = rm->getDiskGroupList(&groups);
    if (status != 0 || groups == nullptr || groups->getCount() == 0) return status;
    json::Array topology;
    int number = 0;
    int32_t unread = 0;
    for (uint16_t i = 0; i < groups->getCount(); ++i) {
        DiskGroup* group = groups->get(i);
        if (group == nullptr) continue;
        const int32_t rowsStatus = group->getTopologyInfo(topology, number, 0, 0, 0);
        if (unread == 0) unread = rowsStatus;
        VirtualDisk* first = firstVd(group, &status);
        // An EPD group does not take a number of its own.
        if (status == 0 && !(first != nullptr && first->isVolumeEPD())) ++number;
    }
    // Rows left out for a read that failed fail the table with that read's status.
    if (status == 0) status = unread;
    if (topology.empty()) return status;
    const bool oemTerms = isOemTerminology();
    out[oemTerms ? "Arrays" : "Drive Groups"] = json::Integer(number);
    out["TOPOLOGY"] = std::move(topology);
    out[json::kLegacyMessage] = json::String(DiskGroup::getLegend());
    return status;
}

int32_t addVdTable(RaidManager* rm, uint32_t oemId, json::Object& out) {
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
        if (!row.empty()) rows.append(std::move(row));
        ++count;
    }
    debugLog(4, "getVDInfoTable processed total VDs=%d", count);
    if (rows.empty()) return status;
    out["Virtual Drives"] = json::Integer(count);
    out["VD LIST"] = std::move(rows);
    out[json::kLegacyMessage] = json::String(vds->get(0)->getVdLegend(oemId));
    return status;
}

int32_t addExposedDriveTable(RaidManager* rm, bool epdMode, json::Object& out) {
    // Lists built without the JBOD list list no JBOD.
    if (!epdMode && rm != nullptr && !rm->listsJbods()) return 0;
    long count = 0;
    const int32_t status = addJbodLegendTable(
        rm, epdMode ? "Emulated Physical Drives" : "JBOD Drives", epdMode ? "EPD LIST" : "JBOD LIST", out,
        [](PhysicalDevice* pd, json::Object& row) {
            uint32_t epd = 0;
            VirtualDisk* vd = nullptr;
            if (pd->isPdEpd(&epd) != 0 || epd == 0 || pd->getPdVdConfig(&vd) != 0 || vd == nullptr) return false;
            vd->JbodInfoRow(row);
            return true;
        },
        &count);
    debugLog(4, "getEPDInfoTable processed total EPDs=%ld", count);
    return status;
}

int32_t addJbodTable(RaidManager* rm, json::Object& out) {
    if (rm != nullptr && !rm->listsJbods()) return 0;
    long count = 0;
    return addJbodLegendTable(
        rm, "JBOD Drives", "JBOD LIST", out,
        [](PhysicalDevice* pd, json::Object& row) {
            uint16_t state = 0;
            if (pd->getFwState(&state) != 0 || state != kFwStateJbod) return false;
            pd->PdInfo(row);
            return true;
        },
        &count);
}

int32_t addPdTable(RaidManager* rm, const char* listKey, json::Object& out) {
    ArrayList<PhysicalDevice*>* pds = nullptr;
    int32_t status = sortedDrives(rm, &pds);
    if (status != 0) return status;
    debugLog(4, "getPDInfoTable procesing total PDs=%d", pds->getCount());
    json::Array rows;
    for (uint16_t i = 0; i < pds->getCount(); ++i) {
        PhysicalDevice* pd = pds->get(i);
        if (pd == nullptr) continue;
        json::Object row;
        pd->PdInfo(row);
        if (!row.empty()) rows.append(std::move(row));
    }
    uint16_t count = 0;
    if (rm->getPdCount(&count) != 0) count = 0;
    if (!rows.empty())
        addDriveTable(out, "Physical Drives", count, listKey, std::move(rows), pds->get(0)->getPdLegend());
    return 0;
}

int32_t addEnclosureTable(CpController* controller, json::Object& out) {
    if (controller == nullptr || controller->getController() == nullptr) return 0;
    ExtEnclList* list = ExtEnclList::getInstance(controller->getController());
    const int32_t status = list->extractEnclosureList(controller->getController(), 0);
    const uint8_t count = list->getCount();
    EnclTable table;
    json::Array rows;
    table.getListOfEncls(controller, rows);
    if (!rows.empty()) {
        out["Enclosures"] = json::Integer(count);
        out["Enclosure LIST"] = std::move(rows);
        out[json::kLegacyMessage] = json::String(EnclTable::getEnclLegend());
    }
    // An enclosure list or record that could not be read fails the report: the enclosures are not
    // absent.
    return status != 0 ? status : table.recordFailure();
}

}  // namespace reporttables
