// The phy processor: entry checks, the phy table with its error counters, and the link-speed set.
#include "commands/phy/CtPhyCp.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "dispatch/ControllerAccess.h"
#include "dispatch/RaidCpAccess.h"
#include "firmware/CtrlInfo.h"
#include "firmware/DcmdOpcodes.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"
#include "model/RaidManager.h"

namespace {

const uint32_t kAllPhys = 705;
const uint32_t kMaxListedPhys = 24;
const size_t kCounterPageSize = 28;
// Controller-information byte 104, bit 0x20: phys can run at 12 Gb/s.
const size_t kSpeedByte = 104;
const uint8_t k12GbBit = 0x20;
const char* const kInvalidPhy = "Either PhyNo is Invalid or Exceeded Max Phys per controller";

struct SpeedRow {
    const char* text;
    uint8_t code;
};
const SpeedRow kSpeeds[] = {{"0.0", 0}, {"1.5", 1}, {"3.0", 2}, {"6.0", 4}, {"12.0", 8}};

uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

uint64_t sasAddressOf(const VX_SAS_PHY_CONNECTION& e) {
    return (static_cast<uint64_t>(e.sasAddressHigh) << 32) | e.sasAddressLow;
}

}  // namespace

CtPhyCp::CtPhyCp()
    : ctrlIndex(0),
      adapter(nullptr),
      allPhys(false),
      showAll(false),
      invalidPhy(false),
      busyCounter(false),
      phyCount(0),
      currentPhy(0),
      gen2(0) {
    std::memset(&phyConnections, 0, sizeof(phyConnections));
}

std::string CtPhyCp::normaliseLinkSpeed(const std::string& value) {
    size_t d = value.find('.');
    if (d == std::string::npos) return value + ".0";
    std::string text = value.substr(0, d + 2);
    if (d + 2 >= value.size() || value[d + 2] == '0') return text;
    return "Not_Valid";
}

bool CtPhyCp::speedCode(const std::string& text, uint8_t* code) {
    for (const SpeedRow& row : kSpeeds)
        if (text == row.text) {
            *code = row.code;
            return true;
        }
    return false;
}

std::string CtPhyCp::linkSpeedText(uint32_t code, bool current) {
    switch (code) {
        case 0:
            return "No limit ";
        case 1:
            return "1.5Gb/s ";
        case 2:
            return "3.0Gb/s ";
        case 4:
            return "6.0Gb/s ";
        case 8:
            return "12.0Gb/s ";
        case 0xFF:
            if (current) return "N/A";
            break;
        default:
            break;
    }
    return "Not In Range ";
}

std::string CtPhyCp::deviceTypeText(uint32_t word) {
    switch (word & 0x07) {
        case 1:
            return "End Device";
        case 2:
            return "Edge Expander";
        case 3:
            return "Fanout Expander";
        default:
            break;
    }
    static const char* const bits[] = {"SATA Device", "SMP Initiator", "STP Initiator", "SSP Initiator",
                                       "SMP Target",  "STP Target",    "SSP Target"};
    for (uint32_t i = 0; i < sizeof(bits) / sizeof(bits[0]); ++i)
        if (word & (1u << (3 + i))) return bits[i];
    return "-";
}

int CtPhyCp::sendMfiCmd(uint32_t opcode, void* buffer, CpController* controller) {
    return raidcp::sendDcmd(controller, opcode, buffer);
}

int CtPhyCp::sendMfiSetCmd(uint32_t opcode, void* buffer, uint8_t phy, uint8_t speed, CpController* controller) {
    DcmdMbox mbox;
    mbox.b[0] = phy;
    mbox.b[1] = speed;
    return raidcp::sendDcmd(controller, opcode, mbox, buffer, 0);
}

uint32_t CtPhyCp::recordPhys() const { return phyConnections.count < 24 ? phyConnections.count : 24; }

