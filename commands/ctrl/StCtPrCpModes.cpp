// Controller modes of the controller set command: performance mode and tuning, personality,
// firmware debug variables, direct drive mapping, JBOD host LED management and the automatic
// configuration of unconfigured drives.
#include <cstdio>
#include <cstring>
#include <string>

#include "command/KeyValue.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/ctrl/StCtPrCp.h"
#include "dispatch/RaidCpAccess.h"
#include "firmware/DcmdOpcodes.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"

namespace {

const int32_t kRebootNeeded = 116;
const int32_t kNotPossibleNow = 118;
const uint32_t kOemLatencyUnits = 2;  // this OEM tunes the drive latency instead of the IO order
const uint32_t kLatencyStepMs = 25;
const uint32_t kOrderStep = 10;
const uint32_t kDebugVariableMax = 128;
const uint32_t kMfcDefaultsSize = 76;
const uint32_t kDirectMappingByte = 31;
const size_t kAutoParamsSize = 16;

std::string withValue(const char* format, const std::string& value) {
    char text[100];
    std::snprintf(text, sizeof(text), format, value.c_str());
    return text;
}

}  // namespace

void StCtPrCp::handlePerfMode(const Option& option) {
    propLabel = "Perf Mode";
    if (!infoBit(1957, 0x20)) return fail(-1, "FW does not support Perf Tuning");
    const uint8_t* info = reinterpret_cast<const uint8_t*>(&ctrlInfo);
    const bool latencyOem = oem == kOemLatencyUnits;
    uint32_t mode = info[1583] & 0x03;
    if (option.valueText != "PERFMODE") {
        const uint32_t typed = option.kv->getUIntValue();
        if (infoBit(2121, 0x80)) {
            fail(-1, "FW does not support setting Perf Mode");
            mode = typed <= 1 ? typed : mode;
        } else if (typed > 1) {
            return fail(-1, "Valid range for Performance tuning parameter is from 0 to 1");
        } else {
            mode = typed;
            running = adapter->setPerfMode(static_cast<uint8_t>(mode));
            if (running != 0) return fail(running, fwText(running));
            succeed(std::to_string(mode));
        }
    }
    uint8_t flush = 255, second = 255;
    if (adapter->getPerfTunerValue(static_cast<uint8_t>(mode), &flush, &second) != 0) flush = second = 255;
    uint32_t flushLines = flush;
    uint32_t secondValue = second * (latencyOem ? kLatencyStepMs : kOrderStep);
    bool flushGiven = false, secondGiven = false;
    if (const KeyValue* kv = options.get(TOKEN_MAXFLUSHLINES, 0)) {
        propLabel = "Max Flush Lines";
        flushLines = kv->getUIntValue();
        flushGiven = true;
    }
    if (const KeyValue* kv = options.get(TOKEN_NUMIOSTOORDER, 0)) {
        propLabel = "Number Order IOs";
        if (latencyOem) return fail(-1, "numOrderIOs is an Invalid option");
        secondValue = kv->getUIntValue();
        secondGiven = true;
    }
    if (const KeyValue* kv = options.get(TOKEN_MAXPDLATENCYMS, 0)) {
        propLabel = "Max PD I/O Latency(ms)";
        if (!latencyOem) return fail(-1, "maxPDLatency is an Invalid option");
        secondValue = kv->getUIntValue();
        secondGiven = true;
    }
    if (failed) return;
    // Both tuning values are one byte each; the second is kept in steps of 10 IOs or 25 ms.
    const uint32_t step = latencyOem ? kLatencyStepMs : kOrderStep;
    if (flushLines > 255) {
        propLabel = "Max Flush Lines";
        return fail(-1, "Valid range for Max Flush Lines is from 0 to 255");
    }
    if (secondValue / step > 255) {
        propLabel = latencyOem ? "Max PD I/O Latency(ms)" : "Number Order IOs";
        char text[100];
        std::snprintf(text, sizeof(text), "Valid range for %s is from 0 to %u", propLabel.c_str(), 255 * step);
        return fail(-1, text);
    }
    running = adapter->setPerfTunerValue(static_cast<uint8_t>(mode), static_cast<uint8_t>(flushLines),
                                         static_cast<uint8_t>(secondValue / step));
    if (running != 0) {
        propLabel = "Perf Mode values";
        return fail(running, fwText(running));
    }
    if (flushGiven) {
        propLabel = "Max Flush Lines";
        succeed(std::to_string(flushLines));
    }
    if (secondGiven) {
        // What the controller keeps: whole steps.
        propLabel = latencyOem ? "Max PD I/O Latency(ms)" : "Number of Order IOs";
        succeed(std::to_string(secondValue / step * step));
    }
}

