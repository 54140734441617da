// The erase command of an IT-family adapter.
#include "itcommands/controller/ITEraseCp.h"

#include "access/QuarrixItDp.h"
#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/common/ITUtils.h"
#include "dispatch/DispatchOutput.h"
#include "log/DebugLog.h"

namespace {
const uint8_t kClearCtrlFlash = 45;
const uint8_t kRegionPersistentPages = 3;
}  // namespace

int ITEraseCp::process(CpController* cpController, CmdObject* cmd) {
    debugLog(3, "Entering ITEraseCp::process");
    const ITTarget t = ITUtils::targetOf(cpController);
    QuarrixItDp* provider = QuarrixItDp::getInstance(t.type);
    if (provider == nullptr) return handleOuput(-1, "Failed to get Quarrix data provider");
    KeyValueQuery options(cmd->getKeyValueList());
    if (options.count(TOKEN_PERCONFPAGE) == 0) return handleOuput(-1, "Unsupported erase option");
    QxLibCmdParam packet = makeLibPacket(QX_CMDTYPE_CONTROLLER, kClearCtrlFlash, t.ctrlId, nullptr, 0);
    packet.cmdParam_1b[0] = kRegionPersistentPages;
    packet.cmdParam_1b[16] = 2;  // the 32-bit parameter at byte 24
    debugLog(4, "ITEraseCp::process - Erase option:%d", kRegionPersistentPages);
    printDispatchText("Erasing.Please wait...\n");
    const int status = provider->processLibCommand(&packet);
    if (status != 0) {
        handleOuput(status, "Erase operation Failed");
        return -1;
    }
    handleOuput(0, "PERCONFPAGE Erase Successful. Please reset the controller for the changes to take effect.");
    debugLog(3, "Exiting ITEraseCp::process");
    return 0;
}
