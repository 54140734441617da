// The one-row battery summary.
#include "commands/common/BbuSummary.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "commands/common/BbuModes.h"
#include "commands/common/BbuText.h"
#include "dispatch/RaidCpAccess.h"
#include "firmware/Battery.h"
#include "firmware/DcmdOpcodes.h"
#include "firmware/FwStatus.h"
#include "model/Adapter.h"

namespace bbu {

namespace {

bool noUnit(int status) { return status == VX_STAT_NOT_PRESENT || status == VX_STAT_INVALID_OPCODE; }

const char* summaryStateWord(uint8_t state) {
    switch (state) {
        case 0:
            return "Missing";
        case 1:
            return "Optimal";
        case 2:
            return "Failed";
        case 3:
            return "Dgd";
        case 4:
        case 6:
        case 7:
            return "Dgd (Needs Attention)";
        case 255:
            return "Unknown";
        default:
            return "";
    }
}

}  // namespace

bool designModeTexts(CpController* controller, std::string& text1, std::string& text2) {
    VX_BBU_PROPERTIES props;
    std::memset(&props, 0, sizeof(props));
    if (raidcp::sendDcmd(controller, VX_DCMD_BBU_GET_PROPERTIES, &props) != 0) return false;
    std::vector<VX_BBU_MODE_ENTRY> entries;
    if (readModeList(controller, entries, false) != 0 || entries.empty()) return false;
    if (props.bbuMode == 0) return true;
    for (const VX_BBU_MODE_ENTRY& e : entries) {
        if (e.modeId != props.bbuMode) continue;
        char text[120];
        snprintf(text, sizeof(text), "%d: %s Hrs retention with a %s learn cycle", props.bbuMode,
                 retentionWord(e.retention), learnCycleWord(e.flags));
        text1 = text;
        snprintf(text, sizeof(text), "   and %s service life.", serviceLifeWord(e.serviceLife));
        text2 = text;
        return true;
    }
    return false;
}

int summaryRow(CpController* controller, Adapter* adapter, json::Object& out, bool* isModule) {
    if (adapter == nullptr) return -1;
    uint32_t oem = 0;
    adapter->getOem(&oem);

    VX_BBU_STATUS status;
    std::memset(&status, 0, sizeof(status));
    int last = raidcp::sendDcmd(controller, VX_DCMD_BBU_GET_STATUS, &status);
    // A failed read shows no battery rather than one made of zeros.
    if (last != 0) return last;
    const bool module = status.batteryType == kBbuTypeModule;
    if (isModule != nullptr) *isModule = module;
    VX_BBU_DESIGN_INFO design;
    std::memset(&design, 0, sizeof(design));
    const bool designRead = raidcp::sendDcmd(controller, VX_DCMD_BBU_GET_DESIGN_INFO, &design) == 0;

    json::Object row;
    if (modelNameFromTable(status))
        row["Model"] = json::String(modelName(status.batteryType));
    else if (designRead)
        row["Model"] =
            json::String(std::string(design.deviceName, strnlen(design.deviceName, sizeof(design.deviceName))));
    uint8_t state = 0;
    last = adapter->getBatteryState(&state);
    if (last == 0) row["State"] = json::String(summaryStateWord(state));
    if (!module) row["RetentionTime"] = json::String(retentionText(status.retentionHours, oem));
    char text[32];
    snprintf(text, sizeof(text), "%dC", status.temperature);
    row["Temp"] = json::String(text);
    if (designRead) {
        if (design.designMode != 0)
            snprintf(text, sizeof(text), "%d", design.designMode);
        else
            snprintf(text, sizeof(text), "-");
        row["Mode"] = json::String(text);
        snprintf(text, sizeof(text), "%u/%02u/%02u", (design.mfgDate >> 9) & 0xFFFFu, (design.mfgDate >> 5) & 0xFu,
                 design.mfgDate & 0x1Fu);
        row["MfgDate"] = json::String(text);
    }
    if (!module) {
        VX_BBU_PROPERTIES props;
        std::memset(&props, 0, sizeof(props));
        last = raidcp::sendDcmd(controller, VX_DCMD_BBU_GET_PROPERTIES, &props);
        if (last == 0 && oem != 2) {
            const bool timed = props.autoLearnMode == 0 || props.autoLearnMode == 2;
            row["Next Learn"] = json::String(timed ? formatFwTimestamp(props.nextLearnTime) : "None");
        }
    }
    json::Array rows;
    rows.append(row);
    out[module ? "Ostrel_Info" : "BBU_Info"] = rows;

    std::string mode, life;
    if (designModeTexts(controller, mode, life) && (!mode.empty() || !life.empty()))
        out["Legacy Message"] = json::String("Mode " + mode + " \n        " + life);
    return last;
}

int controllerReportRows(CpController* controller, Adapter* adapter, json::Object& out) {
    int status = summaryRow(controller, adapter, out, nullptr);
    return noUnit(status) ? 0 : status;
}

}  // namespace bbu