void StCtPrCp::handlePersonality(const Option& option) {
    propLabel = "Set Personality";
    const bool ehbaOem = oem == kOemLatencyUnits;
    uint16_t code = 0;
    if (option.valueText == "RAID")
        code = 1;
    else if (option.valueText == "HBA")
        code = 2;
    else if ((option.valueText == "JBOD" && !ehbaOem) || (option.valueText == "EHBA" && ehbaOem))
        code = 8;
    if (code == 0) {
        endResult = handleOuput(-1, "Invalid input");
        ended = true;
        return;
    }
    splFlagAlreadHandled = true;
    uint8_t support = 0;
    if (adapter->getsupportPersonalityChange(&support) != 0) support = 0;
    if (support != 1) return fail(-1, "Controller does not support setting personality");
    running = adapter->setPersonality(code);
    const std::string& value = option.valueText;
    if (running == 0) {
        succeed(value);
    } else if (running == kRebootNeeded) {
        succeed(withValue("%s (Reboot the system for the change to take effect.)", value));
        running = 0;
        failed = false;
    } else if (running == kNotPossibleNow) {
        fail(running, withValue("%s (The requested operation is not possible at this time.)", value));
    } else {
        fail(running, fwText(running));
    }
    if (!failureRows.empty()) *detailedStatusRows = failureRows;
    if (!successRows.empty() && running == 0) (*responseObject)["Controller Properties"] = successRows;
    endResult = handleOuput(running, description);
    ended = true;
}

uint8_t StCtPrCp::digitValue(char c, int radix) {
    if (c >= '0' && c <= '9' && (radix == 10 || radix == 16)) return static_cast<uint8_t>(c - '0');
    if (radix != 16) return 255;
    if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
    return 255;
}

int StCtPrCp::ConvertHex(const char* text, uint32_t* low, uint32_t* high) {
    debugLog(3, "Entering StCtPrCp::ConvertHex str=%s", text != nullptr ? text : "");
    if (text == nullptr) return 0;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text += 2;
    const size_t digits = std::strlen(text);
    if (digits > 16) return 0;
    uint64_t value = 0;
    for (size_t i = 0; i < digits; ++i) {
        const uint8_t d = digitValue(text[i], 16);
        if (d == 255) return 0;
        value = (value << 4) | d;
    }
    *low = static_cast<uint32_t>(value);
    if (digits > 8) *high = static_cast<uint32_t>(value >> 32);
    return 1;
}

void StCtPrCp::handleDebug(const Option&) {
    propLabel = "FW Debug Option";
    auto invalidInput = [this]() {
        running = -1;
        json::Object row;
        row["Ctrl"] = json::Integer(ctrlIndex);
        row["Status"] = json::String("Failed");
        row["Description"] = json::String("Invalid Input Parameter");
        failureRows.append(row);
        failed = true;
    };
    auto send = [this](uint16_t type, uint8_t opt, uint32_t low, uint32_t high, const char* shown) {
        running = adapter->setFirmwareDebug(type, opt, (static_cast<uint64_t>(high) << 32) | low);
        if (running != 0) {
            json::Object row;
            row["Ctrl"] = json::Integer(ctrlIndex);
            row["Status"] = json::String(fwText(running));
            failureRows.append(row);
            failed = true;
            return;
        }
        succeed(shown);
    };
    const KeyValue* typeKv = options.get(TOKEN_RAID_TYPE, 0);
    if (typeKv == nullptr) {
        if (options.count(TOKEN_RESET) != 0) send(0, 3, 0, 0, "RESET");
        return;
    }
    // The variable number is checked before it is kept to 16 bits.
    const uint32_t type = typeKv->getUIntValue();
    const KeyValue* optionKv = options.get(TOKEN_OPTION, 0);
    const uint32_t opt = optionKv != nullptr ? optionKv->getUIntValue() : 0;
    if (opt == 3 || opt > 4 || type > kDebugVariableMax) return invalidInput();
    uint32_t low = 0, high = 0;
    if (const KeyValue* level = options.get(TOKEN_LEVEL, 0)) {
        if (opt == 2) return invalidInput();
        // A level that is no number ends the command with nothing sent.
        if (ConvertHex(level->getValueCStr(), &low, &high) == 0) {
            endResult = handleOuput(1, "Given String is not a valid number!");
            ended = true;
            return;
        }
    }
    static const char* const kShown[] = {"", "SET", "CLEAR", "", "DUMP"};
    send(static_cast<uint16_t>(type), static_cast<uint8_t>(opt), low, high, kShown[opt]);
}

