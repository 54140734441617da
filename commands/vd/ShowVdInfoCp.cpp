// The VD show processor: one table row and one status row per addressed logical drive.
#include "commands/vd/ShowVdInfoCp.h"

#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "dispatch/ControllerAccess.h"
#include "dispatch/CpController.h"
#include "dispatch/RaidCpAccess.h"
#include "document/OemTerminology.h"
#include "document/Resource.h"
#include "firmware/LdRecords.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"
#include "model/RaidManager.h"
#include "model/VirtualDisk.h"
#include "output/OutputSink.h"

namespace {

// Shows logical drives in one of five views, chosen once per run from the options. The run
// validates the request, sorts the drive list, and then resolves each index to a drive and reads
// what the view needs. The table and the status rows are filled side by side: a drive that could
// be read normally adds to both, a failed one only to the status rows. The detailed view bypasses
// the table and writes into the response object. After the loop the table is attached under a
// title that depends on the view, and the result code is derived from the flags gathered on the
// way.
enum class Mode { Progress, AutoBgi, Unmap, Detail, Plain };

// The first match wins, so an operation token beats the others: "all" together with "init" gives
// the progress view, not the detailed one.
Mode modeOf(KeyValueQuery& o) {
    if (o.count(TOKEN_INIT) || o.count(TOKEN_ERASE) || o.count(TOKEN_CC) || o.count(TOKEN_BGI) ||
        o.count(TOKEN_MIGRATE))
        return Mode::Progress;
    if (o.count(TOKEN_AUTOBGI)) return Mode::AutoBgi;
    if (o.count(TOKEN_UNMAP)) return Mode::Unmap;
    if (o.count(TOKEN_ALL)) return Mode::Detail;
    return Mode::Plain;
}

// Called only in progress mode, where modeOf has already found one of the five operation tokens.
// With the other four ruled out, erase is what remains. If several are present, the order here
// decides which one is shown.
uint8_t progressOp(KeyValueQuery& o) {
    if (o.count(TOKEN_INIT)) return ShowVdInfoCp::OP_INIT;
    if (o.count(TOKEN_CC)) return ShowVdInfoCp::OP_CC;
    if (o.count(TOKEN_BGI)) return ShowVdInfoCp::OP_BGI;
    if (o.count(TOKEN_MIGRATE)) return ShowVdInfoCp::OP_MIGRATE;
    return ShowVdInfoCp::OP_ERASE;
}

std::string tableTitle(const LdRequest& r) { return std::string(r.kindWord()) + " Operation Status"; }

}  // namespace

// The text is used only with a nonzero code; on success the message column holds "-" whatever was
// passed. Drive 3 with code -1 on a VD request gives VD 3, "Failed", -1 and the text.
void ShowVdInfoCp::addLdStatusRow(uint8_t ldNumber, int code, const std::string& text, json::Object& row, bool isVd,
                                  bool epdWording) {
    row[isVd ? "VD" : (epdWording ? "EPD" : "JBOD")] = json::Integer(ldNumber);
    row["Status"] = json::String(code == 0 ? "Success" : "Failed");
    row["ErrCd"] = json::Integer(code);
    row["ErrMsg"] = json::String(code != 0 ? text : "-");
}

int ShowVdInfoCp::validateIsVDorEPD(VirtualDisk* vd, bool isVd, bool all, uint8_t ldNumber, bool epdWording) {
    debugLog(3, "Entering ShowVdInfoCp::validateIsVDorEPD ldNumber=%d", ldNumber);
    const bool epd = vd->isVolumeEPD() != 0;
    // The two flags have opposite senses, so unequal means a match: an EPD (true) on an EPD
    // request (isVd false) passes, and so does a VD (false) on a VD request (true). Equal values
    // are the mismatch.
    if (epd != isVd) return 0;
    if (!all) {
        // Only mismatches get here. An EPD must have been named as a VD, and a VD must have been
        // named as an EPD or a JBOD, with the wording choosing between the last two messages.
        const uint32_t message = epd ? 90 : (epdWording ? 91 : 92);
        json::Object row;
        // An EPD named as a VD keeps the key "VD".
        addLdStatusRow(ldNumber, -1, Resource::getInstance()->getMessage(message), row, epd || isVd, epdWording);
        detailedStatusRows->append(row);
    }
    return -1;
}

