// SSD-cache VDs: /cx add vd cc, the cache pool's association list and the SSDCaching rows.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/config/AddVDCp.h"
#include "dispatch/CpController.h"
#include "dispatch/RaidCpAccess.h"
#include "document/Resource.h"
#include "document/SizeFormat.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"
#include "model/PhysicalDevice.h"
#include "model/RaidElementId.h"
#include "model/RaidManager.h"
#include "model/UnCfgdVdOnFreshPd.h"
#include "model/VirtualDisk.h"

namespace {

std::string message(uint32_t id) { return Resource::getInstance()->getMessage(id); }

std::string dataProtectionWord() { return Resource::getInstance()->getTerm(Resource::TERM_PI); }

// The association record: size, count, three zero bytes, then one target id per byte.
const uint32_t kAssocIds = 11;
const uint32_t kAssocTail = 4;
const uint32_t kAssocMinRecord = 16;
const uint32_t kMaxRowDrives = 32;

uint8_t vdId8(VirtualDisk* vd) {
    VdId* id = vd != nullptr ? dynamic_cast<VdId*>(vd->getId()) : nullptr;
    return id != nullptr ? static_cast<uint8_t>(id->getId()) : 0xFF;
}

uint16_t vdTarget(VirtualDisk* vd) {
    VdId* id = vd != nullptr ? dynamic_cast<VdId*>(vd->getId()) : nullptr;
    return id != nullptr ? id->getTargetId() : 0xFFFF;
}

// The ids of a read record, bounded by the bytes read.
std::vector<uint8_t> associatedIds(const std::vector<uint8_t>& record, uint32_t* count) {
    *count = 0;
    if (record.size() < 8) return {};
    *count = record[4];
    uint32_t usable = record.size() > kAssocIds ? static_cast<uint32_t>(record.size()) - kAssocIds : 0;
    uint32_t n = std::min(*count, usable);
    return std::vector<uint8_t>(record.begin() + kAssocIds, record.begin() + kAssocIds + n);
}

std::vector<uint8_t> associationRecord(const std::vector<uint8_t>& ids) {
    const uint32_t size =
        std::max<uint32_t>(static_cast<uint32_t>(ids.size()) + kAssocIds + kAssocTail, kAssocMinRecord);
    std::vector<uint8_t> record(size, 0);
    for (int i = 0; i < 4; ++i) record[i] = static_cast<uint8_t>(size >> (8 * i));
    const uint32_t count = static_cast<uint32_t>(ids.size());
    for (int i = 0; i < 4; ++i) record[4 + i] = static_cast<uint8_t>(count >> (8 * i));
    std::copy(ids.begin(), ids.end(), record.begin() + kAssocIds);
    return record;
}

}  // namespace

VirtualDisk* AddVDCp::findCacheVd(uint8_t cacheId) {
    ArrayList<VirtualDisk*>* vds = nullptr;
    if (currentRaidManager == nullptr || currentRaidManager->getVdList(&vds) != 0 || vds == nullptr) return nullptr;
    currentRaidManager->sortVdList(vds);
    // Only an SSD-cache VD answers: an ordinary VD's association list is never read or written.
    for (uint16_t i = 0; i < vds->getCount(); ++i) {
        VirtualDisk* vd = vds->get(i);
        if (vd == nullptr || !vd->isVdSSCD()) continue;
        if (cacheId == 0xFF || vdId8(vd) == cacheId) return vd;
    }
    return nullptr;
}

void AddVDCp::addVdPropRow(uint16_t vd, const std::string& property, const std::string& value, int status,
                           const std::string& text, json::Object& row) {
    row[Resource::getInstance()->getTerm(Resource::TERM_VD)] = json::Integer(vd);
    row["Property"] = json::String(property.empty() ? "-" : property);
    row["Value"] = json::String(value.empty() ? "-" : value);
    row["Status"] = json::String(status != 0 ? "Failed" : "Success");
    row["ErrCd"] = json::Integer(status);
    row["ErrMsg"] = json::String(status != 0 ? text : "-");
}