int CtPhyCp::process(CpController* controller, CmdObject* cmd) {
    debugLog(3, "Entering CtPhyCp::process");
    ctrlIndex = raidcp::ctrlIndex(controller);
    debugLog(4, "CtPhyCp::process - Issuing VX_DCMD_SAS_CONFIG_GET_PHY_CONNECTIONS DCMD");
    int status = sendMfiCmd(VX_DCMD_SAS_CONFIG_GET_PHY_CONNECTIONS, &phyConnections, controller);
    if (status != 0) {
        error = "Failed to get phy information !!";
        return handleOuput(status, error);
    }
    KeyValueQuery options(cmd != nullptr ? cmd->getKeyValueList() : nullptr);
    for (uint16_t refused : {TOKEN_PHY_ERROR_COUNTERS, TOKEN_STATE, TOKEN_RESET, TOKEN_HARD})
        if (options.count(refused) > 0) return handleOuput(-1, "Un-supported command");

    KeyValue* first = options.get(TOKEN_OBJ_PHY, 0);
    if (first != nullptr && first->getUIntValue() == kAllPhys)
        allPhys = true;
    else if (first != nullptr)
        currentPhy = first->getSIntValue();
    showAll = options.count(TOKEN_ALL) > 0;
    if (KeyValue* speed = options.get(TOKEN_PHY_LINK_SPEED, 0)) linkSpeed = normaliseLinkSpeed(speed->getValue());

    std::string text;
    uint16_t verb = cmd != nullptr ? cmd->getTokenId() : 0;
    if (verb == TOKEN_SET) {
        status = handleSetCommand(controller, cmd);
        debugLog(4, "CtPhyCp::process - handleSetCommand retCode:%d", status);
        if (!statusRows.empty()) *detailedStatusRows = statusRows;
        if (!dataRows.empty()) {
            (*responseObject)["Phy Info"] = dataRows;
            text = "System reboot required";
        }
        if (!error.empty()) text = error;
    } else if (verb == TOKEN_COMPARE) {
        status = -1;
        text = "Unsupported command";
    } else {
        status = handleShowCommand(controller, cmd);
        text = error;
    }
    return handleOuput(status, text);
}

void CtPhyCp::failureRow(const char* phyMember, int32_t phy, const std::string& message, int32_t code,
                         const std::string* label) {
    json::Object row;
    row["Ctrl"] = json::Integer(ctrlIndex);
    row["Status"] = json::String("Failed");
    row[phyMember] = json::Integer(phy);
    if (label != nullptr) row["LinkSpeed"] = json::String(*label);
    row["ErrMsg"] = json::String(message);
    row["ErrCd"] = json::Integer(code);
    statusRows.append(row);
}

bool CtPhyCp::selectPhys(Adapter* a, const KeyValueQuery& options, std::vector<uint32_t>* phys, int* code) {
    uint32_t held = recordPhys();
    if (allPhys) {
        uint32_t count = 0;
        *code = a->getPhyCount(&count);
        if (*code != 0) {
            error = "Failed to get Phy count";
            return false;
        }
        phyCount = count < held ? count : held;
        for (uint32_t p = 0; p < phyCount; ++p) phys->push_back(p);
        return true;
    }
    uint32_t listed = options.count(TOKEN_OBJ_PHY);
    for (uint32_t i = 0; i < listed; ++i) {
        int32_t v = options.get(TOKEN_OBJ_PHY, i)->getSIntValue();
        if (static_cast<uint32_t>(v) >= held || listed > kMaxListedPhys) {
            failureRow("PhyNo", v, kInvalidPhy, -1);
            invalidPhy = true;
        }
    }
    for (uint32_t i = 0; i < listed; ++i) {
        uint32_t v = options.get(TOKEN_OBJ_PHY, i)->getUIntValue();
        if (v < held) phys->push_back(v);
    }
    return true;
}

