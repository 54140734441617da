// Drive-related settings of the controller set command: JBOD mode with its guard for drives that
// hold data, copyback, the drive-failure event options and the thermal polling intervals.
#include <cstdio>
#include <string>

#include "command/KeyValue.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/ctrl/StCtPrCp.h"
#include "dispatch/ControllerAccess.h"
#include "model/Adapter.h"
#include "model/PhysicalDevice.h"
#include "model/RaidManager.h"

namespace {

const uint16_t kJbodState = 0x40;

}  // namespace

int32_t StCtPrCp::jbodDriveHoldsData(bool* holds) {
    *holds = false;
    ArrayList<PhysicalDevice*>* drives = nullptr;
    if (rm == nullptr) return -1;
    int32_t status = rm->getPdList(&drives);
    if (status != 0) return status;
    for (uint16_t i = 0; drives != nullptr && i < drives->getCount() && !*holds; ++i) {
        PhysicalDevice* pd = drives->get(i);
        if (pd == nullptr) continue;
        uint16_t state = 0;
        status = pd->getFwState(&state);
        if (status != 0) return status;
        if (state != kJbodState) continue;
        uint8_t partitioned = 0;
        status = pd->scanPdPartitions(&partitioned);
        if (status != 0) return status;
        *holds = partitioned != 0;
    }
    return 0;
}

void StCtPrCp::handleJbod(const Option& option) {
    propLabel = "JBOD";
    if (!infoBit(1957, 0x08)) return fail(-1, "Controller does not support JBOD");
    uint32_t state = option.valueText == "ON" ? 1 : 0;
    if (state == 0 && options.count(TOKEN_FORCE) == 0) {
        bool holds = false;
        const int32_t status = jbodDriveHoldsData(&holds);
        // A busy controller ends the command with nothing set; another failed read is the row's.
        if (status == cpaccess::kControllerBusy) {
            endResult = handleOuput(status, cpaccess::kControllerBusyText);
            ended = true;
            return;
        }
        if (status != 0) {
            const std::string text = fwText(status);
            return fail(status, text.empty() ? "setJBODState failed" : text);
        }
        if (holds) return fail(-1, "Drive has OS/FS! Use 'force' option to confirm");
    }
    running = adapter->setJBODState(&state);
    if (running != 0) return fail(running, "setJBODState failed");
    succeed(option.valueText);
}

void StCtPrCp::handleCopyback(Option& option) {
    propLabel = "Copy Back";
    uint32_t on = option.valueText == "ON" ? 1 : 0;
    // The type is the option after the key.
    std::string type;
    if (option.position + 1 < options.size()) {
        const KeyValue* next = options.getAt(option.position + 1);
        if (next != nullptr && next->getTokenId() == TOKEN_RAID_TYPE) {
            type = upper(next->getValue());
            ++option.position;
        }
    }
    if (type == "ALL") {
        running = adapter->setAllCopyback(&on);
    } else if (type == "SMARTSSD" || type == "SMARTHDD") {
        uint32_t disabled = 0;
        adapter->getCopyBackState(&disabled);
        if (disabled == 1 && on == 1) return fail(-1, "Copyback is in disabled state");
        running = type == "SMARTSSD" ? adapter->setSSDSMARTCopyBackState(&on) : adapter->setSMARTCopyBackState(&on);
    } else if (type == "CTRL") {
        uint32_t disabled = on ? 0 : 1;
        running = adapter->setCopyBackState(&disabled);
    } else {
        return;
    }
    if (running != 0) return fail(running, fwText(running));
    succeed(type);
}

void StCtPrCp::handleThermal(const Option& option) {
    const bool hdd = option.key == TOKEN_HDDTHERMALPOLLINT;
    propLabel = hdd ? "HDD ThermalPollInterval" : "SSD ThermalPollInterval";
    // Read from the record this command read, so an unreadable record never counts as support.
    if (!infoBit(2024, 0x04)) return fail(-1, "Controller does not support ThermalPollInterval");
    const uint32_t value = option.kv->getUIntValue();
    if (value > 65535)
        return fail(-1, hdd ? "Valid range for ThermalPollInterval is from 0 to 65535"
                            : "Valid range for SSD ThermalPollInterval is from 0 to 65535");
    uint16_t seconds = static_cast<uint16_t>(value);
    running = hdd ? adapter->setHDDThermalPollInterval(&seconds) : adapter->setSSDThermalPollInterval(&seconds);
    if (running != 0)
        return fail(running, hdd ? "setHDDThermalPollInterval failed" : "setSSDThermalPollInterval failed");
    succeed(std::to_string(seconds) + " second(s)");
}

void StCtPrCp::handlePdFailEventOptions(const Option&) {
    propLabel = "Drive Failure Event Options";
    if (!infoBit(1518, 0x01)) return fail(-1, "Controller does not support Drive Failure Event Options");
    struct SubOption {
        uint16_t token;
        uint32_t max;
        const char* range;
        const char* label;
        int32_t (Adapter::*set)(uint8_t);
        const char* failure;
    };
    static const SubOption kSubOptions[] = {
        {TOKEN_DETECTION_TYPE, 3, "Valid range for Detection Physical drive is from 0 to 3", "Drive Detection Type",
         &Adapter::setPDDgdDetectionType, "setPDDgdDetectionType failed"},
        {TOKEN_CORRECTIVE_ACTION, 1, "Valid range for Drive corrective Action is from 0 to 1",
         "Drive Corrective Action", &Adapter::setPDDgdCorrectiveAction, "setPDDgdCorrectiveAction failed"},
        {TOKEN_ERROR_THRESOLD, 3, "Valid range for Drive Error Threshold is from 0 to 3", "Drive Error Threshold",
         &Adapter::setPDDgdErrorThreshold, "setPDDgdErrorThreshold failed"},
    };
    for (const SubOption& s : kSubOptions) {
        const KeyValue* kv = options.get(s.token, 0);
        if (kv == nullptr) continue;
        const uint32_t value = kv->getUIntValue();
        // A refused value is told under the sub-option it belongs to.
        propLabel = s.label;
        if (value > s.max) {
            fail(-1, s.range);
            continue;
        }
        running = (adapter->*s.set)(static_cast<uint8_t>(value));
        if (running != 0)
            fail(running, s.failure);
        else
            succeed(std::to_string(value));
    }
}
