// The drive-group show processor: the listed drive groups, numbered in model order without
// EPD groups, and the topology, SSD-cache and mirror views over them.
#include "commands/dg/CpShowDgrp.h"

#include <memory>

#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/dg/CpShowFreeSpc.h"
#include "dispatch/CpController.h"
#include "dispatch/RaidCpAccess.h"
#include "document/Resource.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"
#include "model/Array.h"
#include "model/DiskGroup.h"
#include "model/PhysicalDevice.h"
#include "model/RaidElementId.h"
#include "model/RaidManager.h"
#include "model/Spare.h"
#include "model/VirtualDisk.h"
#include "output/OutputSink.h"

using json::Integer;
using json::String;

namespace {

const int kTextOutput = 2;
const uint32_t kMsgDgNotFound = 3, kMsgShowDgSucceeded = 58, kMsgShowDgFailed = 59, kMsgSomeDgMissing = 60;

VirtualDisk* firstVdOf(ArrayList<Array*>* arrays) {
    ArrayList<VirtualDisk*>* vds = nullptr;
    if (arrays == nullptr || arrays->getCount() == 0 || arrays->get(0) == nullptr ||
        arrays->get(0)->getVdList(&vds) != 0 || vds == nullptr || vds->getCount() == 0)
        return nullptr;
    return vds->get(0);
}

uint16_t targetIdOf(VirtualDisk* vd) {
    VdId* id = vd != nullptr ? dynamic_cast<VdId*>(vd->getId()) : nullptr;
    return id != nullptr ? id->getTargetId() : 0xFFFF;
}

bool firstIsAll(KeyValueQuery& options) {
    KeyValue* first = options.get(TOKEN_OBJ_DG, 0);
    return first != nullptr && first->getUIntValue() == TOKEN_OBJ_ALL;
}

// The first failed read of a view.
void keepFirst(int32_t status, int32_t* first) {
    if (status != 0 && *first == 0) *first = status;
}

// The hot-spare row template: every member "-" but "TR".
json::Object spareTemplate() {
    json::Object row;
    for (const char* name : {"DG", "Arr", "Row", "EID:Slot", "DID", "Type", "State", "BT", "Size", "PDC", "PI", "SED",
                             "DS3", "FSpace", "TR"})
        row[name] = String("-");
    row["TR"] = String("N");
    return row;
}

}  // namespace

int CpShowDgrp::setStatus(int status, const std::string& text) {
    // The catalogue's buffer holds one text at a time.
    std::string succeeded = Resource::getInstance()->getMessage(kMsgShowDgSucceeded);
    std::string failed = Resource::getInstance()->getMessage(kMsgShowDgFailed);
    return recordStatus(status, text, succeeded, failed);
}

void CpShowDgrp::storeReport(const json::Object& report, bool always) {
    if (always || !report.empty()) *responseObject = report;
}

bool CpShowDgrp::addNotFoundRows(KeyValueQuery& options, uint16_t listedCount) {
    if (firstIsAll(options)) return false;
    bool any = false;
    for (uint32_t i = 0; i < options.count(TOKEN_OBJ_DG); ++i) {
        int32_t number = options.get(TOKEN_OBJ_DG, i)->getSIntValue();
        if (number >= 0 && number < listedCount) continue;
        json::Object row;
        row["DG"] = Integer(number);
        row["Status"] = String("Not found");
        detailedStatusRows->append(row);
        any = true;
    }
    return any;
}