void CtPhyCp::phyRow(uint32_t phy, bool currentSpeed, json::Object& row) const {
    const VX_SAS_PHY_CONNECTION& e = phyConnections.phy[phy];
    char address[24];
    snprintf(address, sizeof(address), "0x%.16llX", static_cast<unsigned long long>(sasAddressOf(e)));
    uint32_t maxSpeed = (e.port >> 18) & 0x3F, current = e.port >> 24;
    row["PhyNo"] = json::Integer(phy);
    row["SAS_Addr"] = json::String(address);
    row["Phy_Identifier"] = json::Integer(e.attachedPhy);
    row["Link_Speed"] = json::String(currentSpeed ? linkSpeedText(current, true) : linkSpeedText(maxSpeed, false));
    row["Device_Type "] = json::String(deviceTypeText(e.port));
    row["Port"] = json::Integer((e.port >> 11) & 0x3F);
    row["Port_valid"] = json::Integer((e.port >> 17) & 0x01);
    row["Description"] = json::String("-");
    if (currentSpeed) row["MaxSpeed"] = json::String(linkSpeedText(maxSpeed, false));
}

void CtPhyCp::counterPass(Adapter* a, const std::vector<uint32_t>& phys) {
    a->isGen2Card(&gen2);
    for (uint32_t i = 0; i < phys.size(); ++i) {
        uint8_t phy = static_cast<uint8_t>(phys[i]);
        uint8_t disabled = 0;
        int code = a->isPhyDisable(phy, &disabled);
        if (code == cpaccess::kControllerBusy) busyCounter = true;
        if (code != 0) {
            error = "Failed to get Phy disable info";
            failureRow("Phy No", phy, error, code);
            continue;
        }
        if (disabled) {
            error = "Phy is Disabled";
            failureRow("Phy No", phy, error, -1);
            continue;
        }
        uint8_t page[kCounterPageSize] = {};
        code = gen2 ? a->getConfigPageInfoMPI2(phy, page) : a->getConfigPageInfo(phy, page);
        if (code != 0) {
            error = "Failed to get configmpi2 info";
            if (code == cpaccess::kControllerBusy) busyCounter = true;
            failureRow("Phy No", phy, error, code == cpaccess::kControllerBusy ? code : -1);
            continue;
        }
        error.clear();
        json::Object row;
        row["Phy_No"] = json::Integer(phy);
        row["Invld_Dwrd_Cnt"] = json::Integer(le32(page + 12));
        row["Dis_Prt_Err_Cnt"] = json::Integer(le32(page + 16));
        row["Ls_Dwrd_Syn_Cnt"] = json::Integer(le32(page + 20));
        row["Phy_Rst_Prbl_Cnt"] = json::Integer(le32(page + 24));
        dataRows.append(row);
    }
}

int CtPhyCp::handleShowCommand(CpController* controller, CmdObject* cmd) {
    debugLog(3, "Entering CtPhyCp::handleShowCommand");
    if (raidcp::modelOf(controller) == nullptr) {
        error = "Memory Allocation Failed";
        return -1;
    }
    int code = raidcp::adapterOf(controller, &adapter);
    if (code != 0 || adapter == nullptr) {
        error = code == raidcp::kNoModel ? "Memory Allocation Failed" : "Failed to communicate with the controller";
        return code != 0 ? code : -1;
    }
    KeyValueQuery options(cmd != nullptr ? cmd->getKeyValueList() : nullptr);
    std::vector<uint32_t> phys;
    if (!selectPhys(adapter, options, &phys, &code)) return code;

    bool currentSpeed = adapter->isCurSpeedSASSupported() > 0;
    for (uint32_t i = 0; i < phys.size(); ++i) {
        json::Object row;
        phyRow(phys[i], currentSpeed, row);
        dataRows.append(row);
    }
    if (!statusRows.empty()) *detailedStatusRows = statusRows;
    if (!dataRows.empty()) (*responseObject)["PhyInfo"] = dataRows;
    dataRows.clear();

    if (showAll) {
        counterPass(adapter, phys);
        if (!statusRows.empty()) *detailedStatusRows = statusRows;
        if (!dataRows.empty()) {
            (*responseObject)["Phy Error Counters"] = dataRows;
            (*responseObject)["Legacy Message"] = json::String(
                "Invld_Dwrd_Cnt=Invalid DWord Count\nDis_Prt_Err_Cnt=Running Disparity Error Count\n"
                "Ls_Dwrd_Syn_Cnt=Loss of DWord Synch Count\nPhy_Rst_Prbl_Cnt=Phy Reset problem Count\n");
        }
        // A counter failure shows in its row; the report itself carries no text for it.
        error.clear();
    }
    debugLog(3, "Exiting CtPhyCp::handleShowCommand");
    // A counter read that found the controller busy makes the report answer busy, its rows kept.
    if (busyCounter) return cpaccess::kControllerBusy;
    return invalidPhy ? -1 : 0;
}

