// The battery show reports: status, capacity, design, properties, gas-gauge word, design mode.
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/TextHelpers.h"
#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/bbu/SwBbuCp.h"
#include "commands/common/BbuSummary.h"
#include "commands/common/BbuText.h"
#include "dispatch/RaidCpAccess.h"
#include "document/SizeFormat.h"
#include "firmware/CtrlInfo.h"
#include "firmware/DcmdOpcodes.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"

namespace {

std::string fmt(const char* format, long value) {
    char text[64];
    snprintf(text, sizeof(text), format, value);
    return text;
}

const char* yesNo(uint32_t word, unsigned bit) { return ((word >> bit) & 1u) ? "Yes" : "No"; }

std::string fieldText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

const char* stateWord(uint8_t state) {
    switch (state) {
        case 0:
            return "Missng";
        case 1:
            return "Optimal";
        case 2:
            return "Failed";
        case 3:
            return "Learning";
        case 4:
        case 6:
        case 7:
            return "Dgrd-NdAtn";
        case 8:
            return "Dgrd-Charging";
        case 9:
            return "Dgrd-Comm Fail";
        case 255:
            return "Unknown";
        default:
            return "";
    }
}

// "0x%c%c" of two version characters, "0x0" when both are 0.
std::string versionText(const char (&v)[2], bool prefix) {
    if (v[0] == 0 && v[1] == 0) return "0x0";
    char text[8];
    snprintf(text, sizeof(text), prefix ? "0x%c%c" : "%c%c", v[0], v[1]);
    return text;
}

std::string pageDate(uint16_t date) {
    char text[16];
    snprintf(text, sizeof(text), "%02d/%02d/%d", date & 0x1F, (date >> 5) & 0xF, 1980 + (date >> 9));
    return text;
}

}  // namespace

