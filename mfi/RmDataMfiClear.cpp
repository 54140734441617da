// Clearing the whole configuration: the VDs leave the operating system, then the controller clears.
#include "access/Controller.h"
#include "access/ControllerId.h"
#include "access/QxExpLd.h"
#include "firmware/DcmdOpcodes.h"
#include "log/DebugLog.h"
#include "mfi/MfiCommand.h"
#include "mfi/RmDataMfi.h"

int32_t RmDataMfi::clearConfiguration(uint8_t force) {
    debugLog(3, "Entering RmDataMfi::clearConfiguration force=%d", force);
    if (controller == nullptr) return -1;
    QxExpLd* exposure = QxExpLd::getInstance(controller->getControllerId()->getIndex());
    // 0xFFFF: every VD of the controller.
    const bool withdrawn = exposure != nullptr && exposure->notifyConfigChange(controller, 0xFFFF, 1) == 0;
    DcmdMbox mbox;
    mbox.b[0] = force != 0 ? 1 : 0;
    int32_t status = sendDcmd(controller, VX_DCMD_CFG_CLEAR, mbox, nullptr, 0);
    if (status != 0) return status;
    return withdrawn ? 0 : -2;
}
