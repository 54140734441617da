// The stop processor: one table row per operation of what is asked, sent and refused.
#include "commands/vd/StopVdOpCp.h"

#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "commands/vd/LdOpWalk.h"
#include "dispatch/ControllerAccess.h"
#include "dispatch/RaidCpAccess.h"
#include "document/OemTerminology.h"
#include "document/Resource.h"
#include "log/DebugLog.h"
#include "model/RaidManager.h"
#include "model/VirtualDisk.h"

namespace {

// Pointers to VirtualDisk members let stopOne serve all the operations from one table. A Query
// writes its flag through the pointer and returns a status; a Command returns a status alone.
typedef int32_t (VirtualDisk::*Query)(uint8_t*);
typedef int32_t (VirtualDisk::*Command)();

// One stoppable operation: its running query, its validity query (none for BGI, a bool form
// for erase) and its stop command, with the texts of its rows.
struct StopOp {
    uint16_t token;
    const char* name;
    Query running;
    // Null for BGI and erase, whose validFailed texts are therefore empty and not read.
    Query valid;
    // Looked at when valid is null. It selects isStopSecureEraseAllowed, which returns its answer
    // directly and so does not fit the Query type.
    bool eraseValidity;
    Command stop;
    // Used when the query itself fails, with the status's own text preferred; notRunning is for a
    // query that worked and said no.
    const char* runningFailed;
    const char* notRunning;
    const char* validFailed;
    const char* notValid;
    const char* stopFailed;
};

// A background initialisation ends with the consistency-check abort.
const StopOp kStopOps[] = {
    {TOKEN_INIT, "INIT", &VirtualDisk::isFGIInProgress, &VirtualDisk::isVdValidToStopInit, false,
     &VirtualDisk::stopInit, "Failed to stop Init", "Init not in progress", "Failed to stop INIT",
     "Stop Init not possible", "Failed to stop Init"},
    {TOKEN_CC, "CC", &VirtualDisk::isCCInProgress, &VirtualDisk::isVdValidToStopCC, false, &VirtualDisk::stopCC,
     "Failed to stop CC", "CC not in progress", "Failed to stop CC", "Stop CC not possible", "Failed to stop CC"},
    {TOKEN_BGI, "BGI", &VirtualDisk::isBGIInProgress, nullptr, false, &VirtualDisk::stopCC, "Failed to stop BGI",
     "BGI not in progress", "", "", "Failed to stop BGI"},
    {TOKEN_ERASE, "ERASE", &VirtualDisk::isERASEInProgress, nullptr, true, &VirtualDisk::stopSecureErase,
     "Failed to stop ERASE", "ERASE not in progress", "", "Stop ERASE not possible", "Failed to stop ERASE"},
};

// Asks whether the operation runs, then whether it may be stopped, and then sends the stop. Each
// step that fails adds one row and returns, so a drive gets exactly one row here.
void stopOne(LdCpBase& cp, LdOpWalk& w, const StopOp& op, VirtualDisk* vd, uint8_t id) {
    // Set before the first row is added; run also reads it afterwards for its closing description.
    w.op = op.name;
    uint8_t running = 0;
    w.last = (vd->*op.running)(&running);
    debugLog(4, "StopVdOpCp::process is%sInProgress prog=%d retVal=%d", op.name, running, w.last);
    if (w.last != 0) return w.failed(id, w.last, cp.fwTextOr(w.last, op.runningFailed));
    // The query worked, so there is no status to show and the row carries -1. The flag starts at
    // 0, which makes an answer that was not written count as not running.
    if (running != 1) return w.failed(id, -1, op.notRunning);
    if (op.valid != nullptr) {
        uint8_t valid = 0;
        w.last = (vd->*op.valid)(&valid);
        debugLog(4, "StopVdOpCp::process validToStop%s=%d retVal=%d", op.name, valid, w.last);
        if (w.last != 0) return w.failed(id, w.last, cp.fwTextOr(w.last, op.validFailed));
        if (valid != 1) return w.failed(id, -1, op.notValid);
    } else if (op.eraseValidity) {
        // Anything but 1 refuses the stop, so a negative error returned in place of a yes or no is
        // treated as a refusal as well.
        const int32_t allowed = vd->isStopSecureEraseAllowed();
        debugLog(4, "StopVdOpCp::process isStopSecureEraseAllowed=%d ", allowed);
        if (allowed != 1) return w.failed(id, -1, op.notValid);
    }
    // Status 0 means the stop was accepted; nothing here waits for the operation to wind down.
    w.last = (vd->*op.stop)();
    if (w.last != 0) return w.failed(id, w.last, cp.fwTextOr(w.last, op.stopFailed));
    w.succeeded(id);
}

}  // namespace