int AddVDCp::processcc(CpController* controller, CmdObject* cmd) {
    debugLog(3, "Entering AddVDCp::processcc");
    showDetailedStatus = true;
    KeyValueQuery options(cmd->getKeyValueList());
    RaidManager* model = currentRaidManager;
    Adapter* adapter = nullptr;
    if (model == nullptr || model->getAdapter(&adapter) != 0 || adapter == nullptr) return setStatus(-1, "");
    uint8_t space = 0, full = 0;
    adapter->getSSCSizeState(&space, &full);
    if (!space) return setStatus(-1, "Tiervane is not supported");
    if (full) return setStatus(-1, "Maximum Tiervane size is already configured");
    uint8_t pi = 0;
    int32_t s = adapter->isPISupported(&pi);
    if (s != 0) return setStatus(s, "");
    if (options.count(TOKEN_PI) == 1 && pi == 0)
        return setStatus(-1, "Controller does not support " + dataProtectionWord() + ".");
    if (options.count(TOKEN_DG) == 0) return -1;
    uint8_t wbEnabled = 0;
    adapter->isSSCWriteBackEnabled(&wbEnabled);
    if (writePolicy_ == 0 && wbEnabled != 1) return setStatus(-1, "Tiervane doesn't support WriteBack Mode");
    if (allSSDs_ != 1) return setStatus(-1, "Some of the PDs specified are not SSD");
    DiskGroup* group = nullptr;
    s = model->getDiskGroupOfSpans(userPdListListPtr_.get(), &group, 255);
    debugLog(4, "getDgFromPds returns %d", s);
    if (s != 0) return setStatus(-1, "");
    if (group == nullptr) {
        uint8_t allowed = 0, piIneligible = 0;
        s = model->isNewVdOnFreshPdAllowed(&allowed, &piIneligible);
        debugLog(4, "configAllowed returns %d", s);
        if (s != 0) return setStatus(s, "");
        if (!allowed) return setStatus(11, "Configuration not allowed");
    }
    int r = configSSSCD(controller, cmd);
    debugLog(4, "configSSSCD returns %d", r);
    if (r == -2) return setStatus(-2, "Failed while adding config to OS");
    if (r != 0) return setStatus(r, "");

    if (options.count(TOKEN_OBJ_VD) != 0) {
        debugLog(4, "Initializing RAID Manager");
        model->refresh();
        debugLog(4, "Sorting VD List");
        VirtualDisk* cache = findCacheVd(0xFF);
        const uint8_t cacheId = cache != nullptr ? vdId8(cache) : 0xFF;
        for (uint32_t i = 0; i < options.count(TOKEN_OBJ_VD); ++i) {
            const uint8_t n = options.get(TOKEN_OBJ_VD, i)->getUCharValue();
            r = enblDsblSSDCaching(n, 1, currentCpController, cacheId);
            debugLog(4, "enblDsblSSDCaching returns %d", r);
            std::string text;
            if (r != 0) text = errorText->empty() ? std::string("Failed to enable SSD caching") : *errorText;
            json::Object row;
            addVdPropRow(n, "SSDCaching", "On", r, text, row);
            detailedStatusRows->append(row);
        }
    }
    return setStatus(r, "");
}

