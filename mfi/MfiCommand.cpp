// One DCMD through the controller's data provider.
#include "mfi/MfiCommand.h"

#include <cstring>

#include "access/Controller.h"
#include "access/DcmdMfiDpParams.h"
#include "firmware/DcmdOpcodes.h"

namespace {

int32_t send(Controller* controller, uint32_t opcode, const DcmdMbox& mbox, void* data, uint32_t size,
             bool askAgainIfBusy) {
    if (controller == nullptr) return -1;
    DcmdMfiDpParams params(opcode, mbox, data, size);
    params.setAskAgainIfBusy(askAgainIfBusy);
    return controller->execute(params);
}

}  // namespace

int32_t sendDcmd(Controller* controller, uint32_t opcode, const DcmdMbox& mbox, void* data, uint32_t size) {
    return send(controller, opcode, mbox, data, size, false);
}

int32_t sendListRead(Controller* controller, uint32_t opcode, const DcmdMbox& mbox, void* data, uint32_t size) {
    return send(controller, opcode, mbox, data, size, true);
}

int32_t readCtrlInfo(Controller* controller, VX_CTRL_INFO* info) {
    std::memset(info, 0, sizeof(*info));
    return sendDcmd(controller, VX_DCMD_CTRL_GET_INFO, DcmdMbox(), info, sizeof(*info));
}