void StCtPrCp::handleDirectPdMapping(const Option& option) {
    propLabel = "Directpdmapping";
    uint8_t defaults[kMfcDefaultsSize];
    std::memset(defaults, 0, sizeof(defaults));
    running = raidcp::sendDcmd(cp, VX_DCMD_CTRL_MFC_DEFAULTS_GET, defaults);
    if (running != 0) return fail(running, "Directpdmapping failed for get cmd");
    defaults[kDirectMappingByte] = option.valueText == "ON" ? 1 : 0;
    const DcmdMbox mbox{};
    running = raidcp::sendDcmd(cp, VX_DCMD_CTRL_MFC_DEFAULTS_SET, mbox, defaults, sizeof(defaults));
    if (running != 0) return fail(running, "Directpdmapping failed for set cmd");
    succeed(withValue("%s (Requires reboot for effect)", option.valueText));
}

void StCtPrCp::handleJbodHostLedMgmt(const Option& option) {
    propLabel = "Host LED Management for JBOD";
    uint8_t supported[kAutoParamsSize] = {}, current[kAutoParamsSize] = {};
    adapter->getAutoConfigParam(supported, 1, 0, 0);
    if (!(supported[12] & 0x04)) return fail(-1, "Controller does not support Host LED Management for JBOD");
    running = adapter->getAutoConfigParam(current, 0, 0, 0);
    if (running != 0) return fail(running, fwText(running));
    uint8_t flag = option.valueText == "ON" ? 1 : 0;
    current[12] = static_cast<uint8_t>(flag ? (current[12] | 0x04) : (current[12] & ~0x04));
    running = adapter->setAutoConfigParam(current, 0);
    if (running != 0) return fail(running, fwText(running));
    running = adapter->setExposeEnclDevicesState(&flag);
    if (running != 0) return fail(running, fwText(running));
    succeed(option.valueText);
}

