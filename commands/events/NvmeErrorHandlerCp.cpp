// The failed-NVMe-device processor: the sorted list table and the per-drive repair requests.
#include "commands/events/NvmeErrorHandlerCp.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "dispatch/RaidCpAccess.h"
#include "document/OemTerminology.h"
#include "document/Resource.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"

namespace {

const uint32_t kHead = 16;
const uint32_t kEntry = 16;
const uint16_t kAll = 705;
const int kNotFound = 0xDEAD;
const int kRefused = 0xDEAF;
const int kRepairInProgress = 162, kRepairNotInProgress = 163;
const uint8_t kOpStart = 1, kOpState = 2, kOpStop = 3;

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

const char* const kErrorTexts[] = {
    "NA",
    "INIT retries exhausted",
    "DOORBELL stride too large",
    "Bad minimum page size",
    "Memory page size not supported",
    "Namespace count invalid",
    "Sector size supported by the namespace is invalid",
    "EEDP Enabled",
    "Metadata Enabled",
    "No Namespace with NSID 1",
    "MSIx interrupts not supported",
    "Unable to allocate sufficient address space",
    "Completion time limit in use, is not supported",
    "NVMe BAR Invalid",
    "Namespace ID descriptor is too large",
    "Duplicate namespace ID descriptor",
    "Not enough power",
    "Capacity of namespace with ID 1 is less than the capacity of the NVMe device",
};

bool stateAnswer(uint8_t operation, int code) {
    return operation == kOpState && (code == kRepairInProgress || code == kRepairNotInProgress);
}

}  // namespace

const char* NvmeErrorHandlerCp::errorText(uint8_t code) {
    return code < sizeof(kErrorTexts) / sizeof(kErrorTexts[0]) ? kErrorTexts[code] : "Unknown";
}

uint32_t NvmeErrorHandlerCp::entryCount(const std::vector<uint8_t>& list) {
    if (list.size() < kHead) return 0;
    const uint32_t size = std::min<uint32_t>(le16(&list[0]), static_cast<uint32_t>(list.size()));
    const uint32_t room = size < kHead ? 0 : (size - kHead) / kEntry;
    return std::min<uint32_t>(le16(&list[2]), room);
}

void NvmeErrorHandlerCp::sortNvmeInitList(std::vector<uint8_t>& list) {
    const uint32_t count = entryCount(list);
    std::vector<std::array<uint8_t, kEntry>> entries(count);
    for (uint32_t i = 0; i < count; ++i) std::memcpy(entries[i].data(), &list[kHead + kEntry * i], kEntry);
    std::stable_sort(entries.begin(), entries.end(),
                     [](const std::array<uint8_t, 16>& a, const std::array<uint8_t, 16>& b) {
                         uint16_t ea = le16(&a[0]), eb = le16(&b[0]);
                         return ea != eb ? ea < eb : le16(&a[2]) < le16(&b[2]);
                     });
    std::vector<uint8_t> sorted(kHead + kEntry * count, 0);
    std::memcpy(sorted.data(), list.data(), kHead);
    const uint16_t n = static_cast<uint16_t>(count);
    std::memcpy(&sorted[2], &n, 2);
    for (uint32_t i = 0; i < count; ++i) std::memcpy(&sorted[kHead + kEntry * i], entries[i].data(), kEntry);
    list.swap(sorted);
}

int NvmeErrorHandlerCp::process(CpController* controller, CmdObject* cmd) {
    debugLog(3, "Entering NvmeErrorHandlerCp::process");
    int32_t status = raidcp::adapterOf(controller, &adapter);
    if (status != 0 || adapter == nullptr) {
        std::string text = Resource::getInstance()->getMessage(61);
        return handleOuput(status == 0 || status == raidcp::kNoModel ? -1 : status, text);
    }
    if (adapter->isNVMeRepairSupported() != 1)
        return handleOuput(-1, "Failed NVMe device handling feature is not supported");
    status = adapter->getNVMEErrorList(&list);
    if (status != 0) {
        description = getfwerrordescription(status);
        if (description.empty()) description = "Get Failed NVMe device List Failed";
        return handleOuput(status, description);
    }
    KeyValueQuery options(cmd->getKeyValueList());
    const bool showList = cmd->getTokenId() == TOKEN_SHOW && options.count(TOKEN_FAILEDNVMEDEVICES) != 0;
    if (entryCount(list) == 0) {
        int result = showList ? 0 : -1;
        return handleOuput(result, "Failed NVMe device list is empty");
    }
    sortNvmeInitList(list);
    int result;
    if (showList) {
        json::Array rows;
        result = showNVMeInitErrorList(controller, rows);
        if (result == 0 && !rows.empty()) {
            (*responseObject)["Failed NVMe Devices"] = rows;
            (*responseObject)["Legacy Message"] =
                json::String("EID=Enclosure Device ID| Slt=Slot No/Drive Bay No| RepInProg=Repair in progress");
        }
    } else {
        result = sendNVMeRepairRequest(controller, cmd);
        if (answerPrinted) return result;
    }
    list.clear();
    return handleOuput(result, "");
}

