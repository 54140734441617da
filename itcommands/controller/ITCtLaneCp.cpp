// The PCIe lanes of an IT adapter.
#include "itcommands/controller/ITCtLaneCp.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "access/Controller.h"
#include "access/QxItCtrlId.h"
#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/common/ITUtils.h"
#include "dispatch/CpController.h"
#include "firmware/QxLibCmd.h"
#include "log/DebugLog.h"

namespace {

const uint32_t kOpLaneConnections = 0x0C010000;

std::string withUnit(const std::string& speed) { return speed.empty() ? "NA" : speed + "GT/s"; }

const char* clockModeText(uint8_t mode) {
    static const char* const kModes[4] = {"Unknown", "Common Clocking", "SRIS", "SRNS"};
    return kModes[mode & 3];
}

const char* deviceTypeText(uint8_t type) {
    return type == 1 ? "Switch" : type == 3 ? "NVMe End Device" : type == 4 ? "SCSI Device" : "-";
}

}  // namespace

std::string ITCtLaneCp::mapSpeed(uint8_t mask) {
    debugLog(3, "Entering ITCtLaneCp::mapSpeed");
    static const char* const kSpeeds[4] = {"2.5", "5", "8", "16"};
    std::string text;
    for (int b = 0; b < 4; ++b) {
        if ((mask & (1u << b)) == 0) continue;
        if (!text.empty()) text += ",";
        text += kSpeeds[b];
    }
    debugLog(4, "ITCtLaneCp::mapSpeed - Speed=%s", text.c_str());
    debugLog(3, "Exiting ITCtLaneCp::mapSpeed");
    return text;
}

void ITCtLaneCp::addLaneRow(uint32_t lane, uint16_t laneId, bool disabled, uint8_t connector, uint8_t link,
                            bool linkPresent, const std::string& current, const std::string& address,
                            const std::string& supported, const std::string& maximum, uint8_t clockMode,
                            uint8_t deviceType) {
    successRow.clear();
    successRow["LaneNo"] = json::Integer(static_cast<long>(lane));
    successRow["LaneId"] = json::Integer(laneId);
    successRow["Enbl"] = json::String(disabled ? "No" : "Yes");
    successRow["Conn"] = json::Integer(connector);
    if (linkPresent)
        successRow["Link"] = json::Integer(link);
    else
        successRow["Link"] = json::String("--");
    successRow["CurrSpeed"] = json::String(withUnit(current));
    successRow["Wwid"] = json::String(address);
    successRow["SupSpeed"] = json::String(supported);
    if (extendedForm) {
        successRow["MaxSpeed"] = json::String(withUnit(maximum));
        successRow["ClockMode"] = json::String(clockModeText(clockMode));
    }
    successRow["Device_Type"] = json::String(deviceTypeText(deviceType));
}

void ITCtLaneCp::addLaneStatusRow(int status, uint32_t lane, const std::string& message) {
    json::Object& row = status != 0 ? failureRow : successRow;
    row.clear();
    row["Ctrl"] = json::Integer(ctrlIndex);
    row["Status"] = json::String(status != 0 ? "Failed" : "Success");
    row["Lane No"] = json::Integer(static_cast<long>(lane));
    if (status != 0) {
        row["ErrMsg"] = json::String(message);
        row["ErrCd"] = json::Integer(status);
    } else {
        row["Description"] = json::String(message.empty() ? "-" : message);
    }
}

int ITCtLaneCp::getAllLaneConnectionInfo(CpController* cpController, uint8_t* table) {
    debugLog(3, "Entering ITCtPhyCp::getAllLaneConnectionInfo");
    const ITTarget t = ITUtils::targetOf(cpController);
    QX_DCMD_INPUT_S input = {};
    input.dataLength = kLaneTableSize;
    input.opcode = kOpLaneConnections;
    input.direction = QX_DIR_FROM_DEVICE;
    input.pData = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(table));
    int status = ITUtils::send(t.type, QX_CMDTYPE_PASSTHRU, QX_DCMD, t.ctrlId, &input, sizeof(input));
    if (status != 0) {
        debugLog(3, "ITCtPhyCp::getAllLaneConnectionInfo Get pcie lane connections failed:%d", status);
        return -1;
    }
    debugLog(3, "Exiting ITCtPhyCp::getAllLaneConnectionInfo");
    return 0;
}

