// The energy-pack status processor.
#include "commands/bbu/ShwMcCp.h"

#include <cstring>

#include "command/TokenIds.h"
#include "dispatch/RaidCpAccess.h"
#include "document/OemTerminology.h"
#include "document/json/Json.h"
#include "firmware/Battery.h"
#include "firmware/DcmdOpcodes.h"
#include "log/DebugLog.h"
#include "mfi/CtrlSectionText.h"
#include "model/Adapter.h"

const char* ShwMcCp::stateWord(const uint8_t* status) {
    // The first set bit, in this order, names the state.
    static const ctrlsections::TextBit order[] = {
        {8, 0x01, "Missing"}, {8, 0x08, "charging"},       {9, 0x02, "Failed"},
        {9, 0x04, "Failed"},  {10, 0x08, "Missing cable"}, {8, 0x02, "Power Loss"},
    };
    return ctrlsections::firstSetWord(status, order, sizeof(order) / sizeof(order[0]), "Optimal");
}

int ShwMcCp::process(CpController* controller, CmdObject*) {
    debugLog(3, "Entering ShwMcCp::process");
    if (!isOemTerminology()) return handleOuput(-1, "Unsupported Command");
    if (raidcp::modelOf(controller) == nullptr) return handleOuput(-1, "Memory allocation failed");
    Adapter* adapter = nullptr;
    int status = raidcp::adapterOf(controller, &adapter);
    if (status != 0) return handleOuput(status, "Failed to Communicate with the Controller");
    if (adapter->isBatteryHWPresent() != 1)
        return handleOuput(-1, "Unsupported command as energy pack hardware is not present");
    VX_BBU_STATUS record;
    std::memset(&record, 0, sizeof(record));
    status = raidcp::sendDcmd(controller, VX_DCMD_BBU_GET_STATUS, &record);
    if (status != 0) return handleOuput(status, "Battery is absent!");
    json::Object row;
    row["Property"] = json::String("State");
    row["Value"] = json::String(stateWord(reinterpret_cast<const uint8_t*>(&record)));
    json::Array rows;
    rows.append(row);
    (*responseObject)["Energy Pack Status"] = rows;
    return handleOuput(0, "");
}