int CtPhyCp::handleSetCommand(CpController* controller, CmdObject* cmd) {
    debugLog(3, "Entering CtPhyCp::handleSetCommand");
    if (raidcp::modelOf(controller) == nullptr) return handleOuput(-1, "Memory Allocation Failed");
    int code = raidcp::adapterOf(controller, &adapter);
    if (code == raidcp::kNoModel) return handleOuput(-1, "Memory Allocation Failed");
    if (code != 0 || adapter == nullptr)
        return handleOuput(code != 0 ? code : -1, "Failed to communicate with the controller");
    uint8_t speed = 0;
    if (linkSpeed == "Not_Valid" || !speedCode(linkSpeed, &speed))
        return handleOuput(-1, "Phy-Link-Speed can have only 5 values(0,1.5,3,6 and 12)");
    const std::string label = linkSpeed + "Gb/s";

    uint8_t info[sizeof(VX_CTRL_INFO)];
    std::memset(info, 0, sizeof(info));
    code = raidcp::sendDcmd(controller, VX_DCMD_CTRL_GET_INFO, info);
    if (code != 0) return handleOuput(code, "Failed to get controller information");
    if (speed == 8 && (info[kSpeedByte] & k12GbBit) == 0)
        return handleOuput(-1, "Requested Phy-Link-Speed is not supported on this controller");

    KeyValueQuery options(cmd != nullptr ? cmd->getKeyValueList() : nullptr);
    std::vector<uint32_t> phys;
    if (!selectPhys(adapter, options, &phys, &code)) return code;
    if (allPhys) debugLog(4, "CtPhyCp::handleSetCommand - Phy count:%d", phyCount);

    int last = 0, lastFailure = 0;
    for (uint32_t i = 0; i < phys.size(); ++i) {
        uint8_t phy = static_cast<uint8_t>(phys[i]);
        debugLog(4,
                 "CtPhyCp::handleSetCommand - Issuing VX_DCMD_SAS_CONFIG_SET_LINK_SPEED DCMD - Phy number:%d Phy Link "
                 "speed:%d",
                 phy, speed);
        last = sendMfiSetCmd(VX_DCMD_SAS_CONFIG_SET_LINK_SPEED, nullptr, phy, speed, controller);
        if (last != 0) {
            std::string text = getfwerrordescription(last);
            if (text.empty()) text = "Set link speed failed";
            failureRow("Phy No", phy, text, last, &label);
            lastFailure = last;
            continue;
        }
        json::Object row;
        row["Phy No"] = json::Integer(phy);
        row["LinkSpeed"] = json::String(label);
        row["Description"] = json::String("-");
        dataRows.append(row);
    }
    debugLog(3, "Exiting CtPhyCp::handleSetCommand");
    if (invalidPhy) return -1;
    // Any phy that refused the speed fails the command, not only the last one sent.
    return lastFailure != 0 ? lastFailure : last;
}