int CpShowDgrp::process(CpController* cpController, CmdObject* cmd) {
    debugLog(3, "Entering CpShowDgrp::process");
    uint16_t type = cpController != nullptr ? static_cast<uint16_t>(cpController->getType()) : 0;
    RaidManager* model = currentRaidManager != nullptr ? currentRaidManager : raidcp::modelOf(cpController);
    if (cmd == nullptr || model == nullptr) return setStatus(255, "");
    currentRaidManager = model;
    currentCpController = cpController;
    Adapter* adapter = nullptr;
    oem = 0;
    if (model->getAdapter(&adapter) == 0 && adapter != nullptr && adapter->getOem(&oem) != 0) oem = 0;
    KeyValueQuery options(cmd->getKeyValueList());
    bool cache = options.count(TOKEN_TIERVANE) != 0;
    if (cache && (!firstIsAll(options) || options.count(TOKEN_ALL) != 0)) return setStatus(255, "");

    std::unique_ptr<ArrayList<DiskGroup*>> listed(new ArrayList<DiskGroup*>(4));
    ArrayList<DiskGroup*>* groups = nullptr;
    if (model->getDiskGroupList(&groups) == 0 && groups != nullptr)
        for (uint16_t i = 0; i < groups->getCount(); ++i) {
            ArrayList<Array*>* arrays = nullptr;
            if (groups->get(i) == nullptr || groups->get(i)->getArrayList(&arrays) != 0) continue;
            VirtualDisk* first = firstVdOf(arrays);
            if (first != nullptr && first->isVolumeEPD() == 0) listed->add(groups->get(i));
        }
    if (cache) return static_cast<uint8_t>(process_cc(cpController, listed.get()));
    if (options.count(TOKEN_MIRROR) != 0)
        return static_cast<uint8_t>(process_mirror(cpController, options, listed.get()));
    return showTopology(options, listed.get(), type);
}

int CpShowDgrp::failedRead(int32_t status) {
    const std::string failed = Resource::getInstance()->getMessage(kMsgShowDgFailed);
    const std::string firmware = getfwerrordescription(status);
    json::Object row;
    row["Ctrl"] = Integer(raidcp::ctrlIndex(currentCpController));
    row["Status"] = String("Failed");
    row["ErrCd"] = Integer(status);
    row["ErrMsg"] = String(firmware.empty() ? failed : firmware);
    detailedStatusRows->append(row);
    return setStatus(status, failed);
}

int CpShowDgrp::showTopology(KeyValueQuery& options, ArrayList<DiskGroup*>* listed, uint16_t controllerType) {
    json::Object report;
    json::Array topology;
    bool all = firstIsAll(options);
    int32_t unread = 0;
    for (uint16_t n = 0; n < listed->getCount(); ++n)
        if (all || isDgInGivenDgList(n, options))
            keepFirst(listed->get(n)->getTopologyInfo(topology, n, 0, 0, 0), &unread);
    bool notFound = addNotFoundRows(options, listed->getCount());

    ArrayList<Spare*>* spares = nullptr;
    if (currentRaidManager->getSpareList(&spares) == 0 && spares != nullptr) {
        json::Object row = spareTemplate();
        for (uint16_t i = 0; i < spares->getCount(); ++i) {
            Spare* spare = spares->get(i);
            if (spare == nullptr) continue;
            PhysicalDevice* pd = nullptr;
            uint8_t affinity = 0;
            spare->getPd(&pd);
            spare->getEnclAffinity(&affinity);
            if (pd == nullptr) continue;
            uint16_t encl = 0;
            uint8_t slot = 0;
            json::Object info;
            int32_t status = pd->getEnclDeviceId(&encl);
            if (status == 0) status = pd->getSlotNumber(&slot);
            if (status == 0) status = pd->PdInfo(info);
            if (status != 0) {
                keepFirst(status, &unread);
                continue;
            }
            row["EID:Slot"] = info["EID:Slt"];
            row["Type"] = String("DRIVE");
            row["Row"] = String("-");
            row["DID"] = info["DID"];
            row["FSpace"] = String("-");
            row["State"] = info["State"];
            row["Size"] = info["Size"];
            row["TR"] = String(pd->isPDdisabledForRemoval() > 0 ? "Y" : "N");
            topology.append(row);
        }
    }
    if (!topology.empty()) {
        report["TOPOLOGY"] = topology;
        report[json::kLegacyMessage] = String(DiskGroup::getLegend());
    } else if (getGlobalOutputFormat() == kTextOutput) {
        report[json::kLegacyMessage] = String(Resource::getInstance()->getMessage(kMsgDgNotFound));
    }
    if (options.count(TOKEN_ALL) != 0) keepFirst(addAllMembers(options, report, controllerType), &unread);
    storeReport(report, false);
    // Rows left out for a read that failed fail the answer with that read's status.
    if (unread != 0) return failedRead(unread);
    if (notFound) return setStatus(-1, Resource::getInstance()->getMessage(kMsgSomeDgMissing));
    return setStatus(0, "");
}

