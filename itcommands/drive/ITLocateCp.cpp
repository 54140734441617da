// The drive locate of IT-family adapters, shared by the start and the stop processor.
#include "itcommands/drive/ITLocateCp.h"

#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/common/ITBytes.h"
#include "commands/common/ITUtils.h"
#include "firmware/QxLibCmd.h"
#include "log/DebugLog.h"

using namespace itbytes;

int ITLocateCp::sendLocate(uint8_t type, uint32_t libCtrlId, uint16_t deviceId, uint8_t command) {
    return ITUtils::send(type, QX_CMDTYPE_PD, command, libCtrlId, nullptr, 0, static_cast<uint8_t>(deviceId),
                         static_cast<uint8_t>(deviceId >> 8));
}

int ITLocateCp::locateDrives(CpController* cpController, CmdObject* cmd, const Texts& texts) {
    debugLog(3, "%s", texts.entering);
    KeyValueQuery options(cmd->getKeyValueList());
    if (options.count(TOKEN_LOCATE) == 0) return handleOuput(-1, "Unsupported command");
    ArrayList<unsigned short> drives;
    int listed = qxExtractDriveList(cpController, cmd, &drives);
    if (listed != 0 && drives.getCount() == 0) return handleOuput(notFoundStatus(listed), notFoundText(listed));
    // Drives named but not found already have their rows: the command fails whatever follows.
    int status = detailedStatusRows->empty() ? 0 : 255;
    debugLog(4, texts.driveCount, drives.getCount());
    const ITTarget t = ITUtils::targetOf(cpController);
    for (uint32_t i = 0; i < drives.getCount(); ++i) {
        const uint16_t id = drives.get(i);
        uint8_t pd[ITUtils::kPdInfoSize] = {0};
        int read = ITUtils::getPdInfo(t.type, t.ctrlId, id, pd, 1);
        if (read != 0) {
            status = read;
            continue;
        }
        if (pd[165] != 0) continue;
        const int result = locateStep(t.type, t.ctrlId, id);
        addDriveStatusRow(itDrivePath(t.index, rd16(pd, 256), pd[259]), "-", result);
        if (result != 0) status = result;
    }
    showDetailedStatus = true;
    if (status != 0) return handleOuput(status, "");
    return handleOuput(0, texts.succeeded);
}
