// /cx set personality behavior=...: the automatic-configuration parameters.
#include "commands/maint/SetPersonalityCp.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/maint/MaintText.h"
#include "dispatch/RaidCpAccess.h"
#include "firmware/FwStatus.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"

namespace {

const size_t kRecordSize = 16;
const size_t kModeAt = 6;
const size_t kImmediateAt = 12;
const uint8_t kImmediateSupported = 0x01;

// How a switch's value becomes its field: ON sets or clears it, LOW sets it, or a number's low bits.
enum class Rule { OnSets, OnClears, LowSets, Number };

const struct Switch {
    uint16_t token;
    const char* label;
    uint8_t byte;
    uint8_t mask;
    Rule rule;
} kSwitches[] = {
    {TOKEN_LOW_LATENCY, "Low Latency", 8, 0x03, Rule::LowSets},
    {TOKEN_BADBBU_LATENCY, "BadBBU Latency", 8, 0x04, Rule::LowSets},
    {TOKEN_ERROR_RECOVERY, "Error Recovery", 8, 0x08, Rule::OnClears},
    {TOKEN_SESMGMT, "SES Management", 12, 0x04, Rule::OnClears},
    {TOKEN_SECURE_SED, "Secure SED", 12, 0x02, Rule::OnSets},
    {TOKEN_FAIL_PDON_ERROR, "Fail PD On Error", 8, 0x10, Rule::OnClears},
    {TOKEN_VXIE_MODE, "SMART Mode", 8, 0x60, Rule::Number},
    {TOKEN_PINNED_CACHE, "Pinned Cache", 8, 0x80, Rule::OnClears},
    {TOKEN_MULTI_INIT, "Multi Init", 9, 0x04, Rule::OnSets},
    {TOKEN_MULTIPATH, "Multipath", 9, 0x01, Rule::OnSets},
    {TOKEN_XCOPY, "Extended Copy", 9, 0x02, Rule::OnSets},
    {TOKEN_AUTOPINNEDCACHEDISCARD, "Discard PinnedCache ", 9, 0x30, Rule::Number},
    {TOKEN_FAILPDONREADME, "Fail Pd On Read Error", 9, 0x08, Rule::OnSets},
};

const struct {
    const char* value;
    uint8_t mode;
    const char* shown;
} kBehaviours[] = {{"JBOD", 6, "JBOD"}, {"SINGLEPDR", 2, "SINGLEPDR0"}, {"EPD", 5, "EPD"}, {"NONE", 0, "NONE"}};

std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
    return text;
}

uint8_t fieldValue(Rule rule, const std::string& value) {
    switch (rule) {
        case Rule::OnSets:
            return value == "ON" ? 1 : 0;
        case Rule::OnClears:
            return value == "ON" ? 0 : 1;
        case Rule::LowSets:
            return value == "LOW" ? 1 : 0;
        case Rule::Number:
            return static_cast<uint8_t>(std::atoi(value.c_str()) & 0x03);
    }
    return 0;
}

}  // namespace

const char* SetPersonalityCp::applySwitch(uint16_t tokenId, const std::string& value, uint8_t oemId, uint8_t* record) {
    for (const Switch& s : kSwitches) {
        if (s.token != tokenId) continue;
        uint8_t shift = 0;
        while (((s.mask >> shift) & 1) == 0) ++shift;
        const uint8_t bits = static_cast<uint8_t>((fieldValue(s.rule, upper(value)) << shift) & s.mask);
        record[s.byte] = static_cast<uint8_t>((record[s.byte] & ~s.mask) | bits);
        if (tokenId == TOKEN_SECURE_SED && oemId == 2) return "Auto Secure JBOD SED";
        return s.label;
    }
    return nullptr;
}

uint8_t SetPersonalityCp::behaviourMode(const std::string& value, std::string* shown) {
    const std::string text = upper(value);
    for (const auto& b : kBehaviours)
        if (text == b.value) {
            *shown = b.shown;
            return b.mode;
        }
    *shown = text;
    return static_cast<uint8_t>(std::atoi(text.c_str()));
}

void SetPersonalityCp::addResultRow(uint8_t ctrlIndex, int status, const std::string& label, const std::string& text,
                                    json::Object& row) const {
    maint::methodResultRow(ctrlIndex, status, label, text, row);
}

int SetPersonalityCp::process(CpController* controller, CmdObject* cmd) {
    debugLog(3, "Entering SetPersonalityCp::process");
    const uint8_t index = raidcp::ctrlIndex(controller);
    Adapter* adapter = nullptr;
    int32_t found = raidcp::adapterOf(controller, &adapter);
    if (found == raidcp::kNoModel) return handleOuput(-1, "Failed to get RAID Manager Instance.");
    if (found != 0 || adapter == nullptr) return handleOuput(-1, "Failed to communicate with the adapter.");
    uint32_t oem = 0;
    adapter->getOem(&oem);
    const uint8_t oemId = static_cast<uint8_t>(oem);
    KeyValueQuery options(cmd->getKeyValueList());
    json::Array rows;
    json::Object row;
    uint8_t record[kRecordSize] = {};
    int32_t status = adapter->getAutoConfigParam(record, 0, 0, 0);
    debugLog(4, "SetPersonalityCp::process called getAutoConfigParam and autoCfgParam=%d", record[kModeAt]);
    if (status != 0) {
        addResultRow(index, status, "Personality Options", maint::fwErrorText(status), row);
        rows.append(row);
        *detailedStatusRows = rows;
        handleOuput(1, "");
        return status;
    }
    const bool immediate = options.get(TOKEN_IMMEDIATE, 0) != nullptr;
    if (immediate && (record[kImmediateAt] & kImmediateSupported) == 0)
        return handleOuput(-1, "Option Immediate is not supported in this behavior mode.");

    KeyValue* behaviour = options.get(TOKEN_BEHAVIOR, 0);
    if (behaviour != nullptr) {
        debugLog(4, "SetPersonalityCp::process processing-behavior subToken=%d", behaviour->getTokenId());
        std::string shown;
        const uint8_t mode = behaviourMode(behaviour->getValue(), &shown);
        if (mode != record[kModeAt]) {
            status = adapter->getAutoConfigParam(record, 0, mode, 0);
            // The failed read cleared the record: nothing is written.
            if (status != 0) {
                addResultRow(index, status, "Behavior Mode", maint::fwErrorText(status), row);
                rows.append(row);
                *detailedStatusRows = rows;
                handleOuput(1, "");
                return status;
            }
        }
        record[kModeAt] = mode;
        record[kModeAt + 1] = 0;
        addResultRow(index, 0, "Behavior Mode", shown, row);
        rows.append(row);
    }
    for (uint32_t i = 0; i < options.size(); ++i) {
        KeyValue* option = options.getAt(i);
        debugLog(4, "SetPersonalityCp::process processing subTokenId=%d value=%s", option->getTokenId(),
                 option->getValueCStr());
        const char* label = applySwitch(option->getTokenId(), option->getValue(), oemId, record);
        if (label == nullptr) continue;
        addResultRow(index, 0, label, upper(option->getValue()), row);
        rows.append(row);
    }
    status = adapter->setAutoConfigParam(record, immediate ? 1 : 0);
    if (status != 0) {
        std::string text = maint::fwErrorText(status);
        if (text.empty()) text = "Set personality property failed";
        // Accepted, in force after a reboot.
        if (status == VX_STAT_OK_REBOOT_REQUIRED) return handleOuput(0, text);
        return handleOuput(status, text);
    }
    if (!rows.empty()) (*responseObject)["Controller Properties"] = rows;
    return handleOuput(0, "Set personality property success");
}