int32_t CpShowDgrp::addAllMembers(KeyValueQuery& options, json::Object& report, uint16_t controllerType) {
    RaidManager* model = currentRaidManager;
    int32_t unread = 0;
    ArrayList<VirtualDisk*>* vds = nullptr;
    if (model->getVdList(&vds) == 0 && vds != nullptr) {
        json::Array rows;
        uint8_t count = 0;
        for (uint16_t i = 0; i < vds->getCount(); ++i) {
            VirtualDisk* vd = vds->get(i);
            if (vd == nullptr || !isVdInGivenDgList(vd, options) || vd->isVolumeEPD() != 0) continue;
            json::Object row;
            ++count;
            const int32_t status = vd->getVdInfo(row);
            if (status != 0) {
                keepFirst(status, &unread);
                continue;
            }
            rows.append(row);
        }
        if (!rows.empty()) {
            report["VD LIST"] = rows;
            report[json::kLegacyMessage] = String(vds->get(0)->getVdLegend(oem));
            report["Total VD Count"] = Integer(count);
        }
    }

    ArrayList<PhysicalDevice*>* pds = nullptr;
    if (model->getPdList(&pds) == 0 && pds != nullptr) {
        sortDrivesByEnclSlot(pds);
        json::Array inGroups, others;
        for (uint16_t i = 0; i < pds->getCount(); ++i) {
            PhysicalDevice* pd = pds->get(i);
            json::Object row;
            if (pd == nullptr) continue;
            const int32_t status = pd->PdInfo(row);
            if (status != 0) {
                keepFirst(status, &unread);
                continue;
            }
            uint16_t state = 0;
            uint8_t type = 255;
            if (pd->getFwState(&state) != 0) state = 0xFFFF;
            if (pd->getDeviceType(&type) != 0) type = 255;
            uint32_t epd = 0;
            if (pd->isPdEpd(&epd) != 0) epd = 0;
            if (epd != 0 || state == 2 || type != 0) continue;
            if (isPdInGivenDgList(pd, options))
                inGroups.append(row);
            else
                others.append(row);
        }
        std::string legend = pds->getCount() != 0 && pds->get(0) != nullptr ? pds->get(0)->getPdLegend() : "";
        if (!inGroups.empty()) {
            report["DG Drive LIST"] = inGroups;
            report[json::kLegacyMessage] = String(legend);
            report["Total Drive Count"] = Integer(static_cast<long>(inGroups.size()));
        }
        if (!others.empty() && firstIsAll(options)) {
            report["UN-CONFIGURED DRIVE LIST"] = others;
            report[json::kLegacyMessage] = String(legend);
            report["Unconfigured Drive Count"] = Integer(static_cast<long>(others.size()));
        }
    }

    std::unique_ptr<CpShowFreeSpc> freeSpace(CpShowFreeSpc::createCp(controllerType));
    if (freeSpace) {
        json::Array rows;
        int count = freeSpace->getFreeSpaceForDgs(model, rows, options);
        if (!rows.empty()) {
            report["FREE SPACE DETAILS"] = rows;
            report[json::kLegacyMessage] = String(CpShowFreeSpc::getFreeSpaceLegend());
            report["Total Free Slots"] = Integer(count);
        }
    }
    return unread;
}

