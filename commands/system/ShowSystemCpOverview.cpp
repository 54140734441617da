// show all: the system overview with every drive that needs attention, by controller, in
// enclosure and slot order.
#include <cstdio>

#include "commands/system/ShowSystemCp.h"
#include "dispatch/ControllerAccess.h"
#include "dispatch/CpController.h"
#include "dispatch/CpControllerMgmt.h"
#include "dispatch/CtError.h"
#include "dispatch/RaidCpAccess.h"
#include "document/OemTerminology.h"
#include "log/DebugLog.h"
#include "model/PhysicalDevice.h"
#include "model/RaidManager.h"

namespace {

// The error text of a code, or fallback when the firmware has none.
std::string textOr(ShowSystemCp& cp, int code, const char* fallback) {
    // An empty description is the sign that the code has no text; cp is passed in because the
    // lookup is a member of the processor.
    std::string text = cp.getfwerrordescription(code);
    return text.empty() ? std::string(fallback) : text;
}

}  // namespace

// Builds the report in two passes over the same controllers: first the overview rows, then, if a
// RAID controller was met, its drives. The order matters, because the second pass skips
// controllers that the first one noted as busy.
int ShowSystemCp::ShwSystemOverview(CpController* controller, unsigned char count) {
    (void)controller;
    debugLog(3, "Entering ShowSystemCp::ShwSystemOverview");
    json::Object status, objectInfo, response, needAttention;
    json::Array raidRows, itRows;
    std::string errorText;
    bool raidMet = false;
    CtError* error = CtError::getInstance();

    debugLog(3, "ShowSystemCp::ShwSystemOverview - Getting headline");
    getHeadline(status);
    debugLog(3, "ShowSystemCp::ShwSystemOverview - Getting BasicSystemInfo");
    // The host members go into the processor's own response object, which is printed alone when
    // there are no controllers and otherwise merged into the full response.
    int result = GetBasicSystemInfo(count, *responseObject);
    debugLog(3, "ShowSystemCp::ShwSystemOverview - Getting BasicSystemInfo retCode:%d Count:%d", result, count);
    if (result != 0) {
        errorText = textOr(*this, result, "Failed to get Host Info");
        error->fillCommandStatus(result, errorText, objectInfo, status);
        // A failed host query does not end the report, so its text is cleared here to keep it out
        // of the statuses filled for the rows.
        errorText.clear();
    } else if (count == 0) {
        // The host block is the whole answer here; the code is still busy if a controller was busy
        // when numbered.
        fillReportStatus(0, errorText, status);
        printResponse(status, *responseObject);
        return reportBusy ? cpaccess::kControllerBusy : 0;
    }
    response.insertAll(*responseObject);
    // process passes a count of 0 for a null list, so this is reached only after a failed host
    // query, and result holds that query's code.
    if (controllers == nullptr) {
        error->fillCommandStatus(result, errorText, objectInfo, status);
        printResponse(status, *responseObject);
        return result;
    }

    // A controller whose row could not be read keeps the status failed, whatever follows.
    int failed = 0;
    std::string failedText;

    for (uint8_t i = 0; i < controllers->getCount(); ++i) {
        CpController* wrapper = controllers->get(i);
        if (wrapper == nullptr) continue;
        if (wrapper->getType() == ctrltype::kRaidFamily) {
            // Set before the row is read, so the drive pass runs even if each RAID row fails or
            // stays busy.
            raidMet = true;
            isVxController = 1;
            debugLog(3, "ShowSystemCp::ShwSystemOverview - Getting BasicCtrlInfo");
            result = watchedRow(ctrltype::kRaidFamily, wrapper, raidRows);
            debugLog(3, "ShowSystemCp::ShwSystemOverview - Getting BasicCtrlInfo retCode:%d", result);
            noteRowResult(wrapper, result, &failed, &failedText);
            // Filled from failed, not from result, so a good row after a bad one does not turn the
            // status back to success.
            error->fillCommandStatus(failed, errorText, objectInfo, status);
            if (!raidRows.empty()) response["System Overview"] = raidRows;
        } else if (const uint32_t type = libTypeOf(wrapper)) {
            debugLog(3, "ShowSystemCp::ShwSystemOverview - IT / IT3 - Getting BasicCtrlInfo");
            result = watchedRow(static_cast<unsigned char>(type), wrapper, itRows);
            debugLog(3, "ShowSystemCp::ShwSystemOverview - IT / IT3 - Getting BasicCtrlInfo retCode:%d", result);
            noteRowResult(wrapper, result, &failed, &failedText);
            error->fillCommandStatus(failed, errorText, objectInfo, status);
            if (!itRows.empty()) response["IT System Overview"] = itRows;
        }
    }
    if (failed != 0) errorText = failedText;

    if (raidMet) {
        debugLog(3, "ShowSystemCp::ShwSystemOverview - Getting NAPD Information");
        // Fills needAttention and, as a side effect, currentDrive, which the legend below relies
        // on.
        const int naResult = GetNAPdInfo(needAttention);
        if (naResult != 0)
            errorText =
                textOr(*this, naResult, isOemTerminology() ? "Failed to get Drive Info" : "Failed to get PD Info");
        debugLog(3, "ShowSystemCp::ShwSystemOverview - Building status JSON object");
        // A drive list failure takes over from a failed row, in code as in text. With a row result
        // of 5 and a drive result of 3, the report prints and returns 3.
        failed = naResult != 0 ? naResult : failed;
        fillReportStatus(failed, errorText, status);
        if (!raidRows.empty()) {
            response["System Overview"] = raidRows;
            // Goes in before the drive section on purpose: that section writes to the same member
            // and replaces this legend with its own.
            response[json::kLegacyMessage] = json::String(getSystemLegend());
        }
        if (!needAttention.empty()) {
            response["Need Attention"] = needAttention;
            // The legend comes from a drive object, so the drive that getCtrlNAPdInfo kept must
            // still be alive after the drive pass.
            if (currentDrive != nullptr) response[json::kLegacyMessage] = json::String(currentDrive->getPdLegend());
        }
    } else if (!itRows.empty()) {
        response["IT System Overview"] = itRows;
        response[json::kLegacyMessage] = json::String(getSystemLegend());
    }
    // The RAID branch has already put busy into the status. Without a RAID controller the rows
    // filled it directly, so a busy IT controller is written in here.
    if (!raidMet && reportBusy) fillReportStatus(failed, errorText, status);
    printResponse(status, response);
    return reportBusy ? cpaccess::kControllerBusy : failed;
}

