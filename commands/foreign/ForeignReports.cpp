// The foreign configurations drive by drive: the detailed show (/cx/fall show all) and the
// preview of an import (/cx/fall import preview).
#include <memory>

#include "command/KeyValueQuery.h"
#include "commands/foreign/ForeignCp.h"
#include "log/DebugLog.h"
#include "model/Array.h"
#include "model/DiskGroup.h"
#include "model/PhysicalDevice.h"
#include "model/RaidElementId.h"
#include "model/RmCfg.h"
#include "model/Spare.h"
#include "model/VirtualDisk.h"

using json::Integer;
using json::String;

namespace {

const char* const kTopologyMembers[] = {"DG",   "Arr", "Row", "EID:Slot", "DID", "Type",   "State", "BT",
                                        "Size", "PDC", "PI",  "SED",      "DS3", "FSpace", "TR"};

// Every member "-" but "TR", which starts at "N".
json::Object topologyTemplate() {
    json::Object row;
    for (const char* name : kTopologyMembers) row[name] = String("-");
    row["TR"] = String("N");
    return row;
}

uint16_t targetIdOf(VirtualDisk* vd) {
    VdId* id = vd != nullptr ? dynamic_cast<VdId*>(vd->getId()) : nullptr;
    return id != nullptr ? id->getTargetId() : 0xFFFF;
}

// The block size of the first present drive of the list (0 when every drive is missing).
uint16_t firstPresentBlockSize(ArrayList<PhysicalDevice*>* pds) {
    for (uint16_t k = 0; pds != nullptr && k < pds->getCount(); ++k) {
        PhysicalDevice* pd = pds->get(k);
        uint8_t missing = 1;
        if (pd == nullptr || pd->isPdMissing(&missing) != 0 || missing) continue;
        uint16_t blockSize = 0;
        pd->getBlockSize(&blockSize);
        return blockSize;
    }
    return 0;
}

}  // namespace

void ForeignCp::appendSpareRows(RmCfg* cfg, json::Object& row, json::Array& rows, int32_t* unread) {
    ArrayList<Spare*>* spares = cfg != nullptr ? cfg->getSpareList() : nullptr;
    for (uint16_t i = 0; spares != nullptr && i < spares->getCount(); ++i) {
        Spare* spare = spares->get(i);
        PhysicalDevice* pd = nullptr;
        if (spare == nullptr || spare->getPd(&pd) != 0 || pd == nullptr) continue;
        if (unreadRecord(pd, unread) || !pd->isForeign()) continue;
        uint16_t encl = 0;
        uint8_t slot = 0;
        if (pd->getEnclDeviceId(&encl) != 0 || pd->getSlotNumber(&slot) != 0) continue;
        json::Object info;
        if (pd->PdInfo(info) != 0) continue;
        row["EID:Slot"] = info["EID:Slt"];
        row["DID"] = info["DID"];
        row["Type"] = String("DRIVE");
        row["State"] = String("GHS");
        row["Size"] = info["Size"];
        row["TR"] = String(pd->isPDdisabledForRemoval() != 0 ? "Y" : "N");
        rows.append(row);
    }
}

int ForeignCp::readForeignGroups(std::unique_ptr<RmCfg>* cfg, ArrayList<DiskGroup*>** groups) {
    RmCfg* read = nullptr;
    int32_t status = readForeign(&read);
    if (status != 0) return setStatus(status, "Failed to read foreign configuration");
    cfg->reset(read);
    *groups = read->getDiskGroupList();
    return *groups == nullptr ? setStatus(-1, "Failed to read foreign configuration") : 0;
}