int CpShowDgrp::process_cc(CpController* cpController, ArrayList<DiskGroup*>* listed) {
    debugLog(3, "Entering CpShowDgrp::process_cc");
    (void)cpController;
    RaidManager* model = currentRaidManager;
    if (model == nullptr) return setStatus(255, "");
    json::Object report;
    json::Array cacheRows, cachedRows;
    int cacheGroups = 0;
    int32_t unread = 0;
    for (uint16_t n = 0; n < listed->getCount(); ++n) {
        ArrayList<Array*>* arrays = nullptr;
        int32_t status = listed->get(n)->getArrayList(&arrays);
        if (status != 0) return static_cast<uint8_t>(status);
        VirtualDisk* first = firstVdOf(arrays);
        if (first != nullptr && first->isVdSSCD() != 0) {
            keepFirst(listed->get(n)->getTopologyInfo(cacheRows, n, 1, 0, 0), &unread);
            ++cacheGroups;
        }
    }
    ArrayList<VirtualDisk*>* vds = nullptr;
    if (model->getVdList(&vds) == 0 && vds != nullptr)
        for (uint16_t i = 0; i < vds->getCount(); ++i) {
            uint8_t cached = 0;
            if (vds->get(i) == nullptr ||
                model->getSSDCachingStatus(static_cast<uint8_t>(targetIdOf(vds->get(i))), &cached) != 0 || !cached)
                continue;
            json::Object row;
            const int32_t status = vds->get(i)->getVdInfo(row);
            if (status != 0) {
                keepFirst(status, &unread);
                continue;
            }
            cachedRows.append(row);
        }
    if (!cacheRows.empty()) {
        report["Tiervane Virtual Drives"] = cacheRows;
        report["Total Tiervane Virtual Drives"] = Integer(cacheGroups);
        if (!cachedRows.empty()) report["Cached Virtual Drives"] = cachedRows;
        report["Total Cached Drives"] = Integer(static_cast<long>(cachedRows.size()));
    } else if (getGlobalOutputFormat() == kTextOutput) {
        report[json::kLegacyMessage] = String("Couldn't find any tiervane configuration");
    }
    storeReport(report, false);
    if (unread != 0) return failedRead(unread);
    return setStatus(0, "");
}

int CpShowDgrp::process_mirror(CpController* cpController, KeyValueQuery& options, ArrayList<DiskGroup*>* listed) {
    debugLog(3, "Entering CpShowDgrp::process_mirror");
    (void)cpController;
    RaidManager* model = currentRaidManager;
    if (model == nullptr) return setStatus(255, "");
    Adapter* adapter = nullptr;
    uint8_t supported = 0;
    if (model->getAdapter(&adapter) != 0 || adapter == nullptr || adapter->isBreakMirrorSupported(&supported) != 0 ||
        supported != 1)
        return setStatus(-1, "Mirroring feature is not supported");
    bool failed = addNotFoundRows(options, listed->getCount());
    bool all = firstIsAll(options);
    json::Object report;
    json::Array rows;
    for (uint16_t n = 0; n < listed->getCount(); ++n) {
        if (!all && !isDgInGivenDgList(n, options)) continue;
        DiskGroup* group = listed->get(n);
        uint8_t foreign = 0;
        group->hasDriveWithFrnCfg(&foreign);
        ArrayList<Array*>* arrays = nullptr;
        if (group->getArrayList(&arrays) != 0 || arrays == nullptr) return -1;
        VirtualDisk* first = firstVdOf(arrays);
        if (first == nullptr || first->isJoinMirrorSet() == 0) {
            failed = true;
            continue;
        }
        json::Object info;
        first->getVdInfo(info);
        json::Object row;
        row["DG"] = Integer(n);
        row["EID:Slot"] = String("-");
        row["DID"] = String("-");
        row["Type"] = info["TYPE"];
        row["State"] = String(foreign ? "Frgn" : "-");
        row["Size"] = String("-");
        for (uint16_t a = 0; a < arrays->getCount(); ++a) {
            if (arrays->get(a) == nullptr) return -1;
            ArrayList<PhysicalDevice*>* pds = nullptr;
            if (arrays->get(a)->getPdList(&pds) != 0 || pds == nullptr) continue;
            for (uint16_t k = 0; k < pds->getCount(); ++k) {
                PhysicalDevice* pd = pds->get(k);
                uint8_t missing = 1;
                json::Object drive;
                if (pd == nullptr || pd->isPdMissing(&missing) != 0 || missing || pd->PdInfo(drive) != 0) continue;
                row["EID:Slot"] = drive["EID:Slt"];
                row["DID"] = drive["DID"];
                row["Size"] = drive["Size"];
            }
        }
        rows.append(row);
    }
    if (!rows.empty()) {
        report["TOPOLOGY"] = rows;
        report[json::kLegacyMessage] = String(DiskGroup::getLegend());
    } else if (getGlobalOutputFormat() == kTextOutput) {
        report[json::kLegacyMessage] = String(oem == 3 ? "No mirrored Arrays found" : "No mirrored diskgroups found");
    }
    storeReport(report, true);
    if (failed) return setStatus(-1, "Some of the mentioned drive groups doesn't have mirror");
    return setStatus(0, "");
}
