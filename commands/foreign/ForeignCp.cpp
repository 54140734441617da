// The foreign-configuration processor: registration, the option check, the dispatch to the
// handlers, the status routine, the summary, import and delete.
#include "commands/foreign/ForeignCp.h"

#include <cstring>
#include <memory>

#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "dispatch/RaidCpAccess.h"
#include "document/OemTerminology.h"
#include "document/SizeText.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"
#include "model/Array.h"
#include "model/DiskGroup.h"
#include "model/PhysicalDevice.h"
#include "model/RaidManager.h"
#include "model/RmCfg.h"
#include "model/VirtualDisk.h"

using json::Integer;
using json::String;

namespace {

const uint8_t kAllForeign = 255;

// A yes/no query that answers yes; a failed query answers no.
template <class Element>
bool affirms(Element* element, int32_t (Element::*query)(uint8_t*)) {
    uint8_t value = 0;
    return element != nullptr && (element->*query)(&value) == 0 && value != 0;
}

// Whether the drive is locked by a foreign key, as both queries must affirm.
bool lockedByForeignKey(PhysicalDevice* pd) {
    return affirms(pd, &PhysicalDevice::isLockedByForeignKey) && affirms(pd, &PhysicalDevice::isLocked);
}

}  // namespace

ForeignCp::ForeignCp()
    : securityEnabled(false),
      lockKeyFailed(false),
      lockKeyAssigned(false),
      frnCfgCount(0),
      lockPDCnt(0),
      unreadLock(0),
      allForeign(false),
      piSupported(false),
      adapter(nullptr) {}

RaidManager* ForeignCp::model() {
    return currentRaidManager != nullptr ? currentRaidManager : raidcp::modelOf(currentCpController);
}

int ForeignCp::setStatus(int code, const std::string& text) {
    return recordStatus(code, text, "Operation on foreign configuration Succeeded",
                        "Operation on foreign configuration failed");
}

int ForeignCp::process(CpController* cpController, CmdObject* cmd) {
    debugLog(3, "Entering ForeignCp::process");
    (void)cpController;
    lockPDCnt = 0;
    KeyValueQuery options(cmd != nullptr ? cmd->getKeyValueList() : nullptr);
    int v = verifySettings(options);
    if (v != 0) return setStatus(v, "");
    if (frnCfgCount == 0 && lockPDCnt == 0) return setStatus(0, "Couldn't find any foreign Configuration");
    if (options.count(TOKEN_SHOW) != 0) return process_show(options, true);
    if (options.count(TOKEN_DEL) != 0) return process_del(options);
    if (options.count(TOKEN_PREVIEW) != 0) return process_preview(options);
    if (options.count(TOKEN_IMPORT) != 0) return process_import(options);
    debugLog(3, "Exiting ForeignCp::process");
    return setStatus(0, "");
}

// The object form and the presence of something foreign are settled before the security key
// reaches the controller: a refused command never changes the controller's key state.
int ForeignCp::verifySettings(KeyValueQuery& options) {
    debugLog(3, "Entering ForeignCp::verifySettings");
    securityEnabled = lockKeyFailed = lockKeyAssigned = allForeign = piSupported = false;
    frnCfgCount = 0;
    adapter = nullptr;
    RaidManager* m = model();
    if (m == nullptr) return -1;
    m->refresh();
    if (m->getAdapter(&adapter) != 0 || adapter == nullptr) return -1;
    securityEnabled = affirms(adapter, &Adapter::isSecurityEnabled);
    if (securityEnabled) {
        lockKeyAssigned = affirms(adapter, &Adapter::isLockKeyAssigned);
        lockKeyFailed = affirms(adapter, &Adapter::isLockKeyFailed);
    }
    uint8_t queryStatus = 0;
    int32_t count = m->getFrnCfgCount(&queryStatus);
    if (count < 0) return queryStatus != 0 ? queryStatus : -1;
    frnCfgCount = static_cast<uint8_t>(count);
    debugLog(4, "ForeignCp::verifySettings - Foreign count:%d", frnCfgCount);
    KeyValue* object = options.get(TOKEN_OBJ_FOREIGN, 0);
    allForeign = object != nullptr && object->getUIntValue() == TOKEN_OBJ_ALL;
    if (!allForeign) return setStatus(-1, "Individual foreign configuration display not supported. Use /fall");
    piSupported = affirms(adapter, &Adapter::isPISupported);
    countLockedDrives(m);
    // Nothing is told foreign while a drive's lock state is unknown, and no change is sent on it.
    const bool change =
        options.count(TOKEN_DEL) != 0 || (options.count(TOKEN_IMPORT) != 0 && options.count(TOKEN_PREVIEW) == 0);
    if (unreadLock != 0 && (change || (frnCfgCount == 0 && lockPDCnt == 0))) return unreadLock;
    KeyValue* key = options.get(TOKEN_KEY, 0);
    if (key != nullptr && !key->getValue().empty() && (frnCfgCount != 0 || lockPDCnt != 0)) {
        if (!securityEnabled) return setStatus(-1, "Security is not enabled on Controller");
        // The escrow record holds the key and its terminating zero.
        int32_t r = key->getValue().size() <= kMaxKeyLength ? adapter->lockKeyFromEscrow(key->getValue()) : -1;
        if (r != 0) return setStatus(r, "Could not set escrow key");
        // Drives the key unlocked read afresh.
        m->refresh();
        adapter = nullptr;
        if (m->getAdapter(&adapter) != 0 || adapter == nullptr) return -1;
        countLockedDrives(m);
        if (unreadLock != 0 && change) return unreadLock;
    }
    debugLog(3, "Exiting ForeignCp::verifySettings lockPDCnt=%d", lockPDCnt);
    return 0;
}

