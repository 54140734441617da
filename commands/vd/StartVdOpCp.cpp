// The start processor: initialisation, consistency check and erase.
#include "commands/vd/StartVdOpCp.h"

#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "commands/vd/LdOpWalk.h"
#include "dispatch/ControllerAccess.h"
#include "dispatch/RaidCpAccess.h"
#include "document/OemTerminology.h"
#include "document/Resource.h"
#include "firmware/LdRecords.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"
#include "model/RaidManager.h"
#include "model/VirtualDisk.h"

namespace {

// Starts an initialisation, consistency check, erase or migration on each addressed drive. The run
// validates the request, sorts the list and hands every matching drive to one start method. They
// share an LdOpWalk, which carries the options, the force flag, the last status and the failure
// flag. Each start method shown here asks the drive whether the operation is possible, applies its
// refusals, sends the command, and ends in exactly one failed or succeeded report. One drive's
// failure doesn't stop the others; the closing description is built from what the walk recorded.
struct EraseKind {
    uint16_t token;
    uint8_t code;
};
const EraseKind kEraseKinds[] = {{TOKEN_SIMPLE, 0}, {TOKEN_NORMAL, 1}, {TOKEN_THOROUGH, 2}, {TOKEN_STANDARD, 0x80}};

// One digit per bit of the uint8_t that receives the pattern; a ninth digit would shift the first
// one out.
const size_t kMaxPatternLength = 8;

}  // namespace

// Reads the digits from the most significant bit down: "101" goes through 1 and 2 to 5, and
// "00001111" gives 15. Leading zeros may be left out. On false the target keeps its old value.
bool StartVdOpCp::readErasePattern(const std::string& text, uint8_t* value) {
    if (text.empty() || text.size() > kMaxPatternLength) return false;
    uint8_t v = 0;
    for (char c : text) {
        if (c != '0' && c != '1') return false;
        v = static_cast<uint8_t>((v << 1) | (c - '0'));
    }
    *value = v;
    return true;
}

// True means the drive has been refused and its failure reported, so the caller must return
// without reporting again. A drive whose contents can't be determined is refused as well. The
// force option skips the query altogether.
bool StartVdOpCp::refusedForOsOrFs(LdOpWalk& w, VirtualDisk* vd, uint8_t id, const char* failure) {
    if (w.force) return false;
    uint8_t osOrFs = 0;
    const int32_t status = vd->hasOsOrFs(&osOrFs);
    if (status != 0) {
        w.last = status;
        w.failed(id, status, fwTextOr(status, failure));
        return true;
    }
    if (osOrFs == 0) return false;
    w.failed(id, -1, Resource::getInstance()->getMessage(w.request.pick(55)));
    return true;
}

void StartVdOpCp::startInit(LdOpWalk& w, VirtualDisk* vd, uint8_t id) {
    // Recorded before any check, because run builds its closing description from it.
    w.op = "INIT";
    uint8_t valid = 0;
    w.last = vd->isVdValidToStartInit(&valid);
    debugLog(4, "StartVdOpCp::process validToStartFastFGI=%d retVal=%d", valid, w.last);
    if (w.last != 0) return w.failed(id, w.last, fwTextOr(w.last, "Failed to start INIT"));
    // Two kinds of refusal are kept apart: a failed query reports its own status, while a query
    // that worked but answered no reports -1 and leaves w.last at 0.
    if (valid != 1) return w.failed(id, -1, "Start FGI not possible");
    if (refusedForOsOrFs(w, vd, id, "Failed to start INIT")) return;
    // The full variant has a check of its own on top of the general one. Both it and the fast
    // variant leave their result in w.last for the shared test below.
    if (w.options.count(TOKEN_FULL)) {
        uint8_t fullValid = 0;
        w.last = vd->isVdValidToFullFGInit(&fullValid);
        debugLog(4, "StartVdOpCp::process validToStartFullFGI=%d retVal=%d", fullValid, w.last);
        if (w.last != 0) return w.failed(id, w.last, fwTextOr(w.last, "Failed to start Full INIT"));
        if (fullValid != 1) return w.failed(id, -1, "Start FGI not possible");
        w.last = vd->startFullInit();
    } else {
        w.last = vd->startFastInit();
        debugLog(4, "StartVdOpCp::process startFastInit retVal=%d", w.last);
    }
    if (w.last != 0) return w.failed(id, w.last, fwTextOr(w.last, "Failed to start Init"));
    w.succeeded(id);
}

