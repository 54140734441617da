// The deletion processor: VDs, EPD and JBOD drives one by one, or the whole configuration.
#include "commands/config/CpDelVD.h"

#include <vector>

#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "dispatch/ControllerAccess.h"
#include "dispatch/RaidCpAccess.h"
#include "document/OemTerminology.h"
#include "document/Resource.h"
#include "log/DebugLog.h"
#include "mfi/VdIdMfi.h"
#include "model/Adapter.h"
#include "model/RaidElementId.h"
#include "model/RaidManager.h"
#include "model/VirtualDisk.h"

namespace {

// deleteVd's answer for a drive that holds an operating system or file system.
const int kHasOsOrFs = 3333;

std::string message(uint32_t id) { return Resource::getInstance()->getMessage(id); }

// The messages of a kind sit side by side in the order VD, EPD, JBOD: base 20 gives 20 for a VD,
// 21 for an EPD and 22 for a JBOD drive. vdFlag wins over nonJbod, and a new base id needs all
// three neighbours in place.
uint32_t kindMessage(uint32_t vd, bool vdFlag, bool nonJbod) { return vdFlag ? vd : (nonJbod ? vd + 1 : vd + 2); }

}  // namespace

// Answers true only for a number that was named: a null command, no VD option at all and the "all"
// form each give false.
bool CpDelVD::ldSpecifiedOnCmdLine(uint16_t ld, CmdObject* cmd) {
    debugLog(3, "Entering CpDelVD::ldSpecifiedOnCmdLine");
    if (cmd == nullptr) return false;
    KeyValueQuery options(cmd->getKeyValueList());
    const uint32_t n = options.count(TOKEN_OBJ_VD);
    debugLog(4, "noOfLds value is %d", n);
    // The count is tested first because the first entry is dereferenced right after it.
    if (n == 0 || options.get(TOKEN_OBJ_VD, 0)->getIntValue() == TOKEN_OBJ_ALL) return false;
    for (uint32_t i = 0; i < n; ++i)
        if (options.get(TOKEN_OBJ_VD, i)->getUShortValue() == ld) return true;
    return false;
}

// Settles the final text by priority. A text passed with status 0 is kept, while one passed with a
// failure gives way to the firmware's description if the status has one. Callers may therefore
// pass a fallback text without checking for a firmware text themselves.
int CpDelVD::reportResult(int status, std::string text, bool vdFlag, bool nonJbodFlag) {
    const std::string fw = getfwerrordescription(status);
    if (status == 0 && text.empty()) {
        text = message(kindMessage(7, vdFlag, nonJbodFlag));
    } else if (status != 0 && text.empty()) {
        // With no text passed, an error recorded earlier wins over the firmware's description, and
        // the general failure message comes last. For a passed text the order differs: there the
        // firmware's description wins.
        if (lastErrorCode != 0 && !errorText->empty())
            text = *errorText;
        else if (!fw.empty())
            text = fw;
        else
            text = message(kindMessage(20, vdFlag, nonJbodFlag));
    } else if (status != 0 && !fw.empty()) {
        text = fw;
    }
    setError(status, text);
    handleOuput(status, text);
    return status;
}