void StCtPrCp::handleAutoConfig(const Option& option) {
    propLabel = option.key == TOKEN_AUTOPDCACHE ? "AutoPDCache" : "AutoConfig";
    splFlagAlreadHandled = true;
    const uint8_t suppNone = infoBit(2123, 0x80) ? 1 : 0;
    uint8_t b[kAutoParamsSize] = {};
    running = adapter->getAutoConfigParam(b, 0, 0, 0);
    if (running != 0) {
        std::string text = fwText(running);
        return fail(running, text.empty() ? "getautoconfig failed" : text);
    }
    const bool useCurrent = options.count(TOKEN_USECURRENT) != 0;
    uint16_t currMode = static_cast<uint16_t>(b[6] | (b[7] << 8));
    bool changed = false;
    std::string shown;
    struct ModeWord {
        uint16_t token;
        uint16_t mode;
        const char* shown;
    };
    static const ModeWord kModes[] = {
        {TOKEN_NONSSCR, 2, "R0"}, {TOKEN_TAG_JBOD, 6, "JBOD"}, {TOKEN_OFF, 0, "OFF"}, {TOKEN_NONE, 0, "NONE"}};
    const ModeWord* given = nullptr;
    for (const ModeWord& m : kModes)
        if (given == nullptr && options.count(m.token) != 0) given = &m;
    if (given != nullptr) {
        const uint16_t targetMode = given->mode;
        shown = given->shown;
        const bool none = given->token == TOKEN_NONE;
        debugLog(4, "StCtPrCp::process usecurrent=%d ivalue8=%d currMode=%d suppNone=%d", useCurrent ? 1 : 0,
                 targetMode, currMode, suppNone);
        if (useCurrent && none && !suppNone) return fail(1, "suboption useCurrent is not supported in this controller");
        if (none && !suppNone && targetMode != currMode) {
            std::memset(b + 8, 0, 4);
            b[13] = 0;
            b[12] = static_cast<uint8_t>(b[12] & ~0xC6);
        } else if (targetMode != currMode) {
            uint8_t a[kAutoParamsSize] = {}, c[kAutoParamsSize] = {};
            adapter->getAutoConfigParam(a, 0, 0, 0);
            adapter->getAutoConfigParam(c, 1, static_cast<uint8_t>(targetMode), suppNone);
            adapter->getAutoConfigParam(b, 0, static_cast<uint8_t>(targetMode), suppNone);
            if (useCurrent) {
                static const struct {
                    uint8_t at, mask;
                } kFields[] = {{12, 0x04}, {12, 0x02}, {8, 0x03}, {9, 0x08}, {9, 0x30}, {9, 0x04}, {9, 0x01}};
                for (const auto& f : kFields)
                    if (c[f.at] & f.mask) b[f.at] = static_cast<uint8_t>((b[f.at] & ~f.mask) | (a[f.at] & f.mask));
            }
        }
        changed = true;
        b[6] = static_cast<uint8_t>(targetMode);
        b[7] = static_cast<uint8_t>(targetMode >> 8);
    }
    debugLog(4, "StCtPrCp::process autoCfgChngd=%d, targetMode=%d execOnce=%d", changed ? 1 : 0, b[6] | (b[7] << 8),
             b[12] & 0x01);

    struct DriveOption {
        uint16_t token;
        const char* label;
    };
    // In the order the rows are made.
    static const DriveOption kDriveOptions[] = {
        {TOKEN_SECURE_SED, "Secure SED"},
        {TOKEN_SESMGMT, "SES Management"},
        {TOKEN_MULTI_INIT, "Multi Init"},
        {TOKEN_MULTIPATH, "Multi Path"},
        {TOKEN_LOW_LATENCY, "Low Latency"},
        {TOKEN_FAILPDONREADME, "Fail Pd On Read Error"},
        {TOKEN_AUTOPINNEDCACHEDISCARD, "Discard PinnedCache"},
    };
    auto setBit = [&b](size_t at, uint8_t mask, bool on) {
        b[at] = static_cast<uint8_t>(on ? (b[at] | mask) : (b[at] & ~mask));
    };
    auto first = [this](uint16_t token) -> std::string {
        const KeyValue* kv = options.get(token, 0);
        return kv != nullptr ? upper(kv->getValue()) : std::string();
    };
    if (options.count(TOKEN_SECURE_SED)) setBit(12, 0x02, first(TOKEN_SECURE_SED) == "ON");
    if (options.count(TOKEN_LOW_LATENCY))
        b[8] = static_cast<uint8_t>((b[8] & ~0x03) | (first(TOKEN_LOW_LATENCY) == "LOW" ? 1 : 0));
    if (options.count(TOKEN_FAILPDONREADME)) setBit(9, 0x08, first(TOKEN_FAILPDONREADME) == "ON");
    if (const KeyValue* kv = options.get(TOKEN_AUTOPINNEDCACHEDISCARD, 0))
        b[9] = static_cast<uint8_t>((b[9] & ~0x30) | ((kv->getUIntValue() & 0x03) << 4));
    if (options.count(TOKEN_SESMGMT)) setBit(12, 0x04, first(TOKEN_SESMGMT) != "ON");
    if (options.count(TOKEN_MULTI_INIT)) setBit(9, 0x04, first(TOKEN_MULTI_INIT) == "ON");
    if (options.count(TOKEN_MULTIPATH)) setBit(9, 0x01, first(TOKEN_MULTIPATH) == "ON");

    running = adapter->setAutoConfigParam(b, options.count(TOKEN_IMMEDIATE) != 0 ? 1 : 0);
    const std::string text = fwText(running);
    if (changed) {
        if (running != 0)
            fail(running, text.empty() ? "setautoPDCache failed" : text);
        else
            succeed(shown);
    }
    if (running != 0) failed = true;
    for (const DriveOption& d : kDriveOptions) {
        const KeyValue* kv = options.get(d.token, 0);
        if (kv == nullptr) continue;
        propLabel = d.label;
        if (running != 0)
            fail(running, text);
        else
            succeed(kv->getValue());
    }
    propLabel = option.key == TOKEN_AUTOPDCACHE ? "AutoPDCache" : "AutoConfig";
}