void StartVdOpCp::startCc(LdOpWalk& w, VirtualDisk* vd, uint8_t id) {
    w.op = "CC";
    uint8_t valid = 0;
    w.last = vd->isVdValidToStartCC(&valid);
    debugLog(4, "StartVdOpCp::process validToStartCC=%d retVal=%d", valid, w.last);
    if (w.last != 0) return w.failed(id, w.last, fwTextOr(w.last, "Failed to start CC"));
    if (valid != 1) return w.failed(id, -1, "Start CC not possible");
    uint8_t consistent = 0;
    w.last = vd->getConsistentState(&consistent);
    debugLog(4, "StartVdOpCp::process consistentState=%d retVal=%d", consistent, w.last);
    if (w.last != 0) return w.failed(id, w.last, fwTextOr(w.last, "Failed to start CC"));
    // A drive that isn't consistent is refused unless force is set; with force the check is
    // started all the same.
    if (consistent == 0 && !w.force) return w.failed(id, -1, std::string(w.request.kindWord()) + " not Initialized");
    w.last = vd->startCC();
    if (w.last != 0) return w.failed(id, w.last, fwTextOr(w.last, "Failed to start CC"));
    w.succeeded(id);
}

void StartVdOpCp::startErase(LdOpWalk& w, VirtualDisk* vd, uint8_t id) {
    w.op = "ERASE";
    VX_LD_PROGRESS progress = {};
    w.last = vd->getVdProgress(reinterpret_cast<uint8_t*>(&progress));
    // An unread record says nothing about a running erase.
    if (w.last != 0) return w.failed(id, w.last, fwTextOr(w.last, "Failed to start ERASE"));
    // Tested before the general permission, so a repeated request gets this specific message and
    // not just "not possible".
    if (progress.activeOps & kLdOpErase) return w.failed(id, -1, "Erase in progress");
    const int32_t allowed = vd->isStartSecureEraseAllowed();
    debugLog(4, "StartVdOpCp::process validToStartErase=%d ", allowed);
    // The return value is itself the answer, not a status. Anything but 1 refuses the erase,
    // including an error code.
    if (allowed != 1) return w.failed(id, -1, "Start ERASE not possible");
    uint8_t state = 0;
    const int32_t stateStatus = vd->getState(&state);
    if (stateStatus != 0) return w.failed(id, stateStatus, fwTextOr(stateStatus, "Failed to start ERASE"));
    if (state == kLdOffline) return w.failed(id, -1, "Invalid VD state");
    // Needs a value outside the code range, since 0 is a valid erase code.
    int kind = -1;
    // The first match in table order wins: if the simple and thorough tokens are both present,
    // code 0 is used.
    for (const EraseKind& k : kEraseKinds)
        if (kind < 0 && w.options.count(k.token)) kind = k.code;
    debugLog(4, "StartVdOpCp::process eraseType=%d ", kind);
    if (kind < 0) return w.failed(id, -1, "Invalid Erase option");
    // A pattern that wasn't given stays 0 and is still passed to the drive.
    uint8_t patterns[2] = {0, 0};
    const uint16_t patternTokens[2] = {TOKEN_ERASEPATTERN_A, TOKEN_ERASEPATTERN_B};
    for (int p = 0; p < 2; ++p) {
        KeyValue* kv = w.options.get(patternTokens[p], 0);
        if (kv == nullptr) continue;
        // Checked ahead of the parser to give excess length its own message; what the parser can
        // still reject is an empty text or a character other than 0 and 1.
        if (kv->getValue().size() > kMaxPatternLength) return w.failed(id, -1, "Erase pattern exceeds 8 bits");
        if (!readErasePattern(kv->getValue(), &patterns[p]))
            return w.failed(id, -1, "Erase pattern must be 1 to 8 digits of 0 and 1");
    }
    // Comes after all option checks, so a wrong erase type or pattern is reported even for a drive
    // that would be refused here. Nothing has been sent to start the erase up to this point.
    if (refusedForOsOrFs(w, vd, id, "Failed to start ERASE")) return;
    debugLog(4, "StartVdOpCp::process eraseType=%d erasePatternA=%x,erasePatternB=%x", kind, patterns[0], patterns[1]);
    w.last = vd->startSecureErase(static_cast<uint8_t>(kind), 0, patterns[0], patterns[1]);
    if (w.last != 0) return w.failed(id, w.last, fwTextOr(w.last, "Failed to start ERASE"));
    w.succeeded(id);
}