// Prepares the model, sends the configuration form to process_vall, and otherwise collects the
// target numbers and deletes them one at a time. Refusals that concern one VD become rows in
// detailedStatusRows and the loop goes on; refusals that concern the whole command return through
// reportResult at once.
int CpDelVD::process(CpController* controller, CmdObject* cmd) {
    debugLog(3, "Entering CpDelVD::process");
    KeyValueQuery options(cmd->getKeyValueList());
    const bool vdCommand = options.count(TOKEN_OBJ_VD) != 0;
    const bool nonJbod = options.count(TOKEN_OBJ_JBOD) == 0;
    debugLog(4, "Initializing RAID Manager");
    if (currentRaidManager == nullptr) currentRaidManager = raidcp::modelOf(controller);
    RaidManager* model = currentRaidManager;
    Adapter* adapter = nullptr;
    if (model == nullptr) return -1;
    // Comes before the adapter and VD list are fetched, and process_vall relies on it too, since
    // it does not refresh on its own.
    model->refresh();
    if (model->getAdapter(&adapter) != 0 || adapter == nullptr) return -1;
    if (options.count(TOKEN_CONFIG) != 0) return process_vall(options);

    bool vdFlag = false, allFlag = false;
    if (validateVDorEPDList(controller, options, "Delete", &vdFlag, &allFlag) == -1) return printedResult();
    ArrayList<VirtualDisk*>* vds = nullptr;
    if (model->getVdList(&vds) != 0 || vds == nullptr) return reportResult(-1, "", vdCommand, nonJbod);
    model->sortVdList(vds);
    const uint16_t kindToken = vdCommand ? TOKEN_OBJ_VD : TOKEN_OBJ_EPD;
    // In all mode the VD list is walked by target id: deletions drop entries from it.
    std::vector<uint16_t> numbers;
    if (allFlag) {
        for (uint16_t i = 0; i < vds->getCount(); ++i) {
            // Entries without a VD id are left out, so the numbers may be fewer than the list's
            // count.
            VdId* id = vds->get(i) != nullptr ? dynamic_cast<VdId*>(vds->get(i)->getId()) : nullptr;
            if (id != nullptr) numbers.push_back(static_cast<uint8_t>(id->getId()));
        }
    } else {
        for (uint32_t i = 0; i < options.count(kindToken); ++i)
            numbers.push_back(options.get(kindToken, i)->getUShortValue());
    }
    debugLog(4, "logDrvCnt is %d", static_cast<int>(numbers.size()));

    // Decides how a cache VD refusal is answered: with several targets it becomes a row and the
    // rest are still tried, with a single one it ends the command.
    const bool several = options.count(TOKEN_OBJ_VD) > 1 || allFlag;
    const bool tiervane = options.count(TOKEN_TIERVANE) != 0, force = options.count(TOKEN_FORCE) != 0;
    const bool discard = options.count(TOKEN_DISCARDCACHE) != 0;
    std::vector<uint16_t> seen;
    bool failed = false, busy = false;
    for (size_t i = 0; i < numbers.size(); ++i) {
        const uint16_t n = numbers[i];
        json::Object row;
        // A number named twice is handled once. For "2, 2" the second pass would find VD 2 already
        // deleted, add a "not in use" row and turn a successful command into a failure.
        if (!allFlag) {
            bool repeated = false;
            for (uint16_t s : seen) repeated = repeated || s == n;
            seen.push_back(n);
            if (repeated) continue;
        }
        VdIdMfi id(n, VdIdMfi::kNoSeqNum);
        VirtualDisk* vd = nullptr;
        // The lookup runs only for a number in use; in every other case vd stays null and the next
        // test handles it.
        if (model->isTargetIdInUse(static_cast<uint8_t>(n), 0) == 1) model->getVd(&id, &vd);
        // A number in use without a VD behind it counts as not in use.
        if (vd == nullptr) {
            // In all mode a number that has gone since the list was read is passed over without a
            // row and without failing the command.
            if (allFlag) continue;
            crtDtldStatusForLdOp(static_cast<uint8_t>(n), "Delete", -1, message(kindMessage(90, vdFlag, nonJbod)), row,
                                 vdFlag, false);
            detailedStatusRows->append(row);
            failed = true;
            continue;
        }
        // A VD of the wrong kind fails the command only if it was named; in all mode it is merely
        // skipped.
        if (validateIsVDorEPD(vd, vdFlag, "Delete", allFlag, n, nonJbod) == -1) {
            if (!allFlag) failed = true;
            continue;
        }
        const char* label = vdFlag ? "VD" : (nonJbod ? "EPD" : "JBOD");
        // The row starts as a failure with code 0 and no text, so each path below overwrites only
        // what differs. "Success" is written in one place, after a completed delete.
        row[label] = json::Integer(n);
        row["Operation"] = json::String("Delete");
        row["Status"] = json::String("Failed");
        row["ErrCd"] = json::Integer(0);
        row["ErrMsg"] = json::String("-");

        // Not a plain yes or no: 0 lets the delete go on, 1 and 250 have texts of their own, and
        // any other value is treated as a firmware status and described as such.
        const int snapshot = vd->isSSCDld();
        if (snapshot != 0) {
            failed = true;
            if (snapshot == 1 || snapshot == 250) {
                row["ErrCd"] = json::Integer(-1);
                row["ErrMsg"] = json::String(snapshot == 1 ? "Snapshot is Enabled" : "Command failed by OS");
            } else {
                row["ErrCd"] = json::Integer(snapshot);
                row["ErrMsg"] = json::String(getfwerrordescription(snapshot));
            }
            detailedStatusRows->append(row);
            // 250 ends the loop, so the numbers after this one get no row; for the other values
            // the next number is tried.
            if (snapshot == 250) break;
            continue;
        }
        const bool cacheVd = vd->isVdSSCD() != 0;
        debugLog(4, "isSSCDld is set to %d", cacheVd ? 1 : 0);
        uint8_t sscSupported = 0;
        adapter->isSSCSupported(&sscSupported);
        // The options are the same for all targets, so this refusal comes at the first VD that
        // gets this far, before anything is deleted for it.
        if (tiervane && force) return reportResult(-1, "'force' option is not supported", true, true);
        if (tiervane) {
            std::vector<uint8_t> record;
            int32_t s = adapter->getSscdTargetIds(&record, static_cast<uint8_t>(id.getTargetId()));
            debugLog(4, "getSscdTargetIds returns %d", s);
            if (s != 0) return reportResult(1, "", true, true);
            if (!sscSupported) return reportResult(-1, "Tiervane is not supported", true, true);
            // The cache option fits only a cache VD. The branch further down covers the reverse, a
            // cache VD without the option, but only where the adapter supports the feature.
            if (vd->isVdSSCD() != 1) {
                if (several) {
                    row["ErrCd"] = json::Integer(-1);
                    row["ErrMsg"] = json::String(message(52));
                    detailedStatusRows->append(row);
                    failed = true;
                    continue;
                }
                return reportResult(-1, message(52), true, true);
            }
            if (discard) return reportResult(-1, message(54), true, true);
        } else if (sscSupported && cacheVd) {
            if (several) {
                row["ErrCd"] = json::Integer(-1);
                row["ErrMsg"] = json::String("option cc|tiervane missing");
                detailedStatusRows->append(row);
                failed = true;
                continue;
            }
            return reportResult(-1, "option cc|tiervane missing", true, true);
        }
        if (discard) {
            uint8_t supported = 0;
            if (adapter->isDiscardcacheSupported(&supported) != 0 || !supported)
                return reportResult(-1, message(53), vdFlag, nonJbod);
        }
        // Without force the partition scan decides; a scan that fails answers its own status.
        int r = 0;
        uint8_t osOrFs = 0;
        // With force the scan is skipped and both r and osOrFs stay 0, which leads straight to
        // deleteVd.
        if (!force) r = vd->hasOsOrFs(&osOrFs);
        if (r == 0)
            r = osOrFs != 0 ? kHasOsOrFs : model->deleteVd(&id, cacheVd ? 1 : 0, force ? 1 : 0, discard ? 1 : 0);
        debugLog(4, "deleteVd return value is %d", r);
        if (r != 0) {
            failed = true;
            std::string text;
            // The marker 3333 is internal, so it is turned into -1 before the row's code is set.
            // It is tested first to keep it from being looked up as a firmware status.
            if (r == kHasOsOrFs) {
                text = message(kindMessage(55, vdFlag, nonJbod));
                r = -1;
            } else if (!getfwerrordescription(r).empty()) {
                text = getfwerrordescription(r);
            } else if (r == -2) {
                text = std::string("Failed disassociating ") + Resource::getInstance()->getTerm(Resource::TERM_VD) +
                       " from OS";
            } else {
                text = message(kindMessage(20, vdFlag, nonJbod));
            }
            row["ErrMsg"] = json::String(text);
        } else if (cacheVd) {
            // An SSD-cache VD goes only once its cache is disassociated: the row stays "Failed"
            // with code 0 while the command itself succeeds.
            row["ErrMsg"] =
                json::String(isOemTerminology() ? "Disassociation may take some time and TVLD will be deleted Later."
                                                : "Disassociation may take some time and TVVD will be deleted Later.");
        } else {
            row["Status"] = json::String("Success");
        }
        // Written after the branches above because r may have been changed there.
        row["ErrCd"] = json::Integer(r);
        detailedStatusRows->append(row);
        // A busy controller deletes nothing more: the command answers busy.
        if (r == cpaccess::kControllerBusy) {
            busy = true;
            break;
        }
    }
    if (failed && isOemTerminology())
        (*responseObject)["Legacy Message"] = json::String("VD=Virtual Drive/Logical Drive\n ");
    // The empty text leaves the wording to reportResult: for a VD command, 0 gives message 7, and
    // -1 gives the recorded error, a firmware text or message 20. One failed target is enough for
    // -1, and busy outranks it.
    return reportResult(busy ? cpaccess::kControllerBusy : (failed ? -1 : 0), "", vdCommand, nonJbod);
}

