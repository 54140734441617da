// The drive-group settings processor: security, hiding and transport readiness.
#include "commands/vd/SetDgCp.h"

#include <memory>
#include <vector>

#include "command/CmdObject.h"
#include "command/KeyValue.h"
#include "command/KeyValueQuery.h"
#include "dispatch/RaidCpAccess.h"
#include "document/Resource.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"
#include "model/Array.h"
#include "model/DiskGroup.h"
#include "model/PhysicalDevice.h"
#include "model/RaidManager.h"
#include "model/Spare.h"
#include "model/VirtualDisk.h"
#include "output/OutputSink.h"

namespace {

// Transport options of mailbox byte 4.
const uint8_t kWithAllSpares = 0, kWithoutSpares = 1, kWithExclusiveSpares = 2;

int32_t value(KeyValueQuery& options, uint16_t token) {
    KeyValue* kv = options.get(token, 0);
    return kv != nullptr ? kv->getSIntValue() : 0;
}

// Whether a hot spare of the group's first array serves this drive group alone: every array
// it is dedicated to is one of the group's.
bool hasExclusiveSpare(Array* first, ArrayList<Array*>* groupArrays) {
    ArrayList<Spare*>* spares = nullptr;
    if (first->getSpareList(&spares) != 0 || spares == nullptr) return false;
    for (uint16_t i = 0; i < spares->getCount(); ++i) {
        PhysicalDevice* pd = nullptr;
        ArrayList<Array*>* served = nullptr;
        if (spares->get(i) == nullptr || spares->get(i)->getPd(&pd) != 0 || pd == nullptr) continue;
        if (spares->get(i)->getArrayList(&served) != 0 || served == nullptr || served->getCount() == 0) continue;
        bool alone = true;
        for (uint16_t a = 0; a < served->getCount() && alone; ++a) {
            bool ours = false;
            for (uint16_t b = 0; b < groupArrays->getCount() && !ours; ++b)
                ours = served->get(a) == groupArrays->get(b);
            alone = ours;
        }
        if (alone) return true;
    }
    return false;
}

}  // namespace

void SetDgCp::buildPropertyRow(uint8_t dg, const std::string& property, const std::string& value, int code,
                               const std::string& description, json::Object& row) {
    row = json::Object();
    row["DG"] = json::Integer(dg);
    row["Property"] = json::String(property.empty() ? "-" : property);
    row["Value"] = json::String(value.empty() ? "-" : value);
    row["Status"] = json::String(code != 0 ? "Failed" : "Success");
    row["Description"] = json::String(description);
}

int SetDgCp::setResult(int code, std::string text) {
    return recordResult(code, text, "Set Security Succeeded", "Set Security Failed");
}

