// /cx/lnx show|set.
#include "commands/maint/CtLaneCp.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/maint/MaintText.h"
#include "dispatch/RaidCpAccess.h"
#include "document/Resource.h"
#include "firmware/FwStatus.h"
#include "firmware/SasConfig.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"
#include "model/RaidManager.h"

namespace {

const uint32_t kLaneSpeedSet = 0x0C040000;
// The table has room for this many entries, whatever count the controller reports.
const uint32_t kMaxLanes = 24;
const char* const kInvalidLane = "Either LaneNo is Invalid or Exceeded Max lanes per controller";

const struct {
    const char* text;
    uint8_t code;
} kSpeeds[] = {{"0.0", 0}, {"2.5", 1}, {"5.0", 2}, {"8.0", 4}, {"16.0", 8}};

const char* clockModeName(uint8_t mode) {
    switch (mode) {
        case 1:
            return "Common Clocking";
        case 2:
            return "SRIS";
        case 3:
            return "SRNS";
        default:
            return "Unknown";
    }
}

const char* deviceTypeName(uint8_t type) {
    switch (type) {
        case 1:
            return "Switch";
        case 3:
            return "NVMe End Device";
        case 4:
            return "SCSI Device";
        default:
            return "-";
    }
}

std::string withUnit(const std::string& speeds) { return speeds.empty() ? "NA" : speeds + "GT/s"; }

uint32_t laneCountOf(const VX_PCIE_LANE_CONNECTIONS& table) {
    return table.count < kMaxLanes ? table.count : kMaxLanes;
}

}  // namespace

std::string CtLaneCp::mapSpeed(uint8_t mask) {
    static const char* const names[] = {"2.5", "5", "8", "16"};
    std::string text;
    for (int bit = 0; bit < 4; ++bit) {
        if ((mask & (1u << bit)) == 0) continue;
        if (!text.empty()) text += ",";
        text += names[bit];
    }
    return text;
}

std::string CtLaneCp::normaliseSpeed(const std::string& value) {
    size_t point = value.find('.');
    if (point == std::string::npos) return value + ".0";
    if (point + 2 >= value.size() || value[point + 2] == '0') return value.substr(0, point + 2);
    return "Not_Valid";
}

bool CtLaneCp::fetchAdapter(CpController* controller) {
    RaidManager* model = raidcp::modelOf(controller);
    adapter = nullptr;
    int32_t status = model != nullptr ? model->getAdapter(&adapter) : -1;
    if (status == 0 && adapter != nullptr) return true;
    *errorText = Resource::getInstance()->getMessage(61);
    handleOuput(status != 0 ? status : -1, *errorText);
    return false;
}

int CtLaneCp::process(CpController* controller, CmdObject* cmd) {
    debugLog(3, "Entering CtLaneCp::process");
    std::string description;
    ctrlIndex = raidcp::ctrlIndex(controller);
    const uint16_t verb = cmd->getTokenId();
    if (!fetchAdapter(controller)) return -1;
    uint8_t pcie = 0;
    if (adapter->isPCIESupported(&pcie) != 0 || pcie != 1) {
        char text[100];
        std::snprintf(text, sizeof(text), "%s does not support Lane Configuration",
                      Resource::getInstance()->getTerm(Resource::TERM_CTRL));
        return handleOuput(-1, text);
    }
    KeyValueQuery options(cmd->getKeyValueList());
    KeyValue* first = options.get(TOKEN_OBJ_LANE, 0);
    allLanes = first != nullptr && first->getIntValue() == TOKEN_OBJ_ALL;
    KeyValue* speed = options.get(TOKEN_PCI_LANE_SPEED, 0);
    if (speed != nullptr) {
        debugLog(4, "CtLaneCp::process - Processing TOKEN_PCI_LANE_SPEED");
        speedText = normaliseSpeed(speed->getValue());
    }
    debugLog(4, "CtLaneCp::process - Lane speed=%s", speedText.c_str());
    int result = 0;
    if (verb == TOKEN_SHOW) {
        result = handleShowCommand(controller, cmd);
        debugLog(4, "CtLaneCp::process - handleShowCommand retCode=%d", result);
    } else if (verb == TOKEN_SET) {
        result = handleSetCommand(controller, cmd);
        debugLog(4, "CtLaneCp::process - handleSetCommand retCode=%d", result);
        if (!failureRows.empty()) *detailedStatusRows = failureRows;
        if (!successRows.empty()) {
            (*responseObject)["Lane Info"] = successRows;
            description = "System reboot required";
        }
    }
    handleOuput(result, description);
    debugLog(3, "Exiting CtLaneCp::process with retCode=%d", result);
    return result;
}