int ShowVdInfoCp::run(CpController* cp, CmdObject* cmd) {
    debugLog(3, "Entering ShowVdInfoCp::process");
    KeyValueQuery options(cmd->getKeyValueList());
    const Mode mode = modeOf(options);
    LdRequest request;
    request.epdWording = options.count(TOKEN_OBJ_JBOD) == 0;
    // This is a member, so it is reset here to keep a second run on the same object from
    // inheriting the earlier result.
    plainRowProduced = false;
    VirtualDisk* lastDrive = nullptr;

    RaidManager* model = raidcp::modelOf(cp);
    if (model == nullptr) return handleOuput(-1, "Memory allocation failed");
    uint8_t ldCount = 0;
    int32_t status = model->getVdCount(&ldCount);
    if (status != 0) {
        // The run exits with the status of the list that could not be read.
        handleOuput(status, fwTextOr(status, "Failed to get information"));
        return status;
    }
    Adapter* adapter = nullptr;
    if (model->getAdapter(&adapter) != 0 || adapter == nullptr) {
        handleOuput(-1, "Failed to Communicate with the Controller");
        return -1;
    }
    uint32_t oem = 0;
    // The value only selects the legend and goes to the log, so a failed read falls back to 0
    // instead of stopping the show.
    if (adapter->getOem(&oem) != 0) oem = 0;
    debugLog(4, "Entering ShowVdInfoCp::process oem=%d", static_cast<int>(oem));
    // Asked once for the whole run. It decides whether the upper half of a progress word is read
    // as elapsed time or as seconds per percent.
    const bool pointInTime = adapter->isPointInTimeProgressSupported() == 1;

    // Sets isVd and all. The walk length, the message choice below and the kind check in the loop
    // all depend on them.
    if (validateVDorEPDList(cp, options, "Show", &request.isVd, &request.all) == -1) return printedResult();
    const uint32_t length = walkLength(options, request, ldCount);
    ArrayList<VirtualDisk*>* list = nullptr;
    if (model->getVdList(&list) != 0 || list == nullptr) {
        handleOuput(-1, Resource::getInstance()->getMessage(request.isVd ? 84 : 85));
        return -1;
    }
    model->sortVdList(list);
    debugLog(4, "Entering ShowVdInfoCp::process sortVdList");

    bool failed = false;
    // A drive that answered busy makes the show answer busy, whatever the later drives answer.
    bool busy = false;
    int32_t last = 0;
    std::string error;
    json::Array table;
    // Shared by all drives of the run. The mode is fixed before the loop, so each drive overwrites
    // the same keys and no value of the previous drive is left in its row.
    json::Object row;
    // Reports a failure for one drive without ending the walk. The failed flag stays set for the
    // rest of the run, so a single bad drive is enough for result code 1.
    auto fail = [&](uint8_t number, int code, const std::string& text) {
        json::Object statusRow;
        addLdStatusRow(number, code, text, statusRow, request.isVd, request.epdWording);
        detailedStatusRows->append(statusRow);
        failed = true;
        if (code == cpaccess::kControllerBusy) busy = true;
        error.clear();
    };
    auto succeed = [&](uint8_t number) {
        json::Object statusRow;
        addLdStatusRow(number, 0, "", statusRow, request.isVd, request.epdWording);
        detailedStatusRows->append(statusRow);
    };

    for (uint32_t i = 0; i < length; ++i) {
        debugLog(4, "Entering ShowVdInfoCp::process ldId=%d", static_cast<int>(i));
        LdEntry entry = resolve(model, list, options, request, i);
        const uint8_t n = entry.targetId;
        if (entry.kind == LdEntry::NotConfigured) {
            fail(n, -1, Resource::getInstance()->getMessage(request.pick(90)));
            continue;
        }
        // A drive that is configured but absent from the list is skipped without a status row and
        // without counting as a failure.
        if (entry.kind == LdEntry::NotListed) continue;
        VirtualDisk* vd = entry.vd;
        if (validateIsVDorEPD(vd, request.isVd, request.all, n, request.epdWording) == -1) {
            // With all drives addressed, meeting the other kind is no error. A named drive of the
            // wrong kind already got its row inside the check, so only the flag is set here.
            if (!request.all) failed = true;
            continue;
        }
        debugLog(4, "Entering ShowVdInfoCp::process processing the respective action on VD");
        switch (mode) {
            case Mode::Progress: {
                // Zeroed for each drive, so the row can't show leftovers of the previous one. The
                // nine 32-bit words give the call a 36-byte buffer.
                uint32_t words[9] = {};
                last = vd->getVdProgress(reinterpret_cast<uint8_t*>(words));
                if (last != 0) {
                    fail(n, last, fwTextOr(last, "Could not get the progress"));
                    break;
                }
                showVdOpProgress(n, words, progressOp(options), row, pointInTime, request.isVd, request.epdWording);
                table.append(row);
                succeed(n);
                break;
            }
            case Mode::AutoBgi: {
                uint8_t noBgi = 0;
                last = vd->getNoBgi(&noBgi);
                if (last != 0) {
                    fail(n, last, fwTextOr(last, "Failed to get AutoBGI Information"));
                    break;
                }
                row["VD"] = json::Integer(n);
                // The setting is stored negated: a nonzero value means that the automatic run is
                // off.
                row["AutoBGI"] = json::String(noBgi ? "OFF" : "ON");
                table.append(row);
                succeed(n);
                break;
            }
            case Mode::Unmap: {
                uint8_t supported = 0;
                last = adapter->isUnmapVDSupported(&supported);
                // Without the capability answer there is nothing to show.
                if (last != 0) return last;
                // This refusal is a -1 row and leaves last at 0, since the capability call itself
                // succeeded.
                if (supported != 1) {
                    fail(n, -1, "SCSI Unmap not supported.");
                    break;
                }
                uint8_t ctrlUnmap = 0, vdUnmap = 0;
                last = adapter->getScsiUnmap(&ctrlUnmap);
                if (last != 0) {
                    fail(n, last, fwTextOr(last, "Failed to get controller Unmap Configuration."));
                    break;
                }
                last = vd->getScsiUnmapConfig(&vdUnmap);
                if (last != 0) {
                    fail(n, last, fwTextOr(last, "Failed to get VD Unmap Configuration."));
                    break;
                }
                row["VD"] = json::Integer(n);
                // The drive's own setting counts only while the controller's is on: 0 and 1 give
                // "N/A", 1 and 1 give "Yes".
                row["Unmap Enabled"] = json::String(ctrlUnmap == 0 ? "N/A" : (vdUnmap ? "Yes" : "No"));
                table.append(row);
                succeed(n);
                break;
            }
            case Mode::Detail:
                // The drive adds its sections to the response object itself, so the table stays
                // empty in this mode and only the status row is added here.
                last = vd->getVdDetldInfo(*responseObject);
                if (last != 0) {
                    fail(n, last, fwTextOr(last, Resource::getInstance()->getMessage(86)));
                    break;
                }
                succeed(n);
                break;
            case Mode::Plain: {
                // The kind check lets an EPD through only when the request is not for VDs. The
                // plain table has no rows for such drives: a named one fails, and a walk over all
                // skips it silently.
                if (vd->isVolumeEPD()) {
                    if (!request.all)
                        fail(n, -1, Resource::getInstance()->getMessage(request.isVd ? 89 : request.pick(90)));
                    break;
                }
                json::Object plain;
                last = vd->getVdInfo(plain);
                if (last != 0) {
                    fail(n, last, fwTextOr(last, Resource::getInstance()->getMessage(request.pick(86))));
                    break;
                }
                // A successful read that filled nothing leaves no trace: no table row, no status
                // row and no failure.
                if (plain.empty()) break;
                succeed(n);
                table.append(plain);
                lastDrive = vd;
                // Also blocks the general legend after the loop, because the last listed drive
                // then supplies one of its own.
                plainRowProduced = true;
                break;
            }
        }
    }

    // Can hold in the other modes too, as only the plain view sets plainRowProduced. The two
    // places that write the legend therefore exclude each other.
    const bool textLegend = !plainRowProduced && isOemTerminology() && getGlobalOutputFormat() == 2;
    if (mode == Mode::Progress || mode == Mode::AutoBgi || mode == Mode::Unmap) {
        if (!table.empty()) (*responseObject)[tableTitle(request)] = table;
    } else if (mode == Mode::Plain && !table.empty()) {
        (*responseObject)["Virtual Drives"] = table;
        if (plainRowProduced && lastDrive != nullptr)
            (*responseObject)["Legacy Message"] = json::String(lastDrive->getVdLegend(oem));
    }
    if (textLegend) (*responseObject)["Legacy Message"] = json::String(getDriveLegend());
    handleOuput(failed ? 1 : 0, error);
    // The exit value follows the drive and adapter calls, not the rows: last is the status of the
    // latest call, and failures reported as a bare -1 don't change it.
    return busy ? cpaccess::kControllerBusy : last;
}
