// VD creation one drive at a time: a RAID 0 VD on each drive (each), a JBOD per drive (add jbod).
#include <cstdio>
#include <vector>

#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/config/AddVDCp.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"
#include "model/EnclSlotId.h"
#include "model/PhysicalDevice.h"
#include "model/RaidElementId.h"
#include "model/RaidManager.h"

namespace {

// A drive address as the command names it.
struct PdAddress {
    uint8_t slot = 0;
    uint16_t enclosure = 0;

    std::string text() const {
        char buffer[16];
        std::snprintf(buffer, sizeof(buffer), "%d:%d", enclosure, slot);
        return buffer;
    }
    PhysicalDevice* lookUp(RaidManager* model) const {
        EnclSlotId id(enclosure, slot);
        return model->getPd(&id);
    }
};

// The drives named by the command, or the controller's unconfigured drives when it names none
// (or all). False when the unconfigured list cannot be had.
bool collectAddresses(RaidManager* model, KeyValueQuery& options, std::vector<PdAddress>* out, bool* named) {
    *named = options.count(TOKEN_OBJ_PD) != 0 && options.get(TOKEN_OBJ_PD, 0)->getIntValue() != TOKEN_OBJ_ALL;
    if (*named) {
        for (uint32_t j = 0; j < options.count(TOKEN_OBJ_PD); ++j) {
            KeyValue* encl = options.get(TOKEN_OBJ_ENCLOSURE, j);
            if (encl == nullptr) continue;
            PdAddress a;
            a.slot = options.get(TOKEN_OBJ_PD, j)->getUCharValue();
            a.enclosure = encl->getUShortValue();
            out->push_back(a);
        }
        return true;
    }
    ArrayList<PhysicalDevice*>* uncfg = nullptr;
    if (model->getUncfgPdList(&uncfg) != 0 || uncfg == nullptr) return false;
    for (uint16_t i = 0; i < uncfg->getCount(); ++i) {
        PdAddress a;
        if (uncfg->get(i) == nullptr || uncfg->get(i)->getSlotNumber(&a.slot) != 0 ||
            uncfg->get(i)->getEnclDeviceId(&a.enclosure) != 0)
            continue;
        debugLog(4, "AddVDCp::processR0each adding drive E%d:S%d", a.enclosure, a.slot);
        out->push_back(a);
    }
    return true;
}

void driveRow(json::Array* rows, const std::string& drive, int code, const std::string& description) {
    json::Object row;
    row["Drive"] = json::String(drive);
    row["ErrCd"] = json::Integer(code);
    row["Status"] = json::String(code == 0 ? "Success" : "Failed");
    row["Description"] = json::String(description);
    rows->append(row);
}

}  // namespace

int AddVDCp::processR0each(CpController* controller, CmdObject* cmd) {
    debugLog(3, "Entering AddVDCp::processR0each");
    KeyValueQuery options(cmd->getKeyValueList());
    RaidManager* model = currentRaidManager;
    Adapter* adapter = nullptr;
    if (model == nullptr || model->getAdapter(&adapter) != 0 || adapter == nullptr) return -1;
    uint8_t allowed = 0, piIneligible = 0;
    model->isNewVdOnFreshPdAllowed(&allowed, &piIneligible);
    if (allowed != 1) return setStatus(-1, "Configuration not allowed");
    std::vector<PdAddress> addresses;
    bool named = false;
    if (!collectAddresses(model, options, &addresses, &named) || (!named && addresses.empty()))
        return setStatus(-1, "Failed to get unconfig pd list");
    if (addresses.empty()) return setStatus(-1, "Couldn't find configurable PDs");

    bool failed = false;
    for (const PdAddress& a : addresses) {
        allowed = 0;
        model->isNewVdOnFreshPdAllowed(&allowed, &piIneligible);
        PhysicalDevice* pd = a.lookUp(model);
        uint8_t configurable = 0;
        if (pd == nullptr || pd->isConfigurable(&configurable) != 0) configurable = 0;
        if (allowed != 1 || configurable != 1) {
            driveRow(detailedStatusRows, a.text(), -1, allowed == 1 ? "Not Configurable" : "Configuration not allowed");
            failed = true;
            continue;
        }
        SpanListsPtr lists(new SpanPdLists(1));
        ArrayList<PhysicalDevice*>* span = new ArrayList<PhysicalDevice*>(1);
        span->add(pd);
        lists->add(span);
        userPdListListPtr_ = std::move(lists);
        std::unique_ptr<VdId> id;
        int r = cfgOnNewArray(controller, &id, cmd);
        std::string description = "Add VD";
        if (r != 0) {
            description = getfwerrordescription(r);
            if (description.empty()) description = "Configuration failed on PD";
            failed = true;
        }
        driveRow(detailedStatusRows, a.text(), r, description);
        debugLog(4, "Initializing RAID Manager");
        model->refresh();
        model->getAdapter(&adapter);
    }
    userPdListListPtr_.reset();
    if (failed) return setStatus(-1, "");
    return 0;
}

int AddVDCp::processEPDEach(CpController*, CmdObject* cmd) {
    debugLog(3, "Entering AddVDCp::processEPDEach");
    KeyValueQuery options(cmd->getKeyValueList());
    RaidManager* model = currentRaidManager;
    Adapter* adapter = nullptr;
    if (model == nullptr || model->getAdapter(&adapter) != 0 || adapter == nullptr) return -1;
    raidLevel_ = kRaid0;
    const bool nonJbod = options.count(TOKEN_OBJ_JBOD) == 0;
    std::vector<PdAddress> addresses;
    bool named = false;
    if (!collectAddresses(model, options, &addresses, &named))
        return setStatus(-1, "Failed to get unconfig pd list", false, false);
    if (addresses.empty()) return setStatus(-1, "Couldn't find configurable PDs", true, false);

    bool failed = false;
    int last = 0;
    int made = 0;
    for (const PdAddress& a : addresses) {
        PhysicalDevice* pd = a.lookUp(model);
        uint8_t configurable = 1;
        if (pd == nullptr)
            configurable = 0;
        else
            pd->isConfigurable(&configurable);
        if (configurable != 1) {
            if (named) {
                driveRow(detailedStatusRows, a.text(), -1, "Not Configurable");
                failed = true;
            }
            continue;
        }
        last = pd->makeDriveAsEPD();
        std::string description = "-";
        if (last != 0) {
            description = getfwerrordescription(last);
            if (description.empty()) description = "Configuration failed on PD";
            failed = true;
        } else {
            ++made;
        }
        driveRow(detailedStatusRows, a.text(), last, description);
    }
    if (failed) return setStatus(-1, "", false, nonJbod);
    // Nothing configurable in the all form is no success.
    if (made == 0) return setStatus(-1, "Couldn't find configurable PDs", false, nonJbod);
    return setStatus(last, "", false, nonJbod);
}
