// The JBOD show processor: one walk over the named (or all) JBODs.
#include "commands/vd/ShowEpdInfoCp.h"

#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "dispatch/RaidCpAccess.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"
#include "model/RaidManager.h"
#include "model/VirtualDisk.h"

// Answers a show request for JBODs in one walk: each index is resolved to a drive, checked for its
// kind, and then handled by one of three views. The detailed view lets the drive write straight
// into the response object. The unmap and plain views collect rows in local arrays, which are
// attached after the loop if they hold anything. Most per-drive failures become a status row and
// the walk goes on, while a failure before the loop ends the run with -1. The request has to be
// validated before the walk length is computed from it.
int ShowEpdInfoCp::run(CpController* cp, CmdObject* cmd) {
    debugLog(3, "Entering ShowEpdInfoCp::process");
    KeyValueQuery options(cmd->getKeyValueList());
    RaidManager* model = raidcp::modelOf(cp);
    if (model == nullptr) {
        handleOuput(-1, "Failed to get Raid Manager instance.");
        return -1;
    }
    Adapter* adapter = nullptr;
    if (model->getAdapter(&adapter) != 0 || adapter == nullptr) {
        handleOuput(-1, "Failed communicating with adapter.");
        return -1;
    }
    // The detailed view wins when both options are given, so at most one of the two flags is true;
    // with neither, the plain list is shown.
    const bool detailed = options.count(TOKEN_ALL) > 0;
    const bool unmap = !detailed && options.count(TOKEN_UNMAP) > 0;
    LdRequest request;
    request.epdWording = options.count(TOKEN_OBJ_JBOD) == 0;
    const std::string kind = request.epdWording ? "EPD" : "JBOD";
    uint8_t ldCount = 0;
    int32_t status = model->getVdCount(&ldCount);
    if (status != 0) {
        handleOuput(status, fwTextOr(status, "Show Operation failed"));
        return -1;
    }
    // Fills isVd and all in the request. It must run before walkLength and resolve, which both
    // receive that request.
    if (validateVDorEPDList(cp, options, "Show", &request.isVd, &request.all) == -1) return printedResult();
    debugLog(4, "ShowEpdInfoCp::process userldCount=%d allLDorEPD=%d", options.count(TOKEN_OBJ_EPD), request.all);
    const uint32_t length = walkLength(options, request, ldCount);
    ArrayList<VirtualDisk*>* list = nullptr;
    if (model->getVdList(&list) != 0 || list == nullptr) {
        handleOuput(-1, "Show " + kind + " Operation failed");
        return -1;
    }
    model->sortVdList(list);

    bool partial = false;
    std::string text;
    json::Array jbods, unmaps;
    json::Object jbodRow;
    VirtualDisk* lastJbod = nullptr;
    // Any nonzero code marks the whole answer as partial. The flag is not reset, so later
    // successes can't hide an earlier failure.
    auto row = [&](uint8_t n, const char* op, int code, const std::string& message) {
        addLdRow(request, n, op, code, message);
        if (code != 0) partial = true;
    };

    for (uint32_t i = 0; i < length; ++i) {
        LdEntry entry = resolve(model, list, options, request, i);
        const uint8_t n = entry.targetId;
        if (entry.kind == LdEntry::NotConfigured) {
            row(n, "", -1, "Invalid " + kind + " number");
            // The status row already carries this message. Emptying the text also drops a
            // description left by an earlier drive.
            text.clear();
            continue;
        }
        debugLog(4, "ShowEpdInfoCp::process processing ldnumber=%d", n);
        // A drive the configuration names but the list lacks: nothing can be shown for it.
        if (entry.kind == LdEntry::NotListed) {
            if (request.all) continue;
            return -1;
        }
        VirtualDisk* vd = entry.vd;
        // A drive of the other kind is passed over. It makes the answer partial only if drives
        // were named, because a walk over all drives can meet both kinds.
        if (validateIsVDorEPD(vd, false, "", request.all, n, request.epdWording) == -1) {
            if (!request.all) partial = true;
            continue;
        }
        if (detailed) {
            status = vd->getJbodDetldInfo(*responseObject);
            if (status != 0) {
                row(n, "show", status, fwTextOr(status, "Failed to get Jbod information"));
                text.clear();
            }
            continue;
        }
        if (unmap) {
            uint8_t supported = 0;
            status = adapter->isUnmapVDSupported(&supported);
            if (status != 0) return status;
            // Support is asked of the adapter but reported per drive, so an adapter without it
            // yields one failed row for each JBOD walked.
            if (supported != 1) {
                row(n, "Show", -1, "SCSI Unmap not supported.");
                continue;
            }
            uint8_t ctrlUnmap = 0, jbodUnmap = 0;
            status = adapter->getScsiUnmap(&ctrlUnmap);
            if (status != 0) {
                row(n, "Show", status, fwTextOr(status, "Failed to get controller Unmap Configuration."));
                continue;
            }
            status = vd->getScsiUnmapConfig(&jbodUnmap);
            if (status != 0) {
                row(n, "Show", status, fwTextOr(status, "Failed to set SCSI Unmap Information."));
                continue;
            }
            json::Object u;
            u["JBOD"] = json::Integer(n);
            // The controller setting is looked at first: controller 0 with drive 1 gives "N/A",
            // controller 1 with drive 0 gives "No", and controller 1 with drive 1 gives "Yes".
            u["Unmap Enabled"] = json::String(ctrlUnmap == 0 ? "N/A" : (jbodUnmap ? "Yes" : "No"));
            unmaps.append(u);
            row(n, "Show", 0, "");
            continue;
        }
        status = vd->JbodInfoRow(jbodRow);
        debugLog(4, "ShowEpdInfoCp::process getting EPD info data ret=%d", status);
        if (status != 0) {
            // This text stays the answer's description.
            text = fwTextOr(status, "Failed to get " + kind + " information");
            row(n, "show", status, text);
            continue;
        }
        row(n, "Show", 0, "");
        // Reached only with status 0, so a row from a failed read never gets into the list.
        jbods.append(jbodRow);
        lastJbod = vd;
    }

    if (unmap && !unmaps.empty()) (*responseObject)[kind + " Operation Status"] = unmaps;
    if (!detailed && !unmap && !jbods.empty()) {
        (*responseObject)[request.epdWording ? "Emulated Physical Drives" : "JBOD List"] = jbods;
        // One legend serves the whole list; it is taken from the last drive that was listed.
        if (lastJbod != nullptr)
            (*responseObject)["Legacy Message"] = json::String(lastJbod->getJbodEpdLegend(request.epdWording));
    }
    // Failed rows show up as code 1 in the output. The return value stays 0 once the walk has
    // finished.
    handleOuput(partial ? 1 : 0, text);
    return 0;
}
