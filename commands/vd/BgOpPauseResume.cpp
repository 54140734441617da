// The pause and resume processors over their shared walk.
#include "commands/vd/BgOpPauseResume.h"

#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "commands/vd/LdOpWalk.h"
#include "commands/vd/ResumeVdOpCp.h"
#include "commands/vd/SuspendVdOpCp.h"
#include "dispatch/ControllerAccess.h"
#include "dispatch/RaidCpAccess.h"
#include "document/OemTerminology.h"
#include "document/Resource.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"
#include "model/RaidManager.h"
#include "model/VirtualDisk.h"

namespace {

// Pauses or resumes the consistency check or background initialisation of the VDs a command
// selects; both processors hand one function a constant table of texts and model calls. Checks of
// the model, the adapter, its support and the VD list come first, and a failure there ends the
// command. After that a VD that fails does not stop the walk. The walk state w gathers the last
// status, the failure and busy flags and the operation's name, and the closing message and the
// returned result are drawn from it.
const BgOpTexts kPause = {"Pause",
                          "Memory Allocation Failed",
                          "Pause Operation failed",
                          "Failed to Communicate with the Controller",
                          true,
                          nullptr,
                          nullptr,
                          &VirtualDisk::validToSuspendCCBGI,
                          &VirtualDisk::suspendCCBGI,
                          "Failed to Pause CC",
                          "Failed to Pause BGI",
                          "Pause CC not possible",
                          "Pause BGI not possible",
                          nullptr,
                          "Pause CC Operation Success",
                          "Pause BGI Operation Success"};

// The resume texts say "VD" in either terminology.
const BgOpTexts kResume = {"Resume",
                           "Resume Operation failed",
                           "Resume Operation failed",
                           "Resume Operation failed",
                           false,
                           "Resume Vd Operation failed",
                           "Invalid VD number",
                           &VirtualDisk::validToResumeCCBGI,
                           &VirtualDisk::resumeCCBGI,
                           "Failed to Resume CC",
                           "Failed to resume BGI",
                           "Resume CC not possible",
                           "Resume BGI not possible",
                           "Resume VD Operation Success",
                           "Resume CC Operation Success",
                           "Resume BGI Operation Success"};

}  // namespace

int SuspendVdOpCp::run(CpController* cp, CmdObject* cmd) { return runPauseResume(*this, cp, cmd, kPause); }
int ResumeVdOpCp::run(CpController* cp, CmdObject* cmd) { return runPauseResume(*this, cp, cmd, kResume); }