void SwBbuCp::printBbuStatus(CpController* controller) {
    (void)controller;
    std::vector<uint8_t> info(sizeof(VX_CTRL_INFO), 0);
    if (adapter == nullptr || adapter->getControllerInfo(info.data()) != 0) return;
    const VX_BBU_STATUS& s = bbuStatus;
    const uint32_t fw = *statusBits;
    const uint8_t type = s.batteryType;
    std::string typeText = bbu::modelNameFromTable(s) ? bbu::modelName(type)
                                                      : fieldText(designInfo.deviceName, sizeof(designInfo.deviceName));
    addRow(bbu::propRow("Type", typeText));
    // A unit of type 0 has nothing more to show: its one row is the info table.
    if (type == 0) {
        storeRows("BBU_Info");
        return;
    }
    if (!isOV) {
        addRow(bbu::propRow("Voltage", fmt("%d mV", s.voltage)));
        addRow(bbu::propRow("Current", fmt("%d mA", s.current)));
    }
    addRow(bbu::propRow("Temperature", fmt("%d C", s.temperature)));
    const char* stateLabel = isOV ? "State" : "Battery State";
    uint8_t state = 0;
    int stateStatus = adapter->getBatteryState(&state);
    if (stateStatus == 0)
        addRow(bbu::propRow(stateLabel, stateWord(state)));
    else
        failureRows.append(bbu::failureRow(ctrlIndex, stateStatus, stateLabel,
                                           isOV ? "Unable to get Status" : "Unable to get battery Status"));
    std::string mode, life;
    if (printBbuDesignMode(controller, mode, life)) {
        addRow(bbu::propRow("Design Mode", mode));
        addRow(bbu::propRow("", life));
    }
    storeRows(isOV ? "Ostrel_Info" : "BBU_Info");

    if (!isOV) {
        addRow(bbu::propRow("Charging Status", (fw & kBbuCharging)      ? "Charging"
                                               : (fw & kBbuDischarging) ? "Discharging"
                                                                        : "None"));
        addRow(bbu::propRow("Voltage", (fw & kBbuVoltageLow) ? "Low" : "OK"));
        addRow(bbu::propRow("Temperature", (fw & kBbuTemperatureHigh) ? "High" : "OK"));
        addRow(bbu::propRow("Learn Cycle Requested", yesNo(fw, 5)));
        addRow(bbu::propRow("Learn Cycle Active", yesNo(fw, 6)));
        addRow(bbu::propRow("Learn Cycle Status", (fw & kBbuLearnCycleFailed) ? "Failed" : "OK"));
        addRow(bbu::propRow("Learn Cycle Timeout", yesNo(fw, 8)));
        addRow(bbu::propRow("I2C Errors Detected", yesNo(fw, 9)));
        addRow(bbu::propRow("Battery Pack Missing", yesNo(fw, 0)));
    } else if (info[2120] & 0x08) {
        addRow(bbu::propRow("NVCache State", (fw & kBbuNvCacheFaulty) ? "Faulty" : "OK"));
    }
    addRow(bbu::propRow("Replacement required", yesNo(fw, 10)));
    if (!isOV) {
        addRow(bbu::propRow("Remaining Capacity Low", yesNo(fw, 11)));
        addRow(bbu::propRow("Periodic Learn Required", yesNo(fw, 12)));
        addRow(bbu::propRow("Transparent Learn", yesNo(fw, 13)));
    }
    addRow(bbu::propRow("No space to cache offload", yesNo(fw, 14)));
    if (!isOV) addRow(bbu::propRow("Pack is about to fail & should be replaced", yesNo(fw, 15)));
    addRow(bbu::propRow("Module microcode update required", yesNo(fw, 17)));
    storeRows(isOV ? "Firmware_Status" : "BBU_Firmware_Status");

    static const struct {
        const char* label;
        unsigned bit;
    } gauge[] = {{"Fully Discharged", 4},  {"Fully Charged", 5},        {"Discharging", 6},
                 {"Initialized", 7},       {"Remaining Time Alarm", 8}, {"Terminate Discharge Alarm", 11},
                 {"Over Temperature", 12}, {"Charging Terminated", 14}, {"Over Charged", 15}};
    const uint16_t gaugeWord = bbu::detailWord(s, 32);
    const bool codeView = type == 5 || (type == 2 && s.batterySubType != 0);
    const bool bitView = type == 1 || type == 3 || type == 4 || (type == 2 && s.batterySubType == 0);
    if (codeView) {
        addRow(bbu::propRow("GasGauge StatusCode", fmt("0x%X", gaugeWord)));
        for (const auto& g : gauge) addRow(bbu::propRow(g.label, "N/A"));
    } else if (bitView) {
        for (const auto& g : gauge) addRow(bbu::propRow(g.label, yesNo(gaugeWord, g.bit)));
    }
    if (type == 1 || type == 3 || type == 4 || type == 5) {
        uint16_t relative = bbu::detailWord(s, 34);
        addRow(bbu::propRow("Relative State of Charge", fmt("%d%%", relative > 100 ? 100 : relative)));
        addRow(bbu::propRow("Charger System State", static_cast<long>(bbu::detailWord(s, 36))));
        addRow(bbu::propRow("Charger System Ctrl", static_cast<long>(bbu::detailWord(s, 38))));
        addRow(bbu::propRow("Charging current", fmt("%d mA", bbu::detailWord(s, 40))));
        addRow(bbu::propRow("Absolute state of charge", fmt("%d%%", bbu::detailWord(s, 42))));
        addRow(bbu::propRow("Max Error", fmt("%d%%", bbu::detailWord(s, 44))));
    } else if (type == 2) {
        static const char* const charger[3] = {"Off", "Complete", "In Progress"};
        uint16_t index = bbu::detailWord(s, 36);
        addRow(bbu::propRow("Relative State of Charge", fmt("%d%%", bbu::detailWord(s, 34))));
        addRow(bbu::propRow("Charger System State", index < 3 ? charger[index] : "Unknown"));
        addRow(bbu::propRow("Remaining Capacity", static_cast<long>(bbu::detailWord(s, 38))));
        addRow(bbu::propRow("Full Charge Capacity", static_cast<long>(bbu::detailWord(s, 40))));
        addRow(bbu::propRow("Is SOH Good", bbu::detailByte(s, 42) != 0 ? "Yes" : "No"));
    } else if (type == kBbuTypeModule) {
        const unsigned energy = bbu::detailByte(s, 35) * 256u + bbu::detailByte(s, 32);
        const uint8_t capacitance = bbu::detailByte(s, 33);
        addRow(bbu::propRow("Pack Energy", fmt("%d J", energy)));
        addRow(bbu::propRow("Capacitance", capacitance > 99 ? std::string("100 %") : fmt("%d %%", capacitance)));
        addRow(bbu::propRow("Remaining Reserve Space", static_cast<long>(bbu::detailByte(s, 34))));
    }
    if (!isOV) addRow(bbu::propRow("Battery backup charge time", bbu::retentionText(s.retentionHours, oemId)));
    storeRows("GasGaugeStatus");
}