// Settles which drives are addressed, then walks them and hands each usable one to stopOne.
// Failures before the walk print one message and return; failures within it become rows or a flag
// in w, and the remaining drives still get their turn.
int StopVdOpCp::run(CpController* cp, CmdObject* cmd) {
    debugLog(3, "Entering StopVdOpCp::process");
    KeyValueQuery options(cmd->getKeyValueList());
    LdOpWalk w(*this, options);
    RaidManager* model = raidcp::modelOf(cp);
    if (model == nullptr) {
        handleOuput(-1, "Memory allocation Failed");
        return -1;
    }
    Adapter* adapter = nullptr;
    int32_t status = model->getAdapter(&adapter);
    uint8_t ldCount = 0;
    // The count is asked for only after the adapter was obtained, so the one test below reports
    // whichever call failed first.
    if (status == 0) status = model->getVdCount(&ldCount);
    if (status != 0) {
        handleOuput(status, fwTextOr(status, "Stop Operation failed"));
        return -1;
    }
    // The call also fills isVd and all in w.request, which the walk length and the checks in the
    // loop depend on, so it has to come before them.
    if (validateVDorEPDList(cp, options, "Stop", &w.request.isVd, &w.request.all) == -1) return printedResult();
    w.request.epdWording = options.count(TOKEN_OBJ_JBOD) == 0;
    debugLog(4, "StopVdOpCp::process isEPD=%d allLDorEPD=%d userLdCount=%d logDrvCnt=%d", w.request.epdWording,
             w.request.all, options.count(w.request.numberToken()), ldCount);
    const uint32_t length = walkLength(options, w.request, ldCount);
    ArrayList<VirtualDisk*>* list = nullptr;
    if (model->getVdList(&list) != 0 || list == nullptr) {
        handleOuput(-1, Resource::getInstance()->getMessage(w.request.pick(100)));
        return -1;
    }
    // Sorted before the loop because resolve is handed this list at every step.
    model->sortVdList(list);
    w.rowsWithoutEpd = true;

    for (uint32_t i = 0; i < length; ++i) {
        // A busy answer for the one before does not keep this one from its change.
        cpaccess::nextObject();
        LdEntry entry = resolve(model, list, options, w.request, i);
        // A drive that is not configured gets a failed row, while an entry that is not listed is
        // passed over without a row and without marking the run as failed.
        if (entry.kind == LdEntry::NotConfigured) {
            addLdRow(w.rowKind(), entry.targetId, "", -1, Resource::getInstance()->getMessage(w.request.pick(90)));
            w.failure = true;
            continue;
        }
        if (entry.kind == LdEntry::NotListed) continue;
        if (validateIsVDorEPD(entry.vd, w.request.isVd, "", w.request.all, entry.targetId, false) == -1) {
            // Under "all", a drive of the other kind is simply skipped; when drives were named one
            // by one, the same mismatch fails the run.
            if (!w.request.all) w.failure = true;
            continue;
        }
        // The table order decides if several words are present: with both cc and erase, CC is
        // stopped and erase is not looked at, because the loop ends at the first match.
        for (const StopOp& op : kStopOps)
            if (options.count(op.token)) {
                stopOne(*this, w, op, entry.vd, entry.targetId);
                break;
            }
    }

    // Stays empty after a failure, where the rows carry the reasons. w.op is empty when no drive
    // reached stopOne, and a general message then replaces a text such as "Stop CC Operation
    // Success".
    std::string description;
    if (!w.failure)
        description = w.op.empty() ? std::string(Resource::getInstance()->getMessage(w.request.pick(103)))
                                   : "Stop " + w.op + " Operation Success";
    else if (isOemTerminology())
        (*responseObject)["Legacy Message"] = json::String(getDriveLegend());
    handleOuput(w.failure ? 1 : 0, description);
    return w.result();
}