int ForeignCp::process_show_all(KeyValueQuery& options) {
    debugLog(3, "Entering ForeignCp::process_show_all");
    (void)options;
    json::Array topology, vdRows;
    json::Object vdRow;
    int groupNumber = 0;
    int32_t unread = 0;
    std::unique_ptr<RmCfg> cfg;
    ArrayList<DiskGroup*>* groups = nullptr;
    int32_t status = readForeignGroups(&cfg, &groups);
    if (status != 0) return status;
    for (uint16_t g = 0; g < groups->getCount(); ++g) {
        DiskGroup* group = groups->get(g);
        if (!isForeignGroup(group, &groupNumber, &unread)) continue;
        ArrayList<Array*>* arrays = nullptr;
        status = group->getArrayList(&arrays);
        if (status != 0 || arrays == nullptr) return status != 0 ? status : -1;
        Array* chosen = nullptr;
        for (uint16_t a = 0; a < arrays->getCount() && chosen == nullptr; ++a) {
            uint8_t missing = 1;
            if (arrays->get(a) != nullptr && arrays->get(a)->isMissing(&missing) == 0 && !missing)
                chosen = arrays->get(a);
        }
        if (chosen == nullptr) continue;
        ArrayList<VirtualDisk*>* vds = nullptr;
        status = chosen->getVdList(&vds);
        if (status != 0 || vds == nullptr) return setStatus(status != 0 ? status : -1, "Failed to get VdList");
        ArrayList<PhysicalDevice*>* pds = nullptr;
        status = chosen->getPdList(&pds);
        if (status != 0 || pds == nullptr) return setStatus(status != 0 ? status : -1, "Failed to get PdList");
        uint16_t blockSize = firstPresentBlockSize(pds);
        for (uint16_t v = 0; v < vds->getCount(); ++v) {
            VirtualDisk* vd = vds->get(v);
            if (vd == nullptr) continue;
            // A VD whose row could not be read shows no row, nor another VD's type and name.
            json::Object vdInfo;
            status = vd->getForeignVdInfo(vdInfo);
            if (status != 0) {
                if (unread == 0) unread = status;
                continue;
            }
            uint64_t blocks = 0;
            vd->getDataSizeInBlocks(&blocks);
            vdRow["DG"] = Integer(groupNumber);
            vdRow["VD"] = Integer(targetIdOf(vd));
            vdRow["Size"] = String(sizeText(blocks, blockSize));
            vdRow["Type"] = vdInfo["TYPE"];
            vdRow["Name"] = vdInfo["Name"];
            vdRows.append(vdRow);
        }
        status = group->getTopologyInfo(topology, groupNumber, 0, groupNumber, 1);
        if (unread == 0) unread = status;
        ++groupNumber;
    }
    json::Object row = topologyTemplate();
    appendSpareRows(cfg.get(), row, topology, &unread);
    std::string legend = DiskGroup::getLegend();
    cfg.reset();

    for (const char* name : {"DG", "Arr", "Row", "EID:Slot", "DID", "Type", "State", "BT", "Size", "PDC", "PI", "SED"})
        row[name] = String("-");
    int locked = appendLockedRows(row, topology, true, &unread);
    storeForeignTable("Foreign Topology", topology, &vdRows, legend, groupNumber, locked);
    debugLog(3, "Exiting ForeignCp::process_show_all");
    return setStatus(unread, "");
}

int ForeignCp::process_preview(KeyValueQuery& options) {
    debugLog(3, "Entering ForeignCp::process_preview");
    (void)options;
    json::Array topology;
    int groupNumber = 0;
    int32_t unread = 0;
    std::unique_ptr<RmCfg> cfg;
    ArrayList<DiskGroup*>* groups = nullptr;
    int32_t status = readForeignGroups(&cfg, &groups);
    if (status != 0) return status;
    for (uint16_t g = 0; g < groups->getCount(); ++g) {
        DiskGroup* group = groups->get(g);
        if (!isForeignGroup(group, &groupNumber, &unread)) continue;
        status = group->getTopologyInfo(topology, groupNumber, 0, 0, 0);
        if (unread == 0) unread = status;
        ++groupNumber;
    }
    json::Object row = topologyTemplate();
    appendSpareRows(cfg.get(), row, topology, &unread);
    std::string legend = DiskGroup::getLegend();
    cfg.reset();
    if (!topology.empty()) {
        (*responseObject)["FOREIGN PREVIEW"] = topology;
        (*responseObject)[json::kLegacyMessage] = String(legend);
    }
    (*responseObject)[totalLabel()] = Integer(groupNumber);
    debugLog(3, "Exiting ForeignCp::process_preview");
    return setStatus(unread, "");
}