void SwBbuCp::printBbuCapInfo() {
    rows.clear();
    const VX_BBU_CAPACITY_INFO& c = capacityInfo;
    addRow(bbu::propRow("Relative State of Charge", fmt("%d%%", c.relativeStateOfCharge)));
    addRow(bbu::propRow("Absolute State of charge", fmt("%d%%", c.absoluteStateOfCharge)));
    addRow(bbu::propRow("Remaining Capacity", fmt("%d mAh", c.remainingCapacity)));
    addRow(bbu::propRow("Full Charge Capacity", fmt("%d mAh", c.fullChargeCapacity)));
    addRow(bbu::propRow("Run time to empty",
                        c.runTimeToEmpty == 0xFFFF ? "Unavailable" : fmt("%d min", c.runTimeToEmpty)));
    addRow(bbu::propRow("Average time to empty",
                        c.avgTimeToEmpty == 0xFFFF ? "Unavailable" : fmt("%d min", c.avgTimeToEmpty)));
    std::string full = c.averageTimeToFull == 0xFFFF              ? "Unavailable"
                       : (c.averageTimeToFull == 0 && oemId == 6) ? "N/A "
                                                                  : fmt("%d min", c.averageTimeToFull);
    addRow(bbu::propRow("Average Time to full", full));
    addRow(bbu::propRow("Cycle Count", fmt("%d", c.cycleCount)));
}

int SwBbuCp::handleGetBbuCapacityInfo() {
    const uint8_t type = bbuStatus.batteryType;
    if (type != kBbuTypeModule && stat_vx_bbu_capacity_info) printBbuCapInfo();
    if (type != 5 && type != kBbuTypeModule) {
        addRow(bbu::propRow("Max Error", fmt("%d%%", capacityInfo.maxError)));
        addRow(bbu::propRow("Remaining Capacity Alarm", fmt("%d mAh", capacityInfo.remainingCapacityAlarm)));
        addRow(bbu::propRow("Remaining Time Alarm", fmt("%d minutes(s)", capacityInfo.remainingTimeAlarm)));
    }
    if (!rows.empty()) (*responseObject)["BBU_Capacity_Info"] = rows;
    rows.clear();
    return 0;
}