// Stops at the first controller whose drives cannot be read and returns its code; drives gathered
// from the controllers before it stay in needAttention and are still printed.
int ShowSystemCp::GetNAPdInfo(json::Object& needAttention) {
    debugLog(3, "ShowSystemCp::GetNAPdInfo Entering");
    for (uint8_t i = 0; controllers != nullptr && i < controllers->getCount(); ++i) {
        CpController* wrapper = controllers->get(i);
        if (wrapper == nullptr) continue;
        json::Array drives;
        // Stays 0 for a controller the test below passes over, which then falls through with an
        // empty list and adds nothing.
        int result = 0;
        // A controller refused for its numbering has its status from its row already.
        // One whose row it stayed busy for is asked nothing more; one that stays busy for its
        // drives lists none of them, and the report answers busy.
        if (wrapper->getType() == ctrltype::kRaidFamily &&
            ctrlMgmt->numberingRefusal(wrapper->getController(), nullptr) == 0 && !rowWasBusy(wrapper)) {
            debugLog(3, "ShowSystemCp::GetNAPdInfo - Getting PD Info");
            cpaccess::startBusyWatch();
            result = getCtrlNAPdInfo(wrapper, drives);
            // Checks the watch as well as the result, since a busy read may not have reached the
            // return value.
            const bool busy = cpaccess::metBusy() || result == cpaccess::kControllerBusy;
            cpaccess::stopBusyWatch();
            debugLog(3, "ShowSystemCp::GetNAPdInfo - Getting PD Info retCode:%d", result);
            if (busy) {
                reportBusy = true;
                // Skips both the error return and the adding of drives, so a partial list is
                // dropped and the next controller is still asked.
                continue;
            }
        }
        if (result != 0) {
            debugLog(3, "ShowSystemCp::GetNAPdInfo - Failed - Exiting with retCode:%d", result);
            return result;
        }
        // A controller without such drives gets no member, so on a system with none the whole
        // "Need Attention" section is absent.
        if (!drives.empty()) {
            char name[50];
            // Uses the controller's own index, not the loop position; index 2 gives the member
            // "Controller 2".
            snprintf(name, sizeof(name), "Controller %d", raidcp::ctrlIndex(wrapper));
            needAttention[name] = drives;
        }
    }
    debugLog(3, "ShowSystemCp::GetNAPdInfo - Exiting with retCode:%d", 0);
    return 0;
}

// Gives -1 when there is no model or no list, and the model's own status when the list call fails.
// An empty list is a success that adds no rows.
int ShowSystemCp::getCtrlNAPdInfo(CpController* controller, json::Array& drives) {
    RaidManager* rm = raidcp::modelOf(controller);
    if (rm == nullptr) return -1;
    ArrayList<PhysicalDevice*>* pds = nullptr;
    const int32_t status = rm->getPdList(&pds);
    if (status != 0) return status;
    if (pds == nullptr) return -1;
    // Sorted before the walk, because rows are appended in list order and not sorted afterwards.
    sortDrivesByEnclSlot(pds);
    for (uint16_t i = 0; i < pds->getCount(); ++i) {
        PhysicalDevice* pd = pds->get(i);
        if (pd == nullptr) continue;
        // Preset to 0, so a drive is listed only if the call sets the flag.
        uint8_t attention = 0;
        pd->doesItNdAttn(&attention);
        if (!attention) continue;
        json::Object row;
        // Each listed drive overwrites the one before; any of them will do, as it serves only to
        // supply the legend.
        currentDrive = pd;
        pd->PdInfo(row);
        drives.append(row);
    }
    return 0;
}
