// The firmware terminal-log processor.
#include "commands/events/TrmLgCP.h"

#include <cctype>

#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/events/EventMessages.h"
#include "commands/events/EventText.h"
#include "commands/events/TermLogReader.h"
#include "dispatch/RaidCpAccess.h"
#include "firmware/DcmdOpcodes.h"
#include "log/DebugLog.h"
#include "model/RaidManager.h"
#include "output/ConsoleCapture.h"
#include "output/CtMessage.h"
#include "output/OutputSink.h"

namespace {

// Status of a change that takes effect at the next start; it counts as success.
const int32_t kRebootRequired = 116;

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

void TrmLgCP::addTermlogStatusRow(uint8_t ctrlIndex, int statusCode, const char* method, const std::string& message,
                                  json::Object& row) {
    row["Ctrl"] = json::Integer(ctrlIndex);
    row["Method"] = json::String(method);
    if (statusCode == 0) {
        row["Result"] = json::String(message);
        return;
    }
    row["Result"] = json::String("-");
    row["ErrMsg"] = json::String(message);
    row["ErrCd"] = json::Integer(statusCode);
}

const char* TrmLgCP::settingText(uint8_t setting) {
    static const char* const words[] = {"OFF", "ON", "temporarily off for this boot"};
    return setting < sizeof(words) / sizeof(words[0]) ? words[setting] : "Unknown";
}

int TrmLgCP::process(CpController* controller, CmdObject* cmd) {
    debugLog(3, "Entering TrmLgCP::process");
    const uint8_t index = raidcp::ctrlIndex(controller);
    RaidManager* model = raidcp::modelOf(controller);
    if (model == nullptr) return handleOuput(-1, "Failed to get RAID Manager Instance.");
    model->refresh();

    std::string setting = "OFF", type = "CONFIG";
    KeyValueQuery options(cmd->getKeyValueList());
    for (uint32_t i = 0; i < options.size(); ++i) {
        KeyValue* kv = options.getAt(i);
        if (kv->getTokenId() == TOKEN_TERMLOG) setting = upper(kv->getValue());
        if (kv->getTokenId() == TOKEN_RAID_TYPE) type = upper(kv->getValue());
    }

    const char* method;
    uint32_t opcode;
    std::string message;
    switch (cmd->getTokenId()) {
        case TOKEN_SET:
            method = "Set";
            if (setting == "ON") {
                opcode = VX_DCMD_CTRL_TTY_LOG_ON;
                message = "Battery, set to ON for TTY history";
            } else if (setting == "OFFTHISBOOT") {
                opcode = VX_DCMD_CTRL_TTY_LOG_OFF_THIS_BOOT;
                message = "Battery, Set to temporarily off for this boot";
            } else {
                opcode = VX_DCMD_CTRL_TTY_LOG_OFF;
                message = "Battery, set to OFF for TTY history";
            }
            break;
        case TOKEN_DELETE:
            method = "Delete";
            opcode = VX_DCMD_CTRL_TTY_CLEAR;
            message = "Termlog deleted";
            break;
        case TOKEN_SHOW:
            method = "Show";
            if (type == "CONTENTS") {
                // The contents are text; under J their lines go into the answer.
                beginTextAnswer();
                printMessage(evtmsg::kTermLogHeading, static_cast<int>(index));
                int32_t status = ttylog::printContents([controller](uint32_t offset, uint8_t* buffer) {
                    return ttylog::readTtyChunk(ttylog::kTransferLength, offset, buffer, controller);
                });
                printMessage(evtmsg::kNewline);
                return status;
            }
            opcode = VX_DCMD_CTRL_TTY_LOG_STATE_GET;
            break;
        default:
            return handleOuput(-1, "");
    }

    uint8_t state = 0;
    DcmdMbox mbox(0, 0, 0);
    int32_t status = opcode == VX_DCMD_CTRL_TTY_LOG_STATE_GET
                         ? raidcp::sendDcmd(controller, opcode, mbox, &state, sizeof(state))
                         : raidcp::sendDcmd(controller, opcode, mbox, nullptr, 0);
    json::Object row;
    json::Array failures, successes;
    bool anyFailure = false;
    if (status != 0 && status != kRebootRequired) {
        addTermlogStatusRow(index, status, method, evtext::firmwareText(status), row);
        failures.append(row);
        anyFailure = true;
    } else {
        if (opcode == VX_DCMD_CTRL_TTY_LOG_STATE_GET) {
            method = "Show Config";
            message = settingText(state);
        } else if (cmd->getTokenId() == TOKEN_SET && status == kRebootRequired) {
            message += ", Reboot required";
        }
        addTermlogStatusRow(index, status, method, message, row);
        successes.append(row);
    }
    *detailedStatusRows = failures;
    if (!successes.empty()) (*responseObject)["Controller Properties"] = successes;
    handleOuput(anyFailure ? status : 0, "");
    // Accepted with a reboot to follow is a success whose exit status says so.
    return status;
}