std::string ForeignCp::sizeText(uint64_t blocks, uint16_t blockSize) {
    return sizeTextKb(blockSize == 0 || blockSize == 512 ? blocks >> 1 : blocks * (blockSize / 1024));
}

std::string ForeignCp::legacyLine(const std::string& legend) {
    bool oem = isOemTerminology();
    std::string line = "NoVDs - Number of ";
    line += oem ? "LD" : "VD";
    line += " in ";
    line += oem ? "Array" : "Drive Group";
    return line + "\n" + legend;
}

std::string ForeignCp::totalLabel() {
    return std::string("Total foreign ") + (isOemTerminology() ? "Arrays" : "Drive Groups");
}

int ForeignCp::readForeign(RmCfg** out) {
    RaidManager* m = model();
    if (m == nullptr) return -1;
    return m->getFrnRmCfg(out, kAllForeign, 1);
}

void ForeignCp::countLockedDrives(RaidManager* m) {
    lockPDCnt = 0;
    unreadLock = 0;
    ArrayList<PhysicalDevice*>* pds = nullptr;
    if (m->getPdList(&pds) != 0 || pds == nullptr) return;
    for (uint16_t i = 0; i < pds->getCount(); ++i)
        if (!unreadRecord(pds->get(i), &unreadLock) && lockedByForeignKey(pds->get(i))) ++lockPDCnt;
}

bool ForeignCp::unreadRecord(PhysicalDevice* pd, int32_t* unread) {
    uint8_t missing = 0;
    if (pd == nullptr || pd->isPdMissing(&missing) != 0 || !missing || pd->unreadStatus() == 0) return false;
    if (*unread == 0) *unread = pd->unreadStatus();
    return true;
}

int ForeignCp::appendLockedRows(json::Object& row, json::Array& rows, bool withDid, int32_t* unread) {
    RaidManager* m = model();
    int locked = 0;
    if (m == nullptr) return 0;
    m->refresh();
    ArrayList<PhysicalDevice*>* pds = nullptr;
    if (m->getPdList(&pds) != 0 || pds == nullptr) return 0;
    for (uint16_t i = 0; i < pds->getCount(); ++i) {
        PhysicalDevice* pd = pds->get(i);
        if (unreadRecord(pd, unread) || !lockedByForeignKey(pd)) continue;
        json::Object info;
        if (pd->PdInfo(info) != 0) continue;
        row["EID:Slot"] = info["EID:Slt"];
        row["Type"] = String("DRIVE");
        if (withDid) {
            row["Row"] = String("-");
            row["DID"] = info["DID"];
            row["FSpace"] = String("-");
        }
        row["State"] = String("Locked");
        row["Size"] = info["Size"];
        rows.append(row);
        ++locked;
    }
    return locked;
}