void SwBbuCp::printBbuDesignInfo(CpController* controller) {
    const std::string batteryFru = mfgPage2[0] != 0 ? fieldText(reinterpret_cast<const char*>(mfgPage2), 8) : "N/A";
    const std::string moduleFru = mfgPage2[8] != 0 ? fieldText(reinterpret_cast<const char*>(mfgPage2 + 8), 8) : "N/A";
    const VX_BBU_DESIGN_INFO& d = designInfo;
    char date[24];
    snprintf(date, sizeof(date), "%02d/%02d/%d", d.mfgDate & 0x1F, (d.mfgDate >> 5) & 0xF, (d.mfgDate >> 9) & 0xFFFF);
    if (bbuStatus.batteryType == kBbuTypeModule) {
        addRow(bbu::propRow("Date of Manufacture", date));
        addRow(bbu::propRow("Serial Number", static_cast<long>(d.serialNumber)));
        addRow(bbu::propRow("Manufacture Name", fieldText(d.mfgName, sizeof(d.mfgName))));
        addRow(bbu::propRow("Design Capacity", fmt("%d J", d.designCapacity)));
        addRow(bbu::propRow("Device Name", fieldText(d.deviceName, sizeof(d.deviceName))));
        addRow(bbu::propRow("fbmFru", moduleFru));
        // The flash information query (mailbox byte 0 = 1) never erases.
        uint8_t reply[24] = {};
        DcmdMbox query;
        query.b[0] = 1;
        std::string size = "N/A";
        if (raidcp::sendDcmd(controller, VX_DCMD_CTRL_FLASH_ERASE, query, reply, sizeof(reply)) == 0) {
            uint64_t count;
            std::memcpy(&count, reply, sizeof(count));
            char text[64] = {};
            formatSizeKB(count * 1024, text);
            size = text;
        }
        addRow(bbu::propRow("Ostrel Flash Size", size));
        const std::string packAssembly =
            packPageRead ? fieldText(packPage.batPackAssemblyNo, sizeof(packPage.batPackAssemblyNo)) : "";
        struct Page {
            bool read;
            const VX_BBU_MODULE_PAGE& page;
            const char* prefix;
            bool pcbPrefix;
        } pages[] = {{modulePageRead, modulePage, "fbm", true}, {packPageRead, packPage, "scap", false}};
        for (const Page& p : pages) {
            if (!p.read) {
                if (p.pcbPrefix) addRow(bbu::propRow("fbmBatPackAssmNo", ""));
                continue;
            }
            const std::string pre = p.prefix;
            char serial[8];
            snprintf(serial, sizeof(serial), "0x%02x%02x", p.page.serialNo[0], p.page.serialNo[1]);
            addRow(bbu::propRow(pre + "BatversionNo", versionText(p.page.batVersion, true)));
            addRow(bbu::propRow(pre + "SerialNo", serial));
            addRow(bbu::propRow(pre + " Date of Manufacture", pageDate(p.page.mfgDate)));
            addRow(bbu::propRow(pre + "PcbAssmNo", fieldText(p.page.pcbAssemblyNo, sizeof(p.page.pcbAssemblyNo))));
            addRow(bbu::propRow(pre + "PCBversionNo", versionText(p.page.pcbVersion, p.pcbPrefix)));
            addRow(bbu::propRow(pre + "BatPackAssmNo", packAssembly));
        }
    } else {
        addRow(bbu::propRow("Date of Manufacture", date));
        addRow(bbu::propRow("Design Capacity", fmt("%d mAh", d.designCapacity)));
        addRow(bbu::propRow("Design Voltage", fmt("%d mV", d.designVoltage)));
        // The pack's own data-revision word, as the battery reports it.
        addRow(bbu::propRow("Data Revision", static_cast<long>(d.dataRevision)));
        addRow(bbu::propRow("Serial Number", static_cast<long>(d.serialNumber)));
        addRow(bbu::propRow("Pack Stat Configuration", fmt("%0X", d.packStatConfig)));
        addRow(bbu::propRow("Manufacture Name", fieldText(d.mfgName, sizeof(d.mfgName))));
        addRow(bbu::propRow("Device Name", fieldText(d.deviceName, sizeof(d.deviceName))));
        addRow(bbu::propRow("Device Chemistry", fieldText(d.deviceChemistry, sizeof(d.deviceChemistry))));
        addRow(bbu::propRow("Battery FRU", batteryFru));
        addRow(bbu::propRow("Transparent Learn", static_cast<long>(d.transparentLearnSupport)));
        addRow(bbu::propRow("App Data", static_cast<long>(d.appData)));
    }
    if (d.moduleVersion[0] != 0)
        addRow(bbu::propRow("Module Version", fieldText(d.moduleVersion, sizeof(d.moduleVersion))));
    storeRows(isOV ? "Design_Info" : "BBU_Design_Info");
}

