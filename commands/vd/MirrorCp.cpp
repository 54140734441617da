// The mirror processor: joins broken mirrors per drive group.
#include "commands/vd/MirrorCp.h"

#include <vector>

#include "command/CmdObject.h"
#include "command/KeyValue.h"
#include "command/KeyValueQuery.h"
#include "dispatch/RaidCpAccess.h"
#include "document/OemTerminology.h"
#include "document/Resource.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"
#include "model/Array.h"
#include "model/DiskGroup.h"
#include "model/RaidManager.h"
#include "model/VirtualDisk.h"

void MirrorCp::buildStatusRow(uint8_t dg, int code, const std::string& message, json::Object& row) {
    row["DG"] = json::Integer(dg);
    row["Status"] = json::String(code != 0 ? "Failed" : "Success");
    row["Description"] = json::String(message);
}

int MirrorCp::setResult(int code, std::string text) {
    return recordResult(code, text, "Split mirror Succeeded", "Split Mirror Failed");
}

int MirrorCp::run(CpController* cp, CmdObject* cmd) {
    debugLog(3, "Entering MirrorCp::process");
    RaidManager* model = raidcp::modelOf(cp);
    if (model == nullptr) return setResult(-1, "");
    if (cmd->getTokenId() == TOKEN_SPLIT)
        return setResult(-1, "Invalid Operation. Break mirror is an offline operation.");
    Adapter* adapter = nullptr;
    uint8_t supported = 0;
    if (model->getAdapter(&adapter) == 0 && adapter != nullptr) adapter->isBreakMirrorSupported(&supported);
    debugLog(4, "MirrorCp::process isBreakMirrorSupported=%d tokenId=%d", supported, cmd->getTokenId());
    if (supported != 1) return setResult(-1, "Break Mirror feature is not supported");

    KeyValueQuery options(cmd->getKeyValueList());
    const std::vector<DiskGroup*> groups = numberedGroups();
    KeyValue* src = options.get(TOKEN_SOURCE_PATH, 0);
    const uint8_t source = src != nullptr ? src->getUCharValue() : 0;
    const bool force = options.count(TOKEN_FORCE) > 0;
    if (source > 2) return setResult(-1, "Invalid SRC Value Specified");
    if (source == 1 && !force) return setResult(-1, "This will change Data on Source VD. Use 'force' option.\n");
    Resource* res = Resource::getInstance();
    KeyValue* first = options.get(TOKEN_OBJ_DG, 0);
    const bool all = first != nullptr && first->getUIntValue() == TOKEN_OBJ_ALL;
    uint8_t count = static_cast<uint8_t>(options.count(TOKEN_OBJ_DG));
    if (all) {
        if (groups.empty())
            return setResult(-1, std::string("No ") + res->getTerm(Resource::TERM_DGS) + " are present on the " +
                                     res->getTerm(Resource::TERM_CTRL));
        count = static_cast<uint8_t>(groups.size());
    }

    bool failed = false;
    int32_t last = -1;
    std::string message, failedMessage;
    json::Object row;
    auto add = [&](uint8_t dg, int code, const std::string& text) {
        buildStatusRow(dg, code, text, row);
        detailedStatusRows->append(row);
        message = text;
        if (code != 0) {
            failed = true;
            failedMessage = text;
        }
    };
    for (uint8_t j = 0; j < count; ++j) {
        const uint8_t dg = all ? j : options.get(TOKEN_OBJ_DG, j)->getUCharValue();
        if (dg >= groups.size()) {
            add(dg, -1, std::string(res->getTerm(Resource::TERM_DG)) + " not Found");
            continue;
        }
        ArrayList<Array*>* arrays = nullptr;
        last = groups[dg]->getArrayList(&arrays);
        if (last != 0 || arrays == nullptr || arrays->getCount() == 0) return -1;
        ArrayList<VirtualDisk*>* vds = nullptr;
        VirtualDisk* vd = nullptr;
        if (arrays->get(0) != nullptr && arrays->get(0)->getVdList(&vds) == 0 && vds != nullptr && vds->getCount() > 0)
            vd = vds->get(0);
        if (vd == nullptr || !vd->isJoinMirrorSet()) {
            add(dg, -1, "DG does not have mirror or join mirror is not supported");
            continue;
        }
        last = vd->VdJoinMirror(source);
        if (last != 0)
            add(dg, last, fwTextOr(last, "Failed to Join the mirror"));
        else
            add(dg, 0, "Join mirror Succeeded");
    }
    debugLog(4, "MirrorCp::process FW return retcode=%d", last);
    if (failed && isOemTerminology())
        (*responseObject)["Legacy Message"] =
            json::String("DG=Arrays|VD=Virtual Drive/Logical Drive|EID=Enclosure Device ID");
    // A failed run is described by its last failure.
    handleOuput(failed ? 1 : 0, failed ? failedMessage : message);
    return failed ? setResult(-1, "") : setResult(0, "");
}