int ForeignCp::process_show(KeyValueQuery& options, bool recount) {
    debugLog(3, "Entering ForeignCp::process_show");
    (void)recount;
    // The detailed show belongs to /cx/fall show all; a controller report's own "all" keeps the summary.
    if (options.count(TOKEN_ALL) != 0 && options.count(TOKEN_OBJ_FOREIGN) != 0) return process_show_all(options);
    RaidManager* m = model();
    if (m == nullptr) return -1;
    json::Object row;
    for (const char* name : {"DG", "EID:Slot", "Type", "State", "Size", "NoVDs"}) row[name] = String("-");
    json::Array rows;
    int dgRows = 0;
    uint8_t queryStatus = 0;
    int32_t count = m->getFrnCfgCount(&queryStatus);
    if (count < 0 && lockPDCnt == 0) return queryStatus != 0 ? queryStatus : -1;
    frnCfgCount = static_cast<uint8_t>(count < 0 ? 0 : count);
    if (frnCfgCount == 0 && lockPDCnt == 0) return 0;

    RmCfg* read = nullptr;
    int32_t status = readForeign(&read);
    if (status != 0) return setStatus(static_cast<uint8_t>(status), "");
    std::unique_ptr<RmCfg> cfg(read);
    ArrayList<DiskGroup*>* groups = cfg->getDiskGroupList();
    if (groups == nullptr) return -1;
    int32_t unread = 0;
    for (uint16_t g = 0; g < groups->getCount(); ++g) {
        DiskGroup* group = groups->get(g);
        if (!isForeignGroup(group, &dgRows, &unread)) continue;
        ArrayList<Array*>* arrays = nullptr;
        status = group->getArrayList(&arrays);
        if (status != 0 || arrays == nullptr) return static_cast<uint8_t>(status != 0 ? status : -1);
        // The first VD of the first array gives the type and the VD count.
        ArrayList<VirtualDisk*>* vds = nullptr;
        json::Object vdInfo;
        uint32_t vdCount = 0;
        int32_t infoStatus = 0;
        if (arrays->getCount() != 0 && arrays->get(0) != nullptr && arrays->get(0)->getVdList(&vds) == 0 &&
            vds != nullptr) {
            vdCount = vds->getCount();
            if (vdCount != 0 && vds->get(0) != nullptr) infoStatus = vds->get(0)->getVdInfo(vdInfo);
        }
        for (uint16_t a = 0; a < arrays->getCount(); ++a) {
            ArrayList<PhysicalDevice*>* pds = nullptr;
            if (arrays->get(a) == nullptr || arrays->get(a)->getPdList(&pds) != 0 || pds == nullptr ||
                pds->getCount() == 0)
                continue;
            // A group whose VD could not be read keeps its number and shows no row.
            if (infoStatus != 0) {
                if (unread == 0) unread = infoStatus;
                ++dgRows;
                break;
            }
            uint16_t blockSize = 0;
            for (uint16_t k = 0; k < pds->getCount() && blockSize == 0; ++k)
                if (pds->get(k) != nullptr) pds->get(k)->getBlockSize(&blockSize);
            uint64_t capacity = 0;
            group->getDataCapacity(&capacity);
            row["DG"] = Integer(dgRows);
            if (vdInfo.find("TYPE") != vdInfo.end())
                row["Type"] = vdInfo["TYPE"];
            else
                row["Type"] = String("-");
            row["State"] = String("Frgn");
            row["Size"] = String(sizeText(capacity, blockSize));
            row["NoVDs"] = Integer(vdCount);
            rows.append(row);
            ++dgRows;
            break;
        }
    }
    std::string legend = DiskGroup::getLegend();
    cfg.reset();

    for (const char* name : {"DG", "EID:Slot", "Type", "State", "Size", "NoVDs"}) row[name] = String("-");
    int locked = appendLockedRows(row, rows, false, &unread);
    storeForeignTable("FOREIGN CONFIGURATION", rows, nullptr, legend, dgRows, locked);
    debugLog(3, "Exiting ForeignCp::process_show");
    return setStatus(unread, "");
}

void ForeignCp::storeForeignTable(const char* name, const json::Array& rows, const json::Array* vdRows,
                                  const std::string& legend, int groups, int locked) {
    if (!rows.empty()) {
        (*responseObject)[name] = rows;
        if (vdRows != nullptr) (*responseObject)["Foreign VD List"] = *vdRows;
        (*responseObject)[json::kLegacyMessage] = String(legacyLine(legend));
    }
    (*responseObject)[totalLabel()] = Integer(groups);
    if (locked != 0) (*responseObject)["Total Locked Foreign PDs"] = Integer(locked);
}

bool ForeignCp::isForeignGroup(DiskGroup* group, int* number, int32_t* unread) {
    uint8_t found = 0;
    if (group == nullptr) return false;
    if (group->hasDriveWithFrnCfg(&found) == 0 && found != 0) return true;
    ArrayList<Array*>* arrays = nullptr;
    if (group->getArrayList(&arrays) != 0 || arrays == nullptr) return false;
    for (uint16_t a = 0; a < arrays->getCount(); ++a) {
        ArrayList<PhysicalDevice*>* pds = nullptr;
        uint8_t missing = 1;
        if (arrays->get(a) == nullptr || arrays->get(a)->isMissing(&missing) != 0 || missing ||
            arrays->get(a)->getPdList(&pds) != 0 || pds == nullptr)
            continue;
        for (uint16_t k = 0; k < pds->getCount(); ++k) {
            if (!unreadRecord(pds->get(k), unread)) continue;
            ++*number;
            return false;
        }
    }
    return false;
}

int ForeignCp::process_del(KeyValueQuery& options) {
    debugLog(3, "Entering ForeignCp::process_del");
    (void)options;
    RaidManager* m = model();
    int32_t status = m != nullptr ? m->clearFrnCfg(kAllForeign) : -1;
    if (status != 0) return setStatus(status, "Could not delete entire foreign configuration");
    return setStatus(0, "Successfully deleted foreign configuration");
}

int ForeignCp::process_import(KeyValueQuery& options) {
    debugLog(3, "Entering ForeignCp::process_import");
    (void)options;
    RaidManager* m = model();
    RmCfg* read = nullptr;
    int32_t status = readForeign(&read);
    if (status != 0) return setStatus(status, "Couldn't read foreign configuration");
    delete read;
    status = m->importFrnCfg(kAllForeign);
    if (status == 0) return setStatus(0, "Successfully imported foreign configuration");
    if (status == -2) return setStatus(-2, "Successfully imported, failed exposing to OS");
    if (securityEnabled) {
        if (lockKeyFailed) return setStatus(status, "Failed to get lock key");
        if (!lockKeyAssigned) return setStatus(status, "FW does not have Security key");
    }
    return setStatus(status, "Foreign import failed");
}