int StartVdOpCp::run(CpController* cp, CmdObject* cmd) {
    debugLog(3, "Entering StartVdOpCp::process");
    KeyValueQuery options(cmd->getKeyValueList());
    LdOpWalk w(*this, options);
    RaidManager* model = raidcp::modelOf(cp);
    if (model == nullptr) {
        handleOuput(-1, "Memory Allocation Failed");
        return -1;
    }
    Adapter* adapter = nullptr;
    int32_t status = model->getAdapter(&adapter);
    if (status != 0) {
        handleOuput(status, fwTextOr(status, "Failed to communicate with the controller"));
        return -1;
    }
    uint8_t ldCount = 0;
    status = model->getVdCount(&ldCount);
    if (status != 0) {
        // The output carries the status that was read, but the run returns -1.
        handleOuput(status, fwTextOr(status, "Start Operation failed"));
        return -1;
    }
    w.request.epdWording = options.count(TOKEN_OBJ_JBOD) == 0;
    debugLog(4, "StartVdOpCp::process isEPD=%d totVDCnt=%d", w.request.epdWording, ldCount);
    // Sets isVd and all, which the walk length and the kind check in the loop depend on. A
    // rejected request ends here, before any drive is touched.
    if (validateVDorEPDList(cp, options, "Start", &w.request.isVd, &w.request.all) == -1) return printedResult();
    const uint32_t length = walkLength(options, w.request, ldCount);
    debugLog(4, "StartVdOpCp::process allLDorEPD=%d", w.request.all);
    ArrayList<VirtualDisk*>* list = nullptr;
    if (model->getVdList(&list) != 0 || list == nullptr) {
        handleOuput(-1, Resource::getInstance()->getMessage(w.request.pick(100)));
        return -1;
    }
    model->sortVdList(list);

    for (uint32_t i = 0; i < length; ++i) {
        // A busy answer for the one before does not keep this one from its change.
        cpaccess::nextObject();
        LdEntry entry = resolve(model, list, options, w.request, i);
        if (entry.kind == LdEntry::NotConfigured) {
            addLdRow(w.request, entry.targetId, "", -1, Resource::getInstance()->getMessage(w.request.pick(90)));
            w.failure = true;
            continue;
        }
        // Skipped without a row or a failure, so a walk made up only of such drives still ends as
        // a success.
        if (entry.kind == LdEntry::NotListed) continue;
        if (validateIsVDorEPD(entry.vd, w.request.isVd, "", w.request.all, entry.targetId, w.request.epdWording) ==
            -1) {
            // The other kind is an error only for drives that were named; a walk over all drives
            // just passes them by.
            if (!w.request.all) w.failure = true;
            continue;
        }
        // One operation per drive, by fixed precedence: with both the init and the check token
        // present, only the initialisation is started.
        if (options.count(TOKEN_INIT)) {
            startInit(w, entry.vd, entry.targetId);
        } else if (options.count(TOKEN_CC)) {
            startCc(w, entry.vd, entry.targetId);
        } else if (options.count(TOKEN_ERASE)) {
            startErase(w, entry.vd, entry.targetId);
        } else if (options.count(TOKEN_MIGRATE)) {
            bool stop = false;
            int result = startMigrate(w, entry.vd, entry.targetId, &stop);
            // A stop ends the whole run at once. The remaining drives aren't visited, and the
            // closing handleOuput below is skipped.
            if (stop) return result;
        }
    }

    std::string description;
    if (!w.failure) {
        const std::string& op = w.op;
        // Empty if no drive got as far as a start method, for example when all were skipped.
        // Otherwise it names the latest operation, so "CC" gives "Start CC Operation Success".
        if (op.empty())
            description = Resource::getInstance()->getMessage(w.request.pick(103));
        else if (op == "INIT" || op == "CC" || op == "ERASE")
            description = "Start " + op + " Operation Success";
        else
            description =
                std::string("Start ") + Resource::getInstance()->getTerm(Resource::TERM_RECON) + " Operation Success";
    } else if (isOemTerminology()) {
        (*responseObject)["Legacy Message"] = json::String(getDriveLegend());
    }
    // After a failure the description stays empty, as the reasons are in the rows of the drives
    // concerned.
    handleOuput(w.failure ? 1 : 0, description);
    return w.result();
}