int NvmeErrorHandlerCp::showNVMeInitErrorList(CpController*, json::Array& rows) {
    rows.clear();
    const bool connectors = adapter->isConnectorIndexSupported() == 1;
    const uint32_t count = entryCount(list);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = entry(i);
        json::Object row;
        char where[16];
        std::snprintf(where, sizeof(where), "%d:%d", le16(e), le16(e + 2));
        row["EID:Slt"] = json::String(where);
        if (isOemTerminology()) {
            std::string port = "N/A";
            if (connectors) {
                int32_t status = adapter->getConnectorName(e[6], &port);
                if (status != 0) return status;
            }
            row["Port Number"] = json::String(port);
        }
        row["Correctable"] = json::String((e[4] & 0x02) ? "Yes" : "No");
        row["RepInProg"] = json::String((e[4] & 0x01) ? "Yes" : "No");
        row["Error"] = json::String(errorText(e[5]));
        rows.append(row);
    }
    return 0;
}

void NvmeErrorHandlerCp::searchList(uint16_t enclosureId, uint16_t slot, uint32_t* position, bool* found) const {
    *found = false;
    const uint32_t count = entryCount(list);
    for (uint32_t i = 0; i < count; ++i)
        if (le16(entry(i)) == enclosureId && le16(entry(i) + 2) == slot) {
            *position = i;
            *found = true;
            return;
        }
}

void NvmeErrorHandlerCp::formOpStat(int code, uint16_t enclosureId, uint16_t slot) {
    json::Object row;
    char drive[40];
    std::snprintf(drive, sizeof(drive), "/c%d/e%d/s%d", getCurrentCtrlId(), enclosureId, slot);
    row["Drive"] = json::String(drive);
    row["Status"] = json::String(code == 0 || stateAnswer(operation, code) ? "Success" : "Failed");
    std::string text;
    if (code == 0)
        text = "Status ok";
    else if (code == kNotFound)
        text = "Drive not found";
    else if (code == kRefused)
        text = description;
    else
        text = getfwerrordescription(code);
    row["Description"] = json::String(text.empty() ? "Unknown" : text);
    repairRows.append(row);
}

int NvmeErrorHandlerCp::validateAndSendRequest(uint32_t position, bool found) {
    if (!found) {
        formOpStat(kNotFound, currentEnclosure, currentSlot);
        return -1;
    }
    const uint8_t* e = entry(position);
    const uint16_t enclosureId = le16(e), slot = le16(e + 2);
    if (operation == kOpStart && ((e[4] & 0x02) == 0 || (e[4] & 0x01) != 0)) {
        description = (e[4] & 0x02) == 0 ? "Not repairable" : "Repair in progress";
        formOpStat(kRefused, enclosureId, slot);
        return -1;
    }
    int32_t status = adapter->sendNVMeRepairRequest(enclosureId, slot, operation);
    formOpStat(status, enclosureId, slot);
    return status == 0 || stateAnswer(operation, status) ? 0 : -1;
}

int NvmeErrorHandlerCp::sendNVMeRepairRequest(CpController*, CmdObject* cmd) {
    KeyValueQuery options(cmd->getKeyValueList());
    const uint32_t enclosures = options.count(TOKEN_OBJ_ENCLOSURE), slots = options.count(TOKEN_OBJ_SLOT);
    const bool allSlots = slots != 0 && options.get(TOKEN_OBJ_SLOT, 0)->getUShortValue() == kAll;
    const bool allEnclosures = enclosures != 0 && options.get(TOKEN_OBJ_ENCLOSURE, 0)->getUShortValue() == kAll;
    if (options.count(TOKEN_REPAIR) != 0) {
        if (options.count(TOKEN_SHOW) != 0) {
            operation = kOpState;
        } else if (options.count(TOKEN_START) != 0) {
            operation = kOpStart;
            if (options.count(TOKEN_FORCE) == 0)
                return handleOuput(-1,
                                   "This is a destructive command and might cause data loss or corruption, Please use "
                                   "'force' option.");
        } else if (options.count(TOKEN_STOP) != 0) {
            operation = kOpStop;
        }
    }
    if (operation == 0) return handleOuput(-1, "Repair option is unknown");

    int partial = 0;
    const uint32_t count = entryCount(list);
    auto walk = [&](bool (*match)(const uint8_t*, uint16_t), uint16_t value) {
        for (uint32_t i = 0; i < count; ++i) {
            if (!match(entry(i), value)) continue;
            currentEnclosure = le16(entry(i));
            currentSlot = le16(entry(i) + 2);
            if (validateAndSendRequest(i, true) != 0) partial = -1;
        }
    };
    if (allEnclosures && allSlots) {
        walk([](const uint8_t*, uint16_t) { return true; }, 0);
    } else if (allEnclosures) {
        for (uint32_t s = 0; s < slots; ++s)
            walk([](const uint8_t* e, uint16_t v) { return le16(e + 2) == v; },
                 options.get(TOKEN_OBJ_SLOT, s)->getUShortValue());
    } else if (allSlots) {
        for (uint32_t n = 0; n < enclosures; ++n)
            walk([](const uint8_t* e, uint16_t v) { return le16(e) == v; },
                 options.get(TOKEN_OBJ_ENCLOSURE, n)->getUShortValue());
    } else {
        for (uint32_t n = 0; n < enclosures; ++n)
            for (uint32_t s = 0; s < slots; ++s) {
                currentEnclosure = options.get(TOKEN_OBJ_ENCLOSURE, n)->getUShortValue();
                currentSlot = options.get(TOKEN_OBJ_SLOT, s)->getUShortValue();
                uint32_t position = 0;
                bool found = false;
                searchList(currentEnclosure, currentSlot, &position, &found);
                if (validateAndSendRequest(position, found) != 0) partial = -1;
            }
    }
    if (!repairRows.empty()) (*responseObject)["NVMe Drive Repair Operation Status"] = repairRows;
    return partial;
}