const char* SwBbuCp::autoLearnModeWord() const {
    const uint8_t mode = bbuProperties.autoLearnMode;
    if (mode == 2) return "Warn via Event";
    if (mode != 0) return "Disabled";
    if (!stat_vx_bbu_design_info) return nullptr;
    return designInfo.transparentLearnSupport != 0 ? "Transparent" : "Enabled";
}

void SwBbuCp::printBbuProperties() {
    if (!stat_vx_bbu_properties) return;
    const VX_BBU_PROPERTIES& p = bbuProperties;
    const bool timed = p.autoLearnMode == 0 || p.autoLearnMode == 2;
    const std::string next = timed ? bbu::formatFwTimestamp(p.nextLearnTime) : "None";
    char text[80];
    if (p.autoLearnMode == 1) {
        addRow(bbu::propRow("Auto Learn Period", "None"));
    } else {
        snprintf(text, sizeof(text), "%ud (%u seconds)", p.autoLearnPeriod / 86400, p.autoLearnPeriod);
        addRow(bbu::propRow("Auto Learn Period", text));
    }
    if (oemId != 2) {
        if (p.autoLearnMode != 1 && p.nextLearnTime != 0)
            snprintf(text, sizeof(text), "%s (%u seconds)", next.c_str(), p.nextLearnTime);
        else
            snprintf(text, sizeof(text), "%s ", next.c_str());
        addRow(bbu::propRow("Next Learn time", text));
    }
    addRow(bbu::propRow("Learn Delay Interval", fmt("%d hour(s)", p.learnDelayInterval)));
    const char* mode = autoLearnModeWord();
    if (mode != nullptr) addRow(bbu::propRow("Auto-Learn Mode", mode));
    const std::string last = bbu::lastLearnText(p.lastSuccessfulLearnTime);
    if (!last.empty()) addRow(bbu::propRow("Last Successful Learn Time", last));
    if (bbuStatus.batteryType == 5 && designInfo.designMode != 0)
        addRow(bbu::propRow("BBU Mode", fmt("%d", p.bbuMode)));
    storeRows(isOV ? "Properties" : "BBU_Properties");
}

int SwBbuCp::printGaugeEEPData(CpController* controller, CmdObject* cmd) {
    KeyValueQuery options(cmd != nullptr ? cmd->getKeyValueList() : nullptr);
    const KeyValue* offsetOption = options.get(TOKEN_OFFSET, 0);
    const KeyValue* countOption = options.get(TOKEN_NUMBYTES, 0);
    const uint16_t offset =
        offsetOption != nullptr ? static_cast<uint16_t>(parseHex64(offsetOption->getValueCStr())) : 0;
    const uint32_t count = countOption != nullptr ? countOption->getUIntValue() : 0;
    uint8_t reply[9] = {};
    DcmdMbox mbox(1, offset, count);
    int status = raidcp::sendPrvDcmd(controller, VX_DCMD_CTRL_DATA_PAGE_READ_PRV, mbox, reply, sizeof(reply));
    if (status != 0) {
        reportError = "BBU GasGuage not supported.";
        return status;
    }
    addRow(bbu::propRow("Data Received (in decimal) = ", fmt(" %d", reply[7] | (reply[8] << 8))));
    storeRows("GasGauge");
    return 0;
}

bool SwBbuCp::printBbuDesignMode(CpController* controller, std::string& text1, std::string& text2) {
    return bbu::designModeTexts(controller, text1, text2);
}