void CtLaneCp::buildLaneInfoRow(uint32_t laneNo, const uint8_t* e) {
    uint64_t wwid;
    uint16_t laneId;
    std::memcpy(&wwid, e, sizeof(wwid));
    std::memcpy(&laneId, e + 8, sizeof(laneId));
    const bool disabled = (e[13] & 0x01) != 0;
    successRow = json::Object();
    successRow["LaneNo"] = json::Integer(laneNo);
    successRow["LaneId"] = json::Integer(laneId);
    successRow["Enbl"] = json::String(disabled ? "No" : "Yes");
    successRow["Conn"] = json::Integer(e[11]);
    if ((e[13] & 0x80) != 0)
        successRow["Link"] = json::Integer((e[13] >> 1) & 0x3F);
    else
        successRow["Link"] = json::String("--");
    // Without the clock-mode capability the byte at 14 is the current speed.
    successRow["CurrSpeed"] = json::String(withUnit(mapSpeed(clockModeCapable ? e[15] : e[14])));
    char wwidText[24] = "";
    if (!disabled) std::snprintf(wwidText, sizeof(wwidText), "0x%016" PRIx64, wwid);
    successRow["Wwid"] = json::String(wwidText);
    successRow["SupSpeed"] = json::String(mapSpeed(e[12]));
    if (clockModeCapable) {
        successRow["MaxSpeed"] = json::String(withUnit(mapSpeed(e[14])));
        successRow["ClockMode"] = json::String(clockModeName(e[10] & 0x03));
    }
    successRow["Device_Type"] = json::String(deviceTypeName((e[10] >> 2) & 0x0F));
}

void CtLaneCp::buildLaneStatusRow(int status, uint32_t laneNo, const std::string& text) {
    if (status == 0) return;
    failureRow = json::Object();
    failureRow["Ctrl"] = json::Integer(ctrlIndex);
    failureRow["Status"] = json::String("Failed");
    failureRow["Lane No"] = json::Integer(laneNo);
    failureRow["ErrMsg"] = json::String(text);
    failureRow["ErrCd"] = json::Integer(status);
}

void CtLaneCp::buildLaneSpeedStatusRow(int status, uint32_t laneNo, const std::string& speedLabel,
                                       const std::string& text) {
    json::Object& row = status != 0 ? failureRow : successRow;
    row = json::Object();
    if (status != 0) {
        row["Ctrl"] = json::Integer(ctrlIndex);
        row["Status"] = json::String("Failed");
    }
    if (laneNo == kMaxLanes)
        row["Lane No"] = json::String("all");
    else
        row["Lane No"] = json::Integer(laneNo);
    row["LaneSpeed"] = json::String(speedLabel);
    if (status != 0) {
        row["ErrMsg"] = json::String(text);
        row["ErrCd"] = json::Integer(status);
    } else {
        row["Description"] = json::String(text.empty() ? "-" : text);
    }
}