int SetDgCp::run(CpController* cp, CmdObject* cmd) {
    debugLog(3, "Entering SetDgCp::process");
    if (cmd == nullptr) return setResult(255, "");
    RaidManager* model = raidcp::modelOf(cp);
    if (model == nullptr) return setResult(255, "");
    KeyValueQuery options(cmd->getKeyValueList());
    const std::vector<DiskGroup*> groups = numberedGroups();
    debugLog(4, "SetDgCp::process total DG's=%d", static_cast<int>(groups.size()));
    KeyValue* first = options.get(TOKEN_OBJ_DG, 0);
    const bool all = first != nullptr && first->getUIntValue() == TOKEN_OBJ_ALL;
    const uint8_t n = static_cast<uint8_t>(all ? groups.size() : options.count(TOKEN_OBJ_DG));
    const std::string dgWord = Resource::getInstance()->getTerm(Resource::TERM_DG);
    const char* property = options.count(TOKEN_SECURITY) ? "Security"
                           : options.count(TOKEN_HIDE)   ? "Hidden"
                                                         : "Transport";
    bool failed = false;
    std::string answer;
    json::Object row;
    auto add = [&](uint8_t g, const std::string& prop, const std::string& val, int code, const std::string& text) {
        buildPropertyRow(g, prop, val, code, text, row);
        detailedStatusRows->append(row);
        if (code != 0) failed = true;
    };
    auto fwOr = [&](int code, const std::string& fallback) { return fwTextOr(code, fallback); };

    for (uint8_t j = 0; j < n; ++j) {
        const uint8_t g = all ? j : static_cast<uint8_t>(options.get(TOKEN_OBJ_DG, j)->getUIntValue());
        if (g >= groups.size()) {
            answer = dgWord + " does not exist";
            add(g, property, "-", -1, answer);
            continue;
        }
        // The group was readable when numbered; a second read that fails is reported.
        ArrayList<Array*>* arrays = nullptr;
        ArrayList<VirtualDisk*>* vds = nullptr;
        Array* array = nullptr;
        if (groups[g]->getArrayList(&arrays) == 0 && arrays != nullptr && arrays->getCount() > 0)
            array = arrays->get(0);
        VirtualDisk* vd = nullptr;
        if (array != nullptr && array->getVdList(&vds) == 0 && vds != nullptr && vds->getCount() > 0) vd = vds->get(0);
        if (vd == nullptr) {
            answer.clear();
            add(g, property, "-", -1, "Failed to get " + dgWord + " information");
            continue;
        }
        const bool exclusive = hasExclusiveSpare(array, arrays);
        Adapter* adapter = nullptr;
        model->getAdapter(&adapter);
        debugLog(4, "SetDgCp::process processing for DG=%d", g);

        if (options.count(TOKEN_SECURITY)) {
            if (value(options, TOKEN_SECURITY) != TOKEN_ON) {
                add(g, "Security", "Off", -1, "disabling security is not supported");
                answer.clear();
                continue;
            }
            const int32_t s = vd->makeSecure();
            debugLog(4, "SetDgCp::process processing LdMakeSecure returned with %d", s);
            if (s != 0) {
                add(g, "Security", "On", s, fwOr(s, "Failed to enable security"));
                answer.clear();
            } else {
                answer = "Success";
                add(g, "Security", "On", 0, "Success");
            }
            continue;
        }
        if (options.count(TOKEN_HIDE)) {
            const bool on = value(options, TOKEN_HIDE) == TOKEN_ON;
            answer.clear();
            if (adapter == nullptr || !adapter->isLDHideSupported()) {
                add(g, "Hidden", on ? "on" : "off", -1, (on ? "Hide " : "UnHide ") + dgWord + " not Supported");
                continue;
            }
            const int32_t s = on ? vd->hideDg() : vd->unhideDg();
            debugLog(4,
                     on ? "SetDgCp::process processing HideDG returned with %d"
                        : "SetDgCp::process processing UnHideDG returned with %d",
                     s);
            if (s != 0) {
                add(g, "Hidden", on ? "On" : "Off", s, fwOr(s, on ? "Failed to hide" : "Failed to unhide"));
            } else {
                add(g, "Hidden", on ? "On" : "Off", 0, on ? "hide success" : "unhide success");
                showDetailedStatus = true;
            }
            continue;
        }
        answer.clear();
        if (adapter == nullptr || !adapter->isTransportReadySupported()) {
            add(g, "Transport", "-", -1, "Transport " + dgWord + " is not Supported");
            continue;
        }
        if (value(options, TOKEN_TRANSPORT) != TOKEN_ON) {
            const int32_t s = vd->clearTransport();
            if (s != 0) {
                add(g, "Transport", "OFF", s, fwOr(s, "Failed to clear Transport "));
            } else {
                add(g, "Transport", "OFF", 0, "Transport Clear success");
                showDetailedStatus = true;
            }
            continue;
        }
        bool withExclusive = true, withShared = true;
        if (options.count(TOKEN_EXCLUSIVE_DHSP) || options.count(TOKEN_SHARED_DHSP)) {
            withExclusive = options.count(TOKEN_EXCLUSIVE_DHSP) && value(options, TOKEN_EXCLUSIVE_DHSP) == TOKEN_ON;
            withShared = options.count(TOKEN_SHARED_DHSP) && value(options, TOKEN_SHARED_DHSP) == TOKEN_ON;
        }
        uint8_t transport = kWithAllSpares;
        if (!withExclusive && !withShared) transport = kWithoutSpares;
        if (withExclusive && !withShared) transport = kWithExclusiveSpares;
        if (!withExclusive && withShared && exclusive) {
            add(g, "Transport", "ON", -1, "Invalid option given, Exclusive hotspares present.");
            continue;
        }
        const int32_t s = vd->transportDg(transport);
        debugLog(4, "SetDgCp::process processing TransportDG with transOptions=%d returned with %d", transport, s);
        if (s != 0) {
            add(g, "Transport", "ON", s, fwOr(s, "Failed to transport " + dgWord));
        } else {
            add(g, "Transport", "ON", 0, "Transport " + dgWord + " success");
            showDetailedStatus = true;
        }
    }

    if (detailedStatusRows->empty() && getGlobalOutputFormat() == 2)
        (*responseObject)["Legacy Message"] = json::String("No diskgroups found");
    handleOuput(failed ? 1 : 0, answer);
    return failed ? setResult(-1, "Some of the mentioned drive groups doesn't support specified property")
                  : setResult(0, "");
}