int AddVDCp::configSSSCD(CpController* controller, CmdObject* cmd) {
    debugLog(3, "Entering AddVDCp::configSSSCD");
    KeyValueQuery options(cmd->getKeyValueList());
    if (options.count(TOKEN_DG) == 0) return setStatus(-1, "");
    RaidManager* model = currentRaidManager;
    Adapter* adapter = nullptr;
    if (model == nullptr || model->getAdapter(&adapter) != 0 || adapter == nullptr) return setStatus(-1, "");
    uint16_t maxGb = 0, currentGb = 0;
    adapter->getMaxConfigurableSSCSize(&maxGb);
    adapter->getCurrentSSCSize(&currentGb);
    debugLog(4, "currSscSize is %d maxSscSize is %d", currentGb, maxGb);
    uint64_t maxBlocks = 0;
    sizeToBlocks(SIZE_UNIT_GB, maxGb, 0, false, &maxBlocks);
    uint8_t wbEnabled = 0, raid5 = 0;
    adapter->isSSCWriteBackEnabled(&wbEnabled);
    adapter->isSSCSupportRaid5(&raid5);

    const uint8_t d = options.get(TOKEN_DG, 0)->getUCharValue();
    uint8_t minPd = 0, maxPd = 0;
    int32_t s = adapter->getMinPdPerSpan(&minPd, raidLevel_);
    if (s != 0) minPd = 0;
    debugLog(4, "getMinPdPerSpan returns %d minPdPerSpan is %d", s, minPd);
    s = adapter->getMaxPdPerSpan(&maxPd, raidLevel_);
    if (s != 0) maxPd = 0;
    debugLog(4, "getMaxPdPerSpan returns %d maxPdPerSpan is %d", s, maxPd);
    if (d > maxPd || d < minPd) {
        char text[150];
        std::snprintf(text, sizeof(text), "Cannot create configuration with %d drives", d);
        return setStatus(-1, text);
    }
    freshPdRequest_.reset(UnCfgdVdOnFreshPd::create(controller->getController()));
    if (freshPdRequest_ == nullptr) return setStatus(-1, message(16));
    freshPdRequest_->buildPdList();
    const bool levelOk = wbEnabled ? (raidLevel_ == kRaid0 || raidLevel_ == kRaid1 || (raidLevel_ == kRaid5 && raid5))
                                   : raidLevel_ == kRaid0;
    if (!levelOk) {
        freshPdRequest_.reset();
        return setStatus(-1, "Unsupported RAID level");
    }
    UnCfgdVdOnFreshPd* request = freshPdRequest_.get();
    request->setRaidLevel(raidLevel_);
    request->setWritePolicy(writePolicy_);
    request->setPdsPerSpan(d);
    SpanListsPtr spans(new SpanPdLists(1));
    *request->getSpanPdLists() = spans.get();
    auto fail = [&](int code, const std::string& text) {
        freshPdRequest_.reset();
        return setStatus(code, text);
    };
    SpanPdLists* user = userPdListListPtr_.get();
    for (uint16_t i = 0; user != nullptr && i < user->getCount(); ++i) {
        ArrayList<PhysicalDevice*>* source = user->get(i);
        const uint32_t n = source != nullptr ? source->getCount() : 0;
        if (n > kMaxRowDrives) return fail(-1, "Can't Configure more than Max Row Size");
        std::unique_ptr<ArrayList<PhysicalDevice*>> span(new ArrayList<PhysicalDevice*>(static_cast<uint16_t>(n)));
        for (uint32_t k = 0; k < n; ++k) {
            PhysicalDevice* pd = source->get(static_cast<uint16_t>(k));
            uint16_t secured = 0;
            pd->getPDSecuredState(&secured);
            if (request->isPdUsable(pd) != 1 || request->canAddPdToSpan(pd) != 1) break;
            span->add(pd);
        }
        if (span->getCount() < n) break;
        if (options.count(TOKEN_PI) != 0 && n != 0) {
            uint16_t eligible = 0;
            if (span->get(span->getCount() - 1)->isPDPIEligibile(&eligible) != 0) return fail(-1, "");
            if (eligible == 0) return fail(-1, "PD Doesn't support " + dataProtectionWord() + ".");
        }
        spans->add(span.release());
    }
    if (user == nullptr || spans->getCount() < user->getCount())
        return fail(-1, "Some of the specified drives cannot be used for configuration");
    if (KeyValue* name = options.get(TOKEN_NAME, 0)) request->setName(name->getValueRef());

    uint64_t available = 0;
    request->getAvailableSize(&available);
    uint64_t size = available;
    if (adapter->isSupportExtendedSSCSize() == 1) {
        if (currentGb == 0) {
            size = std::min(available, maxBlocks);
        } else {
            uint64_t used = 0;
            if (adapter->getCurrentConfigSSCSize(&used) != 0) return fail(-1, "Not able to read config information");
            // What is configured already may exceed the maximum: no room left then, never a wrapped size.
            if (used != 0) {
                if (used >= maxBlocks) return fail(-1, "Maximum Tiervane size is already configured");
                size = std::min(available, maxBlocks - used);
            }
        }
    }
    request->setSize(size);
    uint64_t valid = size;
    if (request->getValidVdSize(&valid) != 0) valid = size;
    request->setSize(valid);
    request->setCacheVd(1);
    int r = model->commitConfig(request);
    debugLog(4, "commitConfig returns %d", r);
    VdId* id = nullptr;
    request->getVdId(&id);
    const bool hasId = id != nullptr;
    freshPdRequest_.reset();
    spans.reset();
    if (!hasId) return setStatus(3, "");
    return r;
}

