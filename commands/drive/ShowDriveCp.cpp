// The drive show processor: one view per run, one "Detailed Status" row per drive.
#include "commands/drive/ShowDriveCp.h"

#include <cstdio>
#include <string>
#include <utility>

#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/drive/DriveCpCommon.h"
#include "dispatch/ControllerAccess.h"
#include "dispatch/RaidCpAccess.h"
#include "dispatch/SpareInfo.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"
#include "model/PhysicalDevice.h"
#include "model/RaidManager.h"
#include "model/VirtualDisk.h"
#include "output/CtMessage.h"
#include "output/OutputSink.h"

namespace {

// Shows the selected drives in one of five views. process lists the drives, picks the view once
// from the options and then walks the list, filling the response object directly or collecting
// rows in responseArray. The JBOD and table views publish the collected rows under a heading when
// the walk reaches its last drive, so they depend on that position. Failures are gathered in
// overall as a byte while the walk continues, and drives that could not be read turn the final
// answer into busy.
const uint32_t kAllSlots = 705;
const uint16_t kJbodState = 0x40;
const uint32_t kPohWaitMessage = 0x37240;

// The JBOD view has two forms, a list and a detailed one, told apart by jbodDetailed and not by a
// value here.
enum class View { Table, Detail, Poh, KeyId, Jbod };

}  // namespace

// Sets the default name; process replaces it for the power-on hours and JBOD views and for
// selections without any disk.
ShowDriveCp::ShowDriveCp() { *operationName = "Show Drive Information"; }