int runPauseResume(LdCpBase& cp, CpController* controller, CmdObject* cmd, const BgOpTexts& t) {
    // logSupport is true only in the pause table, so here it also tells which of the two
    // processors is running.
    debugLog(3, "Entering %sVdOpCp::process", t.logSupport ? "Suspend" : "Resume");
    Resource* res = Resource::getInstance();
    KeyValueQuery options(cmd->getKeyValueList());
    LdOpWalk w(cp, options);
    RaidManager* model = raidcp::modelOf(controller);
    if (model == nullptr) {
        cp.handleOuput(-1, t.noModel);
        return -1;
    }
    Adapter* adapter = nullptr;
    int32_t status = model->getAdapter(&adapter);
    if (status != 0 || adapter == nullptr) {
        cp.handleOuput(-1, cp.fwTextOr(status, t.failedFallback));
        return -1;
    }
    uint8_t supported = 0;
    status = adapter->isSuspendResumeBGOpsSupported(&supported);
    if (t.logSupport) debugLog(4, "SuspendVdOpCp::process supportedSRdBGOps=%d retCode=%d", supported, status);
    if (status != 0) {
        cp.handleOuput(-1, cp.fwTextOr(status, t.supportFallback));
        return -1;
    }
    if (supported != 1) {
        cp.handleOuput(-1, "Not supported by FW");
        return -1;
    }
    uint8_t ldCount = 0;
    status = model->getVdCount(&ldCount);
    if (status != 0) {
        cp.handleOuput(-1, cp.fwTextOr(status, t.failedFallback));
        return -1;
    }
    // This call is given w.request.isVd and w.request.all to fill, so it has to precede walkLength
    // and resolve, which take w.request. On -1 no further output is made here, unlike the failures
    // above.
    if (cp.validateVDorEPDList(controller, options, t.verb, &w.request.isVd, &w.request.all) == -1)
        return VWCliRootCp::printedResult();
    const uint32_t length = LdCpBase::walkLength(options, w.request, ldCount);
    ArrayList<VirtualDisk*>* list = nullptr;
    if (model->getVdList(&list) != 0 || list == nullptr) {
        cp.handleOuput(-1, t.noListText != nullptr ? t.noListText : res->getMessage(111));
        return -1;
    }
    // Sorted once before the walk, because resolve takes the list together with the index i, and a
    // later reorder could change what an index refers to.
    model->sortVdList(list);
    const bool cc = options.count(TOKEN_CC) > 0;

    for (uint32_t i = 0; i < length; ++i) {
        // A busy answer for the one before does not keep this one from its change.
        cpaccess::nextObject();
        LdEntry entry = LdCpBase::resolve(model, list, options, w.request, i);
        const uint8_t id = entry.targetId;
        if (entry.kind == LdEntry::NotConfigured) {
            // The name is emptied while failed() runs, since no operation was tried on this VD,
            // then put back so that the test of w.op after the loop still sees what earlier VDs
            // left.
            const std::string op = w.op;
            w.op.clear();
            w.failed(id, -1, t.invalidNumber != nullptr ? t.invalidNumber : res->getMessage(90));
            w.op = op;
            continue;
        }
        if (entry.kind == LdEntry::NotListed) continue;
        // Under all, an entry that does not pass is skipped quietly; when VDs were named, it makes
        // the whole command fail.
        if (cp.validateIsVDorEPD(entry.vd, w.request.isVd, "", w.request.all, id, false) == -1) {
            if (!w.request.all) w.failure = true;
            continue;
        }
        w.op = cc ? "CC" : "BGI";
        uint8_t valid = 0;
        // A nonzero status means the question itself failed. Status 0 with valid 0 on a CC pause
        // gives "Pause CC not possible", and only status 0 with valid 1 goes on to send the
        // request.
        w.last = (entry.vd->*t.valid)(&valid);
        if (t.logSupport) debugLog(4, "SuspendVdOpCp::process validToSuspendCCBGI=%d retVal=%d", valid, w.last);
        if (w.last != 0) {
            w.failed(id, -1, cp.fwTextOr(w.last, cc ? t.failedCc : t.failedBgi));
        } else if (valid != 1) {
            w.failed(id, -1, cc ? t.notPossibleCc : t.notPossibleBgi);
        } else {
            // Overwrites the status of the validity check, so the busy test below looks at
            // whichever call was made last.
            w.last = (entry.vd->*t.request)();
            if (w.last != 0)
                w.failed(id, -1, cp.fwTextOr(w.last, cc ? t.failedCc : t.failedBgi));
            else
                w.succeeded(id);
        }
        // The rows say -1; a busy answer still makes the walk answer busy.
        if (w.last == cpaccess::kControllerBusy) w.busy = true;
    }

    std::string message;
    if (!w.failure) {
        // No failure and no name means that no VD reached the validity check, for instance when
        // length is 0.
        if (w.op.empty())
            message = t.successWithoutOp != nullptr ? t.successWithoutOp : res->getMessage(114);
        else
            message = cc ? t.successCc : t.successBgi;
    } else if (isOemTerminology()) {
        (*cp.responseData())["Legacy Message"] = json::String(getDriveLegend());
    }
    cp.handleOuput(w.failure ? 1 : 0, message);
    return w.result();
}