int CtLaneCp::handleShowCommand(CpController* controller, CmdObject* cmd) {
    debugLog(3, "Entering CtLaneCp::handleShowCommand");
    if (!fetchAdapter(controller)) return -1;
    successRows = json::Array();
    clockModeCapable = adapter->isCurSpeedAndClkModeNVMeSupported() != 0;
    VX_PCIE_LANE_CONNECTIONS table;
    std::memset(&table, 0, sizeof(table));
    int32_t status = adapter->getAllLaneConnectionInfo(reinterpret_cast<uint8_t*>(&table));
    if (status != 0) return handleOuput(status, "Failed to get Lane Information");
    const uint32_t count = laneCountOf(table);
    KeyValueQuery options(cmd->getKeyValueList());
    if (allLanes) {
        for (uint32_t i = 0; i < count; ++i) {
            buildLaneInfoRow(i, table.lane[i]);
            successRows.append(successRow);
        }
    } else {
        for (uint32_t n = 0; n < options.count(TOKEN_OBJ_LANE); ++n) {
            uint32_t lane = options.get(TOKEN_OBJ_LANE, n)->getUIntValue();
            if (lane < count) {
                buildLaneInfoRow(lane, table.lane[lane]);
                successRows.append(successRow);
            } else {
                buildLaneStatusRow(-1, lane, kInvalidLane);
                failureRows.append(failureRow);
                failed = true;
            }
        }
    }
    if (!failureRows.empty()) *detailedStatusRows = failureRows;
    if (!successRows.empty()) (*responseObject)["LaneInformation"] = successRows;
    successRows = json::Array();
    debugLog(3, "Exiting CtLaneCp::handleShowCommand");
    return failed ? 1 : 0;
}

int CtLaneCp::handleSetCommand(CpController* controller, CmdObject* cmd) {
    debugLog(3, "Entering CtLaneCp::handleSetCommand");
    RaidManager* model = raidcp::modelOf(controller);
    int32_t status = model != nullptr ? model->refresh() : -1;
    if (status != 0) return handleOuput(status, "Memory Allocation Failed");
    adapter = nullptr;
    status = model->getAdapter(&adapter);
    if (status != 0 || adapter == nullptr)
        return handleOuput(status != 0 ? status : -1, "Failed to communicate with the controller");
    if (speedText == "Not_Valid") return handleOuput(-1, "Lane-Speed can have only 5 values(0,2.5,5,8 and 16)");
    int code = -1;
    for (const auto& s : kSpeeds)
        if (speedText == s.text) code = s.code;
    if (code < 0) return handleOuput(-1, "Lane-Speed can have only values(0,2.5,5,8 and 16)");
    const std::string label = speedText + "GT/s";
    VX_PCIE_LANE_CONNECTIONS table;
    std::memset(&table, 0, sizeof(table));
    status = adapter->getAllLaneConnectionInfo(reinterpret_cast<uint8_t*>(&table));
    if (status != 0) return handleOuput(status, "Failed to get Lane Information");
    const uint32_t count = laneCountOf(table);
    KeyValueQuery options(cmd->getKeyValueList());
    const uint32_t lanes = allLanes ? count : options.count(TOKEN_OBJ_LANE);
    for (uint32_t i = 0; i < lanes; ++i) {
        int32_t laneNo = allLanes ? static_cast<int32_t>(i) : options.get(TOKEN_OBJ_LANE, i)->getSIntValue();
        debugLog(3, "CtLaneCp::handleSetCommand processing laneNo=%d", laneNo);
        if (static_cast<uint32_t>(laneNo) < count) {
            status = sendMfiSetCmd(kLaneSpeedSet, nullptr, static_cast<uint8_t>(laneNo), static_cast<uint8_t>(code),
                                   controller);
            setErrorText = maint::fwErrorText(status);
            if (status != 0 && setErrorText.empty()) setErrorText = "Set lane speed failed";
            if (status == VX_STAT_OK_REBOOT_REQUIRED) status = 0;
            buildLaneSpeedStatusRow(status, static_cast<uint32_t>(laneNo), label, setErrorText);
            if (status != 0) {
                failureRows.append(failureRow);
                failed = true;
            } else {
                successRows.append(successRow);
            }
        } else {
            buildLaneSpeedStatusRow(-1, static_cast<uint32_t>(laneNo), label, kInvalidLane);
            failureRows.append(failureRow);
            failed = true;
        }
    }
    debugLog(3, "Exiting CtLaneCp::handleSetCommand");
    return failed ? 1 : 0;
}

int CtLaneCp::sendMfiSetCmd(uint32_t opcode, void* buffer, uint8_t lane, uint8_t speedCode, CpController* controller) {
    DcmdMbox mbox;
    mbox.b[0] = lane;
    mbox.b[1] = speedCode;
    return raidcp::sendDcmd(controller, opcode, mbox, buffer, 0);
}