int ITCtLaneCp::handleShowCommand(CpController* cpController, CmdObject* cmd) {
    debugLog(3, "Entering ITCtLaneCp::handleShowCommand");
    successRows = json::Array();
    std::unique_ptr<uint8_t[]> table(new uint8_t[kLaneTableSize]());
    if (getAllLaneConnectionInfo(cpController, table.get()) != 0)
        return handleOuput(-1, "Failed to get pcie Lane Information");
    const uint8_t* t = table.get();
    // The table holds 24 entries; a larger count is cut to them.
    uint32_t lanes = static_cast<uint32_t>(t[0] | t[1] << 8 | t[2] << 16 | t[3] << 24);
    if (lanes > kMaxLanes) lanes = kMaxLanes;
    KeyValueQuery options(cmd->getKeyValueList());
    const uint32_t passes = allLanes ? lanes : options.count(TOKEN_OBJ_LANE);
    for (uint32_t i = 0; i < passes; ++i) {
        const uint32_t lane = allLanes ? i : options.get(TOKEN_OBJ_LANE, i)->getUIntValue();
        if (lane >= lanes) {
            addLaneStatusRow(-1, lane, "Either LaneNo is Invalid or Exceeded Max lanes per controller");
            failureRows.append(failureRow);
            invalidLane = true;
            continue;
        }
        const uint8_t* e = t + 8 + 16 * lane;
        const bool disabled = (e[13] & 0x01) != 0;
        std::string address;
        if (!disabled) {
            char text[24];
            unsigned long long wwid = 0;
            for (int b = 7; b >= 0; --b) wwid = wwid << 8 | e[b];
            std::snprintf(text, sizeof(text), "0x%016llx", wwid);
            address = text;
        }
        const std::string current = mapSpeed(extendedForm ? e[15] : e[14]);
        const std::string maximum = extendedForm ? mapSpeed(e[14]) : std::string();
        addLaneRow(lane, static_cast<uint16_t>(e[8] | e[9] << 8), disabled, e[11], (e[13] >> 1) & 0x3F,
                   (e[13] & 0x80) != 0, current, address, mapSpeed(e[12]), maximum, e[10] & 3, (e[10] >> 2) & 0x0F);
        successRows.append(successRow);
    }
    if (!failureRows.empty()) *detailedStatusRows = failureRows;
    if (!successRows.empty()) (*responseObject)["LaneInformation"] = successRows;
    successRows = json::Array();
    debugLog(3, "Exiting ITCtLaneCp::handleShowCommand");
    return invalidLane ? 1 : 0;
}

int ITCtLaneCp::process(CpController* cpController, CmdObject* cmd) {
    debugLog(3, "Entering ITCtLaneCp::process");
    const ITTarget t = ITUtils::targetOf(cpController);
    KeyValueQuery options(cmd->getKeyValueList());
    if (options.count(TOKEN_ALL) > 0 || t.type == ctrltype::kIr3Library) return handleOuput(-1, "Un-supported command");
    ctrlIndex = t.index;
    debugLog(3, "ITCtLaneCp::process - Getting controller info...");
    std::unique_ptr<uint8_t[]> info(new uint8_t[ITUtils::kCtrlInfoSize]());
    int status = ITUtils::getQxCtrlInfo(t.type, t.ctrlId, info.get());
    if (status != 0) {
        debugLog(3, "ITCtLaneCp::process - Getting controller info failed - retCode:%d", status);
        return handleOuput(status, "Failed to get controller information.");
    }
    pcieSupported = (info[2120] & 0x10) != 0;
    debugLog(3, "ITCtLaneCp::process - Does controller support PCIe:%d", pcieSupported ? 1 : 0);
    if (!pcieSupported) return handleOuput(-1, "FW doesnt support NVMe/PCIe devices");
    extendedForm = (info[2123] & 0x02) != 0;
    if (options.count(TOKEN_OBJ_LANE) == 0) return handleOuput(-1, "Un-supported command");
    allLanes = options.get(TOKEN_OBJ_LANE, 0)->getIntValue() == TOKEN_OBJ_ALL;
    if (cmd->getTokenId() == TOKEN_SHOW) {
        int result = handleShowCommand(cpController, cmd);
        debugLog(4, "ITCtLaneCp::process - handleShowCommand retCode=%d", result);
        handleOuput(result, "");
        debugLog(3, "Exiting ITCtLaneCp::process with retCode=%d", result);
        return result;
    }
    if (cmd->getTokenId() == TOKEN_SET) return handleOuput(-1, "Un-supported command");
    return handleOuput(-1, "Invalid token");
}
