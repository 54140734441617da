// The restart command of an IT-family adapter.
#include "itcommands/controller/ITRestartCp.h"

#include <cstring>

#include "access/Controller.h"
#include "access/QuarrixItDp.h"
#include "access/QxItCtrlId.h"
#include "command/TokenIds.h"
#include "dispatch/CpController.h"
#include "log/DebugLog.h"

namespace {
const uint8_t kResetCtrl = 26;
}

int ITRestartCp::ResetController(CpController* cpController, CmdObject*, uint32_t libCtrlId) {
    debugLog(3, "Entering ITRestartCp::ResetController");
    Controller* controller = cpController != nullptr ? cpController->getController() : nullptr;
    ControllerId* id = controller != nullptr ? controller->getControllerId() : nullptr;
    QuarrixItDp* provider = id != nullptr ? QuarrixItDp::getInstance(id->getType()) : nullptr;
    int status = 1;
    if (provider != nullptr) {
        QxLibCmdParam packet = makeLibPacket(QX_CMDTYPE_CONTROLLER, kResetCtrl, libCtrlId, nullptr, 0);
        status = provider->processLibCommand(&packet);
    }
    if (status != 0) handleConsoleText(status, "Reset Controller failed\n");
    debugLog(3, "Exiting ITRestartCp::ResetController");
    return status;
}

void ITRestartCp::buildFailureRow(uint8_t ctrlIndex, int status, const char* operation, json::Object& row) {
    if (status == 0) return;
    row["Ctrl"] = json::Integer(ctrlIndex);
    row["Status"] = json::String("Failed");
    row["Ctrl_Oper"] = json::String(operation);
    row["ErrCd"] = json::Integer(status);
}

void ITRestartCp::buildSuccessRow(uint8_t ctrlIndex, int value, json::Object& row) {
    row["Ctrl"] = json::Integer(ctrlIndex);
    row["Property"] = json::String("Adapter Restart");
    row["Value"] = json::Integer(value);
}

int ITRestartCp::process(CpController* cpController, CmdObject* cmd) {
    debugLog(3, "Entering ITRestartCp::process");
    uint8_t index = getCurrentCtrlId();
    Controller* controller = cpController != nullptr ? cpController->getController() : nullptr;
    QxItCtrlId* id = controller != nullptr ? dynamic_cast<QxItCtrlId*>(controller->getControllerId()) : nullptr;
    int status = ResetController(cpController, cmd, id != nullptr ? id->getLibCtrlId() : 0);
    json::Array rows;
    json::Object row;
    std::string description;
    if (status != 0) {
        buildFailureRow(index, status, "Restart", row);
    } else {
        description = "Reset Controller successful";
        buildSuccessRow(index, 0, row);
        showDetailedStatus = true;
    }
    rows.append(row);
    *detailedStatusRows = rows;
    handleOuput(status != 0 ? 1 : 0, description);
    debugLog(3, "Exiting ITRestartCp::process");
    return status;
}