// Clears the whole configuration in three steps: count the VDs, scan them for an operating system,
// then clear. No rows are written per VD; each outcome is a single result.
int CpDelVD::process_vall(KeyValueQuery& options) {
    debugLog(3, "Entering CpDelVD::process_vall");
    RaidManager* model = currentRaidManager;
    uint8_t count = 0;
    const int counted = model != nullptr ? model->getVdCount(&count) : -1;
    if (counted != 0) {
        debugLog(4, "getVdCount failed");
        // A busy controller has not said how many VDs it holds: the command answers busy.
        return reportResult(counted == cpaccess::kControllerBusy ? counted : -1, "", true, true);
    }
    debugLog(4, "logDrvCnt is %d", count);
    const bool force = options.count(TOKEN_FORCE) != 0;
    // Without VDs there is nothing to scan, but the configuration is still cleared.
    if (count != 0) {
        // A scan that fails answers its status (the firmware's text; busy where busy); force passes
        // over any other failed scan, as over a VD that holds data.
        uint8_t osOrFs = 0;
        const int s = model->isAnyVDhasOS(&osOrFs);
        // Statuses 12 and busy stop the command even with force. A scan status of 5, for example,
        // returns 5 without force and is ignored with it.
        if (s != 0 && (s == 12 || s == cpaccess::kControllerBusy || !force))
            return reportResult(s, message(20), true, true);
        if (osOrFs != 0 && !force) return reportResult(-1, message(55), true, true);
    }
    const int r = model->clearConfiguration(force ? 1 : 0);
    debugLog(4, "clearConfiguration return value is %d", r);
    // The configuration is gone but the VDs may still be known to the operating system.
    if (r == -2)
        return reportResult(
            -2,
            std::string("Failed disassociating ") + Resource::getInstance()->getTerm(Resource::TERM_VD) + " from OS",
            true, true);
    // Besides the usual result, this status puts a hint about the force option into the response.
    if (r == 102) {
        (*responseObject)["Legacy Message"] = json::String("Please use 'force' option");
        return reportResult(102, "", true, true);
    }
    if (r == 0) return reportResult(0, "Configuration cleared successfully", true, true);
    return reportResult(r, "", true, true);
}
