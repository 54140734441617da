// The drive show processor of IT-family adapters.
#include "itcommands/drive/ITShwDrvCp.h"

#include <cstdio>
#include <memory>
#include <string>

#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/common/ITBytes.h"
#include "commands/common/ITUtils.h"
#include "dispatch/ControllerAccess.h"
#include "dispatch/CpController.h"
#include "log/DebugLog.h"

namespace {

const int kStatusMissing = 255;

}  // namespace

ITShwDrvCp::ITShwDrvCp() { *operationName = "Show Drive Information"; }

int ITShwDrvCp::process(CpController* cpController, CmdObject* cmd) {
    debugLog(3, "Entering ITShwDrvCp::process");
    KeyValueQuery options(cmd->getKeyValueList());
    if (options.count(TOKEN_KEYID) > 0 || options.count(TOKEN_POH) > 0) return handleOuput(-1, "Un-supported command");
    ArrayList<unsigned short> drives(16);
    int listed = qxExtractDriveList(cpController, cmd, &drives);
    if (listed != 0) {
        // A list the library could not give is a failure; an answer the resolution printed keeps its status.
        handleOuput(listed > 0 ? listed : 0, notFoundText(listed));
        return answerFailed ? (listed > 0 ? listed : -1) : 0;
    }
    const bool allSlots = firstIsAll(options, TOKEN_OBJ_SLOT);
    const bool allEnclosures = firstIsAll(options, TOKEN_OBJ_ENCLOSURE);
    const bool showAll = options.count(TOKEN_ALL) > 0;
    int status = detailedStatusRows->empty() ? 0 : kStatusMissing;
    debugLog(4, "ITShwDrvCp::process - Drive count:%d", drives.getCount());
    const ITTarget t = ITUtils::targetOf(cpController);
    Controller* controller = cpController->getController();
    json::Array rows;
    uint32_t tapes = 0;
    uint32_t shown = 0;
    for (uint32_t i = 0; i < drives.getCount(); ++i) {
        const uint16_t deviceId = drives.get(i);
        uint8_t info[ITUtils::kPdInfoSize] = {0};
        int read = ITUtils::getPdInfo(t.type, t.ctrlId, deviceId, info, 1);
        debugLog(4, "Entering ITShwDrvCp::process  called getPdInfo with pdDeviceID=%d retCode=%d devType=%d", deviceId,
                 read, info[165]);
        if (read != 0) {
            status = read;
            continue;
        }
        ++shown;
        const std::string path = itDrivePath(t.index, itbytes::rd16(info, 256), info[259]);
        if (info[165] == 1) ++tapes;
        if (showAll) {
            debugLog(4, "Entering ITShwDrvCp::process  processing show all for pdDeviceID=%d ", deviceId);
            int report = ITUtils::qxPdInfoDetail(controller, *responseObject, deviceId, std::string(), 0);
            addDriveStatusRow(path, "-", report);
            if (report != 0) status = report;
            continue;
        }
        debugLog(4, "Entering ITShwDrvCp::process  processing show for pdDeviceID=%d ", deviceId);
        if (info[165] == 1) continue;
        json::Object row;
        uint8_t isEnclosure = 0;
        uint64_t logicalId = 0;
        int report = ITUtils::qxGetPdInfo(t.type, t.ctrlId, deviceId, row, &isEnclosure, &logicalId);
        if (isEnclosure == 1) continue;
        // A row whose drive record could not be read holds nothing: its status row says why.
        if (!row.empty()) rows.append(row);
        addDriveStatusRow(path, "-", report);
        if (report != 0) status = report;
    }
    if (!showAll && !rows.empty()) {
        (*responseObject)["Drive Information"] = rows;
        (*responseObject)["Legacy Message"] = json::String(ITUtils::getPdLegend());
    }
    if (drives.getCount() == 0) {
        const int none = allSlots && allEnclosures ? 0 : kStatusMissing;
        return handleOuput(none, "No drive found!");
    }
    if (!showAll && status == 0 && shown != 0 && tapes == shown) {
        *operationName = "For tape drives use \"/cx/eall/sall show all\" . Show Drive Info";
        status = kStatusMissing;
    }
    debugLog(3, "Exiting ITShwDrvCp::process");
    // A drive record that failed for a page read names that read.
    return handleOuput(status, cpaccess::namedReadLine(status, t.index));
}