int ShowDriveCp::process(CpController* controller, CmdObject* cmd) {
    debugLog(3, "Entering ShowDriveCp::process");
    if (cmd == nullptr) return handleOuput(-1, "");
    RaidManager* rm = loadModel(controller);
    if (rm == nullptr) return handleOuput(-1, "Memory Allocation Failed.");
    KeyValueQuery options(cmd->getKeyValueList());
    const uint8_t ctrl = getCurrentCtrlId();

    if (options.count(TOKEN_KEYID) > 0) {
        Adapter* adapter = nullptr;
        uint8_t secured = 0;
        // Key ids need security switched on. An adapter that cannot be had, or a failed query,
        // counts as disabled, and the command ends before any drive is listed.
        if (rm->getAdapter(&adapter) != 0 || adapter == nullptr || adapter->isSecurityEnabled(&secured) != 0 ||
            secured == 0) {
            char text[64];
            std::snprintf(text, sizeof(text), "On Controller %d, Security is disabled.", ctrl);
            return handleOuput(-1, text);
        }
    }

    drivecp::DriveList drives = drivecp::newDriveList();
    int listed = extractDriveList(controller, cmd, drives.get());
    debugLog(4, "extractDriveList called and the drive count=%d", drives->listCount());
    // Drives whose records answered busy have their busy rows: the drives read are shown, and the
    // show answers busy.
    const bool unreadSelected = listed == cpaccess::kControllerBusy && !detailedStatusRows->empty();
    // A selection that finds nothing fails, also on a controller without drives.
    if (listed != 0 && !unreadSelected) return handleOuput(listed, "No drive found!");

    View view = View::Table;
    // The first option found decides: all given together with jbod yields the detail view, and
    // none of the four leaves the table.
    if (options.count(TOKEN_ALL) > 0)
        view = View::Detail;
    else if (options.count(TOKEN_POH) > 0)
        view = View::Poh;
    else if (options.count(TOKEN_KEYID) > 0)
        view = View::KeyId;
    else if (options.count(TOKEN_JBOD) > 0)
        view = View::Jbod;
    KeyValue* firstSlot = options.get(TOKEN_OBJ_SLOT, 0);
    const bool allSlots = firstSlot != nullptr && firstSlot->getUIntValue() == kAllSlots;
    KeyValue* jbodValue = options.get(TOKEN_JBOD, 0);
    // Only the value 1 asks for details; the option without a value, or with another one, gives
    // the list.
    const bool jbodDetailed = jbodValue != nullptr && jbodValue->getValue() == "1";

    // 255 is -1 as a byte, so rows left by the listing make the whole show fail even if each drive
    // read is shown well.
    uint8_t overall = detailedStatusRows->empty() ? 0 : 255;
    uint8_t nonDisk = 0;
    std::string legend;
    bool jbodDetailShown = false;
    const uint16_t count = drives->listCount();
    for (uint16_t j = 0; j < count; ++j) {
        PhysicalDevice* pd = drives->get(j);
        drivecp::DriveAddress at = drivecp::addressOf(ctrl, pd);
        uint8_t type = 0;
        pd->getDeviceType(&type);
        // Counts devices of nonzero type; the table view compares it with the number of drives.
        if (type != 0) ++nonDisk;
        uint32_t epd = 0;
        pd->isPdEpd(&epd);
        uint16_t state = 0;
        pd->getFwState(&state);
        json::Object row;
        // True for the final drive only: with three drives, at j = 2. The collected rows are
        // published there.
        const bool last = j + 1 == count;

        switch (view) {
            case View::Detail: {
                debugLog(4, "Processing details of the drive %s for TOKEN_ALL", at.path.c_str());
                int32_t code = pd->PdInfoDetail(*responseObject);
                if (pd->isGlobalHSP() || pd->isDedicatedHSP()) {
                    const std::string word = drivecp::spareWord();
                    char title[96];
                    // A drive without an enclosure has no /e part in its title, so on controller 0
                    // slot 3 begins with "Drive /c0/s3".
                    if (at.enclId == drivecp::kNoEnclosure)
                        std::snprintf(title, sizeof(title), "Drive /c%d/s%d %s Information", ctrl, at.slot,
                                      word.c_str());
                    else
                        std::snprintf(title, sizeof(title), "Drive /c%d/e%d/s%d %s Information", ctrl, at.enclId,
                                      at.slot, word.c_str());
                    json::Object spare;
                    code = getPdSpareInfo(pd, spare);
                    if (code != 0) {
                        addDriveStatusRow(at.path, "Failed to get " + word + " Information", code);
                        overall = drivecp::failByte(code);
                    } else {
                        (*responseObject)[title] = spare;
                        addDriveStatusRow(at.path, "-", 0);
                    }
                } else {
                    addDriveStatusRow(at.path, "-", code);
                    if (code != 0) overall = drivecp::failByte(code);
                }
                break;
            }
            case View::Poh: {
                debugLog(4, "Processing details of the drive %s for TOKEN_POH", at.path.c_str());
                std::string errorText;
                uint64_t hours = 0;
                int32_t code;
                if (options.count(TOKEN_IGNORESELFTEST) > 0) {
                    code = pd->getPDPowerOnHours(&hours, &errorText, 1);
                } else {
                    // The notice is printed at once and not put into the response, so it is kept
                    // to the text format.
                    if (getGlobalOutputFormat() == kOutputText) printMessage(kPohWaitMessage);
                    code = pd->getPDPowerOnHours(&hours, &errorText, 0);
                }
                *operationName = "Show Drive's Accumulated power on hours Info";
                if (code != 0) {
                    overall = drivecp::failByte(code);
                    // The text delivered by the call is preferred, and the general text for the
                    // code only fills in when it is empty.
                    addDriveStatusRow(at.path, errorText.empty() ? drivecp::fwText(*this, code) : errorText, code);
                } else {
                    json::Object entry;
                    entry["Drive-ID"] = json::String(at.path);
                    entry["POH"] = json::Integer(static_cast<long>(static_cast<uint32_t>(hours)));
                    responseArray->append(entry);
                    addDriveStatusRow(at.path, "-", 0);
                }
                break;
            }
            case View::KeyId: {
                debugLog(4, "Processing details of the drive %s for TOKEN_KEYID", at.path.c_str());
                // Zeroed first, because the bytes are read below as a C string and need a
                // terminator after whatever getKeyID writes.
                uint8_t key[257] = {};
                int32_t code = pd->getKeyID(key);
                if (code != 0) {
                    overall = drivecp::failByte(code);
                    addDriveStatusRow(at.path, drivecp::fwText(*this, code), code);
                } else {
                    json::Object entry;
                    entry["Drive-ID"] = json::String(at.path);
                    entry["Key-ID"] = json::String(reinterpret_cast<char*>(key));
                    responseArray->append(entry);
                    addDriveStatusRow(at.path, "-", 0);
                }
                break;
            }
            case View::Jbod: {
                *operationName = "Show JBOD Information";
                VirtualDisk* vd = nullptr;
                pd->getPdVdConfig(&vd);
                // The volume describes an exposed drive, while a drive in the JBOD state without
                // the exposed flag is described from its own record.
                if (epd != 0 && vd != nullptr) {
                    if (jbodDetailed) {
                        // Details go straight into the response object and leave responseArray
                        // empty, so this flag keeps the answer that there are no JBODs from being
                        // given at the end.
                        jbodDetailShown = true;
                        uint8_t code = drivecp::failByte(vd->getJbodDetldInfo(*responseObject));
                        addDriveStatusRow(at.path, "-", code);
                        if (code != 0) overall = code;
                    } else {
                        uint8_t code = drivecp::failByte(vd->JbodInfoRow(row));
                        // Each JBOD overwrites the legend, so the one published belongs to the
                        // last JBOD row added.
                        legend = vd->getJbodEpdLegend(0);
                        responseArray->append(std::move(row));
                        if (code != 0) overall = code;
                        addDriveStatusRow(at.path, "-", code);
                    }
                } else if (epd == 0 && state == kJbodState) {
                    uint8_t code = drivecp::failByte(pd->PdInfoRow(row));
                    legend = pd->getJbodLegend();
                    responseArray->append(std::move(row));
                    if (code != 0) overall = code;
                    addDriveStatusRow(at.path, "-", code);
                } else if (!allSlots) {
                    // Reached only when slots were picked individually. With all slots selected,
                    // drives that are not JBODs are passed over without a row or a failure.
                    addDriveStatusRow(at.path, "Drive is not a JBOD", -1);
                    overall = 255;
                }
                // Tested after the branches, so the list is also published when the last drive
                // itself added no row to it.
                if (last && !responseArray->empty()) {
                    (*responseObject)["JBOD List"] = *responseArray;
                    (*responseObject)["Legacy Message"] = json::String(legend);
                }
                break;
            }
            case View::Table:
                debugLog(4, "Processing details of the drive %s for TOKEN_SHOW", at.path.c_str());
                // Devices of type 1 are left out of the table and get no status row.
                if (type != 1) {
                    int32_t code = pd->PdInfo(row);
                    responseArray->append(std::move(row));
                    addDriveStatusRow(at.path, "-", code);
                    if (code != 0) overall = drivecp::failByte(code);
                    if (last) {
                        (*responseObject)["Drive Information"] = *responseArray;
                        (*responseObject)["Legacy Message"] = json::String(pd->getPdLegend());
                    }
                }
                // Can hold only at the last drive, once each one had a nonzero type: with two such
                // devices the counter goes 1, 2 and matches at the second.
                if (nonDisk == count) {
                    *operationName =
                        "For tape drives use \"/cx/eall/sall show all\" or \"/cx/sall show all\". Show Drive Info";
                    overall = 255;
                }
                break;
        }
    }
    // Comes before the other answers, since with drives left unread neither overall nor a missing
    // JBOD says enough about the selection.
    if (unreadSelected) return handleOuput(cpaccess::kControllerBusy, cpaccess::kControllerBusyText);
    // Three drives without a JBOD among them, selected through all slots, add no rows and no
    // failure, so this text is what the user gets, with overall still 0.
    if (view == View::Jbod && responseArray->empty() && !jbodDetailShown)
        return handleOuput(overall, "No JBODs have been configured");
    return handleOuput(overall, "");
}
