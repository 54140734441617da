// One DCMD through the controller's data provider.
#include "mfi/MfiCommand.h"

#include <cstring>

#include "access/Controller.h"
#include "access/DcmdMfiDpParams.h"
#include "firmware/DcmdOpcodes.h"

int32_t sendDcmd(Controller* controller, uint32_t opcode, const DcmdMbox& mbox, void* data, uint32_t size) {
    if (controller == nullptr) return -1;
    DcmdMfiDpParams params(opcode, mbox, data, size);
    return controller->execute(params);
}

int32_t readCtrlInfo(Controller* controller, VX_CTRL_INFO* info) {
    std::memset(info, 0, sizeof(*info));
    return sendDcmd(controller, VX_DCMD_CTRL_GET_INFO, DcmdMbox(), info, sizeof(*info));
}