int AddVDCp::associateVDToCachePool(CpController*, uint8_t targetId) {
    debugLog(3, "Entering AddVDCp::associateVDToCachePool");
    RaidManager* model = currentRaidManager;
    Adapter* adapter = nullptr;
    if (model == nullptr) return setStatus(-1, "");
    model->refresh();
    if (model->getAdapter(&adapter) != 0 || adapter == nullptr) return setStatus(-1, "");
    debugLog(4, "Re initializing Raid Manager and adapter pointer");
    uint8_t space = 0, full = 0;
    adapter->getSSCSizeState(&space, &full);
    if (!space) return setStatus(-1, "Controller has no Tiervane support");
    uint8_t manual = 0;
    if (adapter->isManualSSCAssociation(&manual) != 0 || manual != 1)
        return setStatus(-1, "Controller doesn't support manual Tiervane Association");
    VirtualDisk* cache = findCacheVd(0xFF);
    if (cache == nullptr) return setStatus(-1, message(34));
    std::vector<uint8_t> record;
    int32_t s = adapter->getSscdTargetIds(&record, static_cast<uint8_t>(vdTarget(cache)));
    debugLog(4, "getSscdTargetIds return status is %d", s);
    if (s != 0) return setStatus(s & 0xFF, "");
    uint32_t count = 0;
    std::vector<uint8_t> ids = associatedIds(record, &count);
    if (model->isTargetIdInUse(targetId, 1) != 1) return setStatus(-1, message(30));
    if (std::find(ids.begin(), ids.end(), targetId) == ids.end()) ids.push_back(targetId);
    std::vector<uint8_t> written = associationRecord(ids);
    s = adapter->setSscdTargetIds(written.data(), static_cast<uint32_t>(written.size()));
    if ((s & 0xFF) != 0) return setStatus(s & 0xFF, message(34));
    return 0;
}

int AddVDCp::enblDsblSSDCaching(uint8_t targetId, uint8_t enable, CpController* controller, uint8_t cacheId) {
    debugLog(3, "Entering AddVDCp::enblDsblSSDCaching");
    if (controller != nullptr) {
        currentCpController = controller;
        setCurrentController(controller);
        if (RaidManager* own = raidcp::modelOf(controller)) currentRaidManager = own;
    }
    RaidManager* model = currentRaidManager;
    Adapter* adapter = nullptr;
    if (model == nullptr || model->getAdapter(&adapter) != 0 || adapter == nullptr)
        return setStatus(-1, "Cannot Find any Controller");
    uint8_t supported = 0, manual = 0;
    adapter->isSSCSupported(&supported);
    adapter->isManualSSCAssociation(&manual);
    if (!supported || manual != 1) return setStatus(-1, message(28));
    VirtualDisk* cache = findCacheVd(cacheId);
    if (cache == nullptr) return setStatus(-1, message(30));
    std::vector<uint8_t> record;
    int32_t s = adapter->getSscdTargetIds(&record, static_cast<uint8_t>(vdTarget(cache)));
    debugLog(4, "getSscdTargetIds return status is %d", s);
    if ((s & 0xFF) != 0) return setStatus(s & 0xFF, "");
    uint32_t count = 0;
    std::vector<uint8_t> ids = associatedIds(record, &count);
    debugLog(4, "Target ID of the VD for Caching is %d", targetId);
    if (model->isTargetIdInUse(targetId, 0) != 1) return setStatus(-1, message(30));
    debugLog(4, "currentLdAssocCount is %d", count);
    auto listed = std::find(ids.begin(), ids.end(), targetId);
    if (count != 0 && enable) {
        if (listed != ids.end()) return setStatus(-1, "SSD Caching is already enabled");
        ids.push_back(targetId);
    } else if (count != 0) {
        if (listed == ids.end()) return setStatus(-1, message(31));
        ids.erase(listed);
    } else if (enable) {
        ids.push_back(targetId);
    } else {
        return setStatus(-1, message(30));
    }
    ArrayList<VirtualDisk*>* vds = nullptr;
    if (model->getVdList(&vds) == 0 && vds != nullptr) {
        model->sortVdList(vds);
        for (uint16_t i = 0; i < vds->getCount(); ++i) {
            VirtualDisk* vd = vds->get(i);
            if (vd == nullptr || vdTarget(vd) != targetId) continue;
            if (vd->isVdSSCD()) return setStatus(-1, message(32));
            uint8_t allowed = 0;
            if (vd->canBeAsstdToSSC(&allowed) != 0 || allowed != 1) return setStatus(-1, message(33));
        }
    }
    std::vector<uint8_t> written = associationRecord(ids);
    s = adapter->setSscdTargetIds(written.data(), static_cast<uint32_t>(written.size()));
    if ((s & 0xFF) == 0) return 0;
    if (enable) return setStatus(s & 0xFF, message(34));
    return setStatus(s & 0xFF, "Could not disassociate VD from cache pool");
}
