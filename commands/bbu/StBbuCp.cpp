// The battery set and learn processor.
#include "commands/bbu/StBbuCp.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "dispatch/RaidCpAccess.h"
#include "document/json/Json.h"
#include "firmware/Battery.h"
#include "firmware/DcmdOpcodes.h"
#include "log/DebugLog.h"
#include "mfi/AdapterDataMfi.h"
#include "model/Adapter.h"

namespace {

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

int weekdayOf(const std::string& word) {
    static const char* const days[7] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
    const std::string w = upper(word);
    for (int i = 0; i < 7; ++i)
        if (w == days[i]) return i;
    return -1;
}

// One setting of the command, checked and ready to apply.
struct Setting {
    uint16_t token;
    uint32_t value;
    const char* name;
    const char* failure;
    bool learnOff;
    int weekday;
    int hour;
};

}  // namespace

int StBbuCp::getCtrlTimeSecs(CpController* controller, uint32_t* seconds) {
    return raidcp::sendDcmd(controller, VX_DCMD_CTRL_TIME_SECS_GET, seconds);
}

uint32_t StBbuCp::learnStartTime(uint32_t secs, int weekday, int hour) {
    struct tm t;
    AdapterDataMfi::fwTimeToLocal(secs, &t);
    const int w = t.tm_wday, h = t.tm_hour, m = t.tm_min, s = t.tm_sec;
    const int d = weekday == w ? 0 : weekday > w ? weekday - w : 7 - w + weekday;
    int64_t offset;
    if (d > 0)
        offset = (d > 1 ? (d - 1) * 86400LL : 0) + (24 - h + hour) * 3600LL - m * 60LL - s;
    else if (h < hour)
        offset = (hour - h) * 3600LL - m * 60LL - s;
    else  // later today, or this very hour: the same weekday next week
        offset = 518400LL + (24 - h + hour) * 3600LL - m * 60LL - s;
    return static_cast<uint32_t>(static_cast<int64_t>(secs) + offset);
}

