// Property cases of drive-failure events, backplane, PCI address, flash bad blocks, PCIe links,
// power draw and IOV.
#include <cstdio>
#include <cstring>
#include <string>

#include "access/Controller.h"
#include "commands/ctrl/PropertyShow.h"
#include "commands/ctrl/SwCtPrCp.h"
#include "dispatch/CpController.h"
#include "document/Resource.h"
#include "model/Adapter.h"

namespace ctrlprops {

namespace {

const uint32_t kFailEventOptionsByte = 1518;  // bit 0x01
const size_t kPciInfoSize = 112;
const size_t kIovInfoSize = 32;

// One row per option lets a single loop query and print them all. valueCount must match the length
// of values, because it is the bound that keeps a firmware value from indexing past the texts.
struct FailEventOption {
    // A pointer to an Adapter method, called on the adapter in hand; the getters share this form
    // and write one byte.
    int32_t (Adapter::*get)(uint8_t*);
    const char* failureText;
    const char* label;
    const char* const* values;  // by value; a value past them gives the empty text
    size_t valueCount;
};

// The value read from the adapter is the index, so the order of these texts is their meaning and a
// new one goes at its own value.
const char* const kDetectionTypes[] = {"Disabled", "Enabled, High latency is OK", "Enabled, High latency is Not OK",
                                       "Enabled, Use NVDATA value"};
const char* const kCorrectiveActions[] = {"Only Log Events", "Take Corrective Action"};
const char* const kErrorThresholds[] = {"Every 8 Hours", "Every 1 Hours", "Every 15 minutes", "Every 5 minutes"};

const FailEventOption kFailEventOptions[] = {
    {&Adapter::getPDDgdDetectionType, "getPDDgdDetectionType failed", "Drive Detection Type", kDetectionTypes, 4},
    {&Adapter::getPDDgdCorrectiveAction, "getPDDgdCorrectiveAction failed", "Drive Corrective Action",
     kCorrectiveActions, 2},
    {&Adapter::getPDDgdErrorThreshold, "getPDDgdErrorThreshold failed", "Drive Error Threshold", kErrorThresholds, 4},
};

// Indexed by the state read from the adapter, with the bound taken from the array itself, so an
// added text is picked up without another change.
const char* const kBackplaneStates[] = {"auto detect logic of backplanes like SGPIO & i2c SEP",
                                        "disable auto detect SGPIO", "disable i2c SEP auto detect",
                                        "disable both auto detect"};

// The copy avoids reading through a misaligned pointer and takes the bytes in the host's order.
// The caller must keep at + 4 within the record.
uint32_t u32At(const uint8_t* record, size_t at) {
    uint32_t value;
    std::memcpy(&value, record + at, sizeof(value));
    return value;
}

}  // namespace

// Support is decided once for the whole group, so an unsupported controller gets one row under the
// group's label instead of one per option.
void showFailEventOptions(PropertyShow& s) {
    s.label = "Drive Failure Event Options";
    if (!s.infoBit(kFailEventOptionsByte, 0x01)) {
        s.notSupportedRow(s.label, Resource::getInstance()->getMessage(124));
        return;
    }
    for (const FailEventOption& o : kFailEventOptions) {
        uint8_t value = 0;
        // Each row carries its own option's label, a failed one included.
        s.label = o.label;
        // A failed option does not end the loop; the remaining ones are still read and shown.
        if (s.keep((s.adapter->*o.get)(&value)) != 0) {
            s.failureRow(s.label, s.status, o.failureText);
            continue;
        }
        // Any corrective action but 0 takes action.
        const size_t index = o.values == kCorrectiveActions && value > 1 ? 1 : value;
        s.valueRow(s.label, index < o.valueCount ? o.values[index] : "");
    }
}

// Two separate settings are shown, and the second is read whatever became of the first.
void showBackplane(PropertyShow& s) {
    s.label = "BackPlaneState";
    uint8_t state = 0;
    if (s.keep(s.adapter->getautoDetectBackPlaneState(&state)) != 0) {
        s.failureRow(s.label, s.status, "getautoDetectBackPlaneState failed");
    } else if (state < sizeof(kBackplaneStates) / sizeof(kBackplaneStates[0])) {
        s.valueRow(s.label, kBackplaneStates[state]);
    } else {
        // An unknown setting shows in the failure form among the values.
        s.status = 0xFF;
        s.plainRow(s.label, s.status, "", false);
    }
    s.label = "Expose Backplane";
    uint8_t expose = 0;
    if (s.keep(s.adapter->getExposeEnclDevicesState(&expose)) != 0)
        s.failureRow(s.label, s.status, "getExposeEnclDevicesState failed");
    else
        s.valueRow(s.label, expose == 1 ? "ON" : "OFF");
}

void showPci(PropertyShow& s) {
    uint8_t record[kPciInfoSize];
    std::memset(record, 0, sizeof(record));
    // Without a controller object the status is set to -1 below, so this case takes the same path
    // as a failed read.
    Controller* controller = s.controller != nullptr ? s.controller->getController() : nullptr;
    if (s.keep(controller != nullptr ? controller->getPciInfo(record) : -1) != 0) {
        s.label = "PCI";
        s.failureRow(s.label, s.status, "getpciinfo failed");
        return;
    }
    // Bus and domain are four-byte numbers at offsets 0 and 80, device and function single bytes
    // at 4 and 5. The furthest read ends at byte 83, inside the 112 of the record.
    const struct {
        const char* label;
        uint32_t value;
    } rows[] = {{"Bus Number", u32At(record, 0)},
                {"Device Number", record[4]},
                {"Function Number", record[5]},
                {"Domain ID", u32At(record, 80)}};
    for (const auto& row : rows) {
        s.label = row.label;
        // The numbers are printed as signed, so 0xFFFFFFFF shows as -1.
        s.valueRow(s.label, std::to_string(static_cast<int32_t>(row.value)));
    }
}

// The count form of the flash-erase command (erase argument 0): it never erases.
void showBadBlocks(PropertyShow& s) {
    s.label = "Bad Block Count";
    uint64_t count = 0;
    if (s.keep(s.adapter->adpFlashErase(&count, 0, nullptr, nullptr)) != 0) {
        s.failureRow(s.label, s.status, "BadBlockCount failed");
        return;
    }
    // The count is 64 bits wide and is printed without narrowing.
    s.valueRow(s.label, std::to_string(count));
}

// Without lane configuration the property fails in its row and the later properties still show.
void showLinkConfig(PropertyShow& s) {
    s.label = "LINKCONFIG";
    uint8_t supported = 0;
    // A query that fails is treated like a controller without support, and both give the same row.
    if (s.adapter->isPCIESupported(&supported) != 0 || supported != 1) {
        s.failureRow(s.label, -1,
                     std::string(Resource::getInstance()->getTerm(Resource::TERM_CTRL)) +
                         " does not support Lane Configuration");
        return;
    }
    // The rows are counted beforehand because the status alone does not tell everything: the call
    // may return 0 and still have added a failure row.
    const size_t failuresBefore = s.failureRows.size();
    if (s.keep(s.processor.processShowLinkInfo(s.controller, &s.propertyRows, &s.failureRows)) != 0 ||
        s.failureRows.size() != failuresBefore) {
        // With 2 failure rows before and 3 after, the property counts as failed even at status 0.
        // It is then given 0xFF, so a failure never carries the success value.
        s.failed = true;
        s.failedWith = s.status != 0 ? s.status : 0xFF;
    }
}

void showPowerMonitor(PropertyShow& s) {
    s.label = "PowerMonitoring";
    // The reading goes into an object of its own and joins the rows only on success, so a failed
    // query leaves no half-filled row.
    json::Object power;
    if (s.keep(s.processor.processShowPowerMonitorCmd(s.controller, nullptr, &power)) != 0) {
        s.failureRow(s.label, s.status, "Failed to get power information on Controller");
        return;
    }
    s.propertyRows.append(power);
}

void showIov(PropertyShow& s) {
    s.label = "IOV support Reset NowEx";
    uint8_t record[kIovInfoSize] = {};
    if (s.keep(s.adapter->getIOVPrivateInfo(record)) != 0) {
        s.failureRow(s.label, s.status, "getIOVPrivateInfo failed");
        return;
    }
    // Only the lowest bit of the first byte decides: 0x05 shows Enabled, 0x04 Disabled.
    s.valueRow(s.label, (record[0] & 0x01) ? "Enabled" : "Disabled");
}

}  // namespace ctrlprops