int StBbuCp::process(CpController* controller, CmdObject* cmd) {
    debugLog(3, "Entering StBbuCp::process");
    const uint8_t ctrlIndex = raidcp::ctrlIndex(controller);
    KeyValueQuery options(cmd != nullptr ? cmd->getKeyValueList() : nullptr);
    const bool ovObject = options.count(TOKEN_OBJ_OV) > 0;
    if (raidcp::modelOf(controller) == nullptr) return handleOuput(-1, "Memory Allocation Failed");
    Adapter* adapter = nullptr;
    if (raidcp::adapterOf(controller, &adapter) != 0 || adapter == nullptr)
        return handleOuput(-1, "Failed to communicate with the controller");
    uint8_t present = 0;
    adapter->isBBUPresent(&present);
    if (present != 1) return handleOuput(-1, ovObject ? "Ostrel not present" : "BBU not present");

    VX_BBU_DESIGN_INFO design;
    VX_BBU_PROPERTIES props;
    VX_BBU_STATUS status;
    std::memset(&design, 0, sizeof(design));
    std::memset(&props, 0, sizeof(props));
    std::memset(&status, 0, sizeof(status));
    if (raidcp::sendDcmd(controller, VX_DCMD_BBU_GET_DESIGN_INFO, &design) != 0) {
        if (options.count(TOKEN_BBUMODE) > 0 || options.count(TOKEN_BBUAUTOLEARNMODE) > 0)
            return handleOuput(-1, "Get BBU Design Info Failed");
        std::memset(&design, 0, sizeof(design));
    }
    if (raidcp::sendDcmd(controller, VX_DCMD_BBU_GET_PROPERTIES, &props) != 0)
        return handleOuput(-1, "Get BBU Properties Failed");
    if (raidcp::sendDcmd(controller, VX_DCMD_BBU_GET_STATUS, &status) != 0)
        return handleOuput(-1, "Get BBU Status Failed");
    const uint8_t type = status.batteryType;
    isOstrel = type == kBbuTypeModule;
    if (ovObject && !isOstrel) return handleOuput(-1, "Ostrel doesn't exist");
    if (!ovObject && options.count(TOKEN_OBJ_BBU) > 0 && isOstrel) return handleOuput(-1, "use /cx/ov");

    // Every setting is checked before anything is written.
    std::vector<Setting> settings;
    for (uint32_t i = 0; i < options.size(); ++i) {
        const KeyValue* option = options.getAt(i);
        const uint32_t value = option->getUIntValue();
        Setting s = {option->getTokenId(), value, nullptr, nullptr, false, -1, -1};
        switch (s.token) {
            case TOKEN_BBULEARN_INT:
                if (isOstrel) return handleOuput(-1, "learnDelayInterval Not supported ");
                if (value > 168)
                    return handleOuput(-1, "learnDelayInterval shouldn't be not greater than 168 hours (7days)");
                s.name = "learnDelayInterval";
                s.failure = "BBU set prop failed";
                break;
            case TOKEN_BBUMODE:
                if (!(design.designMode != 0 && type == 5)) return handleOuput(-1, "BBU Mode not supported ");
                if (value > 255) return handleOuput(-1, "bbuMode range 0-255");
                s.name = "bbuMode";
                s.failure = "BBUMode set prop failed";
                break;
            case TOKEN_BBUAUTOLEARNMODE: {
                const uint8_t mode = static_cast<uint8_t>(value & 0xFF);
                if (design.transparentLearnSupport != 0 && mode == 2) return handleOuput(-1, "Invalid AutoLearn mode.");
                if (mode > 2 && type != 1) return handleOuput(-1, "Invalid AutoLearn mode.");
                s.name = "autolearnmode";
                s.failure = "autoLearnmode set prop failed";
                break;
            }
            case TOKEN_BBULEARN_STARTTIME:
                if (isOstrel) return handleOuput(-1, "learnStartTime Not supported ");
                s.name = "learnStartTime";
                s.failure = "startlearntime set prop failed";
                if (upper(option->getValue()) == "OFF") {
                    s.learnOff = true;
                    break;
                }
                s.weekday = weekdayOf(option->getValue());
                // The hour is the next option; a day without one is refused.
                if (s.weekday < 0 || i + 1 >= options.size() ||
                    options.getAt(i + 1)->getTokenId() != TOKEN_BBULEARN_STARTTIME)
                    return handleOuput(-1, "not valid hour.");
                ++i;
                s.value = options.getAt(i)->getUIntValue();
                if (s.value > 23) return handleOuput(-1, "not valid hour.");
                s.hour = static_cast<int>(s.value);
                break;
            case TOKEN_POWERMODE:
                if (isOstrel) return handleOuput(-1, "Power Mode Not supported ");
                s.name = "Power Mode Sleep";
                s.failure = "Set bbu sleep prop failed";
                break;
            case TOKEN_WRITEACCESS:
                if (isOstrel) return handleOuput(-1, "write access Not supported ");
                s.name = "set write access to Sealed";
                s.failure = "Set bbu seal prop failed";
                break;
            case TOKEN_LEARNJOB:
                s.name = "Start Learn";
                s.failure = isOstrel ? "Start Ostrel learn failed" : "Start bbu learn failed";
                break;
            default:
                continue;
        }
        settings.push_back(s);
    }

    const char* key = isOstrel ? "Ostrel-Prop" : "BBU-Prop";
    json::Array failureRows, rows;
    int firstFailure = 0;
    for (const Setting& s : settings) {
        char message[200];
        int result = 0;
        switch (s.token) {
            case TOKEN_BBULEARN_INT:
                props.learnDelayInterval = static_cast<uint8_t>(s.value);
                result = raidcp::sendDcmd(controller, VX_DCMD_BBU_SET_PROPERTIES, &props);
                snprintf(message, sizeof(message), "%u hour(s)", s.value);
                break;
            case TOKEN_BBUMODE:
                props.bbuMode = static_cast<uint8_t>(s.value);
                result = raidcp::sendDcmd(controller, VX_DCMD_BBU_SET_PROPERTIES, &props);
                snprintf(message, sizeof(message), "%u", s.value);
                break;
            case TOKEN_BBUAUTOLEARNMODE:
                props.autoLearnMode = static_cast<uint8_t>(s.value & 0xFF);
                result = raidcp::sendDcmd(controller, VX_DCMD_BBU_SET_PROPERTIES, &props);
                snprintf(message, sizeof(message), "%u", s.value);
                break;
            case TOKEN_BBULEARN_STARTTIME:
                if (s.learnOff) {
                    props.autoLearnMode = 1;
                    snprintf(message, sizeof(message), "OFF");
                } else {
                    uint32_t now = 0;
                    int clock = getCtrlTimeSecs(controller, &now);
                    if (clock != 0) {
                        handleOuput(-1, "Failed to get the controller time");
                        return clock;
                    }
                    props.nextLearnTime = learnStartTime(now, s.weekday, s.hour);
                    props.autoLearnMode = 0;
                    static const char* const days[7] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
                    snprintf(message, sizeof(message), "%s %d", days[s.weekday], s.hour);
                }
                result = raidcp::sendDcmd(controller, VX_DCMD_BBU_SET_PROPERTIES, &props);
                break;
            case TOKEN_POWERMODE:
                result = raidcp::sendDcmd(controller, VX_DCMD_BBU_SLEEP, nullptr);
                snprintf(message, sizeof(message), "Success");
                break;
            case TOKEN_WRITEACCESS:
                result = raidcp::sendDcmd(controller, VX_DCMD_BBU_SEAL, nullptr);
                snprintf(message, sizeof(message), "Success");
                break;
            case TOKEN_LEARNJOB:
                result = raidcp::sendDcmd(controller, VX_DCMD_BBU_START_LEARN, nullptr);
                snprintf(message, sizeof(message), "Success");
                break;
            default:
                continue;
        }
        json::Object failureRow, row;
        failureRow["Ctrl"] = json::Integer(ctrlIndex);
        if (result != 0) {
            failureRow["Status"] = json::String("Failed");
            failureRow[isOstrel ? "Ostrel-Prop" : "Bbu-Prop"] = json::String(s.name);
            failureRow["ErrMsg"] = json::String(s.failure);
            failureRow["ErrCd"] = json::Integer(result);
            failureRows.append(failureRow);
            if (firstFailure == 0) firstFailure = result;
            continue;
        }
        row[key] = json::String(s.name);
        row["Description"] = json::String(message);
        failureRow["Status"] = json::String("Success");
        failureRow["BBU-Prop"] = json::String(s.name);
        failureRow["ErrMsg"] = json::String("-");
        failureRow["ErrCd"] = json::Integer(0);
        failureRows.append(failureRow);
        rows.append(row);
    }
    if (!failureRows.empty()) *detailedStatusRows = failureRows;
    if (!rows.empty()) (*responseObject)[isOstrel ? "Ostrel_Set_Prop" : "BBU_Set_Prop"] = rows;
    // A failed write shows "Failure" and ends with its status.
    handleOuput(firstFailure != 0 ? 1 : 0, "");
    return firstFailure;
}
