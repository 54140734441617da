// The snapdump processor: dispatch by verb, show and set of the properties, download, delete.
#include "commands/events/SnapdumpCp.h"

#include <strings.h>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "base/UserFile.h"
#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "dispatch/DispatchOutput.h"
#include "dispatch/RaidCpAccess.h"
#include "document/OemTerminology.h"
#include "firmware/DcmdOpcodes.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"
#include "model/RaidManager.h"

namespace {

const int32_t kRebootRequired = 116;
const uint32_t kListHead = 8;
const uint32_t kHeaderSize = 32;
const uint32_t kFirstRead = kListHead + kHeaderSize;
const uint32_t kChunkSize = 0x8000;
const uint32_t kChunkHead = 12;
const uint32_t kChunkRoom = kChunkSize - kChunkHead;

uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

bool isOn(const std::string& word) { return strcasecmp(word.c_str(), "ON") == 0; }

// Property record: save count, delay before a reset, flag bits.
struct SnapProps {
    uint8_t saveCount, delayOcr;
    bool readOnly, noSaveCount, prebootTraceOff;
};
SnapProps propsOf(const uint8_t* record) {
    return {record[0], record[3], (record[4] & 0x01) != 0, (record[4] & 0x02) != 0, (record[4] & 0x04) != 0};
}

json::Object propRow(const char* name, const json::UnknownElement& value) {
    json::Object row;
    row["Ctrl_Prop"] = json::String(name);
    row["Value"] = value;
    return row;
}

// Reads the header list: 40 bytes first, then room for every entry the first read counted. The
// entries usable are those both reads announced and the buffer holds.
int32_t readHeaders(Adapter* adapter, std::vector<uint8_t>* list, uint32_t* count, int32_t* firstStatus) {
    list->assign(kFirstRead, 0);
    *firstStatus = adapter->getSnapDumpHDR(list->data(), kFirstRead);
    *count = (*list)[0];
    if (*firstStatus != 0) return *firstStatus;
    if (*count < 2) return 0;
    const uint32_t first = *count;
    list->assign(kListHead + kHeaderSize * first, 0);
    int32_t status = adapter->getSnapDumpHDR(list->data(), static_cast<uint32_t>(list->size()));
    *count = std::min<uint32_t>(first, (*list)[0]);
    return status;
}

}  // namespace

void SnapdumpCp::addSnapdumpStatusRow(uint8_t ctrlIndex, int errorCode, const std::string& operation,
                                      const std::string& message, json::Object& row) {
    row["Ctrl"] = json::Integer(ctrlIndex);
    row["Status"] = json::String(errorCode != 0 ? "Failed" : "Success");
    row["Ctrl_Prop"] = json::String(operation);
    row["ErrCd"] = json::Integer(errorCode);
    row["ErrMsg"] = json::String(message);
}

std::string SnapdumpCp::snapdumpFileName(uint8_t ctrlIndex, const uint8_t* h) {
    char name[80];
    std::snprintf(name, sizeof(name), "snapdump_c%d_id%d_%04d_%02d_%02d_%02d_%02d_%02d.%s", ctrlIndex, h[0],
                  le16(h + 8), h[10], h[11], h[12], h[13], h[14], h[17] == 1 ? "txt" : "zip");
    return name;
}

void SnapdumpCp::addRow(int errorCode, const std::string& operation, const std::string& message) {
    json::Object row;
    addSnapdumpStatusRow(getCurrentCtrlId(), errorCode, operation, message, row);
    detailedStatusRows->append(row);
}

int SnapdumpCp::adapter(CpController* controller, Adapter** out) {
    *out = nullptr;
    if (raidcp::modelOf(controller) == nullptr) {
        description = "Failed to get RAID Manager Instance";
        return -1;
    }
    if (raidcp::adapterOf(controller, out) != 0 || *out == nullptr) {
        description = "Failed to communicate with the adapter";
        return -1;
    }
    return 0;
}

int SnapdumpCp::process(CpController* controller, CmdObject* cmd) {
    debugLog(3, "Entering SnapdumpCp::process");
    description.clear();
    KeyValueQuery options(cmd->getKeyValueList());
    const uint16_t verb = cmd->getTokenId();
    // A file named for one snapdump that cannot be written ends the command before the controller
    // is asked anything.
    const KeyValue* file = options.get(TOKEN_FILEPATH, 0);
    if (verb == TOKEN_GET && options.count(TOKEN_ALL) == 0 && file != nullptr && !file->getValue().empty()) {
        if (const int why = userfile::checkTarget(file->getValue())) {
            noteFileRefusal(file->getValue(), why);
            addRow(-1, isOemTerminology() ? "Download Support Log" : "Get Snapdump", "Failed to open the file");
            return handleOuput(-1, description);
        }
    }
    Adapter* ad = nullptr;
    if (adapter(controller, &ad) != 0) return handleOuput(-1, description);
    if (isOemTerminology() && verb != TOKEN_GET) return handleOuput(-1, "Unsupported Command");

    int result = -1;
    switch (verb) {
        case TOKEN_SHOW:
            result = handleShowSnapdump(controller);
            break;
        case TOKEN_SET:
            result = handleSetSnapdump(controller, cmd);
            break;
        case TOKEN_GET:
            result = handleGetSnapdump(controller, cmd) != 0 ? -1 : 0;
            break;
        case TOKEN_DELETE: {
            if (ad->isClearSnapDumpSupported() != 1) {
                addRow(-1, "Snapdump delete", "Delete Snapdump is not supported.");
                return handleOuput(-1, description);
            }
            if (options.count(TOKEN_FORCE) == 0)
                return handleOuput(-1, "This command deletes snapdumps on controller, use 'force' option to confirm.");
            int32_t status = handleClearSnapdump(controller);
            if (status != 0) {
                addRow(status, "Snapdump delete", getfwerrordescription(status));
                return handleOuput(status, description);
            }
            result = 0;
            break;
        }
        default:
            break;
    }
    if (result == 0 && !detailedStatusRows->empty()) {
        (*responseObject)["Snapdump"] = *detailedStatusRows;
        detailedStatusRows->clear();
    }
    return handleOuput(result, description);
}

int SnapdumpCp::handleShowSnapdump(CpController* controller) {
    debugLog(3, "Entering SnapdumpCp::handleShowSnapdump");
    json::Array properties, details;
    Adapter* ad = nullptr;
    if (adapter(controller, &ad) != 0) return -1;
    if (ad->isSnapDumpSupported() != 1) {
        addRow(-1, "Show Snapdump", "Snapdump not supported");
        return -1;
    }
    int result = 0;
    uint8_t enabled = 0;
    int32_t status = ad->getEnableSnapDump(&enabled);
    if (status != 0) {
        addRow(status, "Show Snpadump", getfwerrordescription(status));
        result = 1;
    } else {
        properties.append(propRow("Snapdump", json::String(enabled ? "ON" : "OFF")));
    }
    if (status == 0 && enabled) {
        uint8_t record[16] = {};
        status = ad->getSnapDumpInfo(record);
        if (status != 0) {
            addRow(status, "Show Snapdump", getfwerrordescription(status));
            result = 1;
        } else {
            SnapProps p = propsOf(record);
            properties.append(propRow("Snapdump Save Count", p.noSaveCount
                                                                 ? json::UnknownElement(json::String("N/A"))
                                                                 : json::UnknownElement(json::Integer(p.saveCount))));
            properties.append(propRow("Snapdump Delay OCR", json::Integer(p.delayOcr)));
            properties.append(propRow("Snapdump properties", json::String(p.readOnly ? "Read-Only" : "Read-Write")));
            if (ad->isSnapDumpPTBToggleSupported() == 1)
                properties.append(
                    propRow("Snapdump Preboot Trace Buffer", json::String(p.prebootTraceOff ? "OFF" : "ON")));
            std::vector<uint8_t> list;
            uint32_t count = 0;
            int32_t first = 0;
            status = readHeaders(ad, &list, &count, &first);
            if (first == 0) properties.append(propRow("Snapdump Current Count", json::Integer(list[0])));
            if (status != 0) {
                addRow(status, "Show Snapdump", getfwerrordescription(status));
                result = 1;
            } else {
                for (uint32_t i = 0; i < count; ++i) {
                    const uint8_t* h = &list[kListHead + kHeaderSize * i];
                    json::Object row;
                    row["ID"] = json::Integer(h[0]);
                    row["Snapdump Size"] = json::Integer(le32(h + 28));
                    char when[40];
                    std::snprintf(when, sizeof(when), "%02d-%02d-%04d %02d:%02d:%02d", h[10], h[11], le16(h + 8), h[12],
                                  h[13], h[14]);
                    row["Snapdump time"] = json::String(when);
                    if (h[16] != 0) row["OnDemand"] = json::String(h[16] == 2 ? "Yes" : "No");
                    details.append(row);
                }
            }
        }
    }
    if (!properties.empty()) (*responseObject)["SnapDump Properties"] = properties;
    if (!details.empty()) (*responseObject)["SnapDump Details"] = details;
    return result;
}

int SnapdumpCp::handleSetSnapdump(CpController* controller, CmdObject* cmd) {
    debugLog(3, "Entering SnapdumpCp::handleSetSnapdump");
    KeyValueQuery options(cmd->getKeyValueList());
    json::Array results;
    Adapter* ad = nullptr;
    if (adapter(controller, &ad) != 0) return -1;
    if (ad->isSnapDumpSupported() != 1) {
        addRow(-1, "Set Snapdump", "Snapdump not supported");
        return -1;
    }
    bool failed = false;
    KeyValue* state = options.get(TOKEN_STATE, 0);
    if (state != nullptr) {
        int32_t status = ad->beginCtlrPropUpdate();
        if (status == 0) status = ad->setEnableSnapDump(isOn(state->getValue()) ? 1 : 0);
        if (status == 0) status = ad->endCtlrPropUpdate();
        if (status != 0) {
            addRow(status, "Set Snapdump", getfwerrordescription(status));
            failed = true;
        } else {
            results.append(propRow("Set Snapdump", json::String(state->getValue())));
        }
    } else {
        uint8_t record[16] = {};
        int32_t status = ad->getSnapDumpInfo(record);
        if (status != 0) {
            addRow(status, "Set Snapdump", getfwerrordescription(status));
            return -1;
        }
        SnapProps p = propsOf(record);
        uint8_t saveCount = p.saveCount, delay = p.delayOcr, traceOff = p.prebootTraceOff ? 1 : 0;
        KeyValue* count = options.get(TOKEN_SAVECOUNT, 0);
        KeyValue* delayOcr = options.get(TOKEN_DELAYOCR, 0);
        KeyValue* trace = options.get(TOKEN_PREBOOTTRACE, 0);
        std::string operation = "Set Snapdump";
        // A number option within its range becomes the new value; outside it, a row and no write.
        auto ranged = [&](KeyValue* kv, const char* name, int low, int high, const char* message, uint8_t* value) {
            operation = name;
            const int given = kv->getSIntValue();
            if (given < low || given > high) {
                addRow(-1, operation, message);
                failed = true;
            }
            *value = static_cast<uint8_t>(given);
        };
        if (count != nullptr) {
            if (p.noSaveCount) {
                addRow(-1, "SaveCount", "Snapdump savecount is not supported");
                return -1;
            }
            ranged(count, "SaveCount", 0, 255, "Valid range for savecount is from 0 to 255", &saveCount);
        }
        if (delayOcr != nullptr)
            ranged(delayOcr, "DelayOCR", 15, 60, "Valid range for delayocr is from 15 to 60", &delay);
        if (trace != nullptr) {
            operation = "Preboot trace Buffer";
            traceOff = isOn(trace->getValue()) ? 0 : 1;
            if (ad->isSnapDumpPTBToggleSupported() != 1) {
                addRow(-1, operation, "Snapdump Preboot trace buffer is not supported");
                return -1;
            }
        }
        if (failed) return -1;
        status = ad->setSnapDumpInfo(saveCount, delay, traceOff);
        if (status == 0 || status == kRebootRequired) {
            if (status == kRebootRequired) description = getfwerrordescription(status);
            if (count != nullptr) results.append(propRow("SaveCount", json::Integer(saveCount)));
            if (delayOcr != nullptr) results.append(propRow("DelayOCR", json::Integer(delay)));
            if (trace != nullptr) results.append(propRow("Preboot trace Buffer", json::String(trace->getValue())));
        } else {
            addRow(status, operation, getfwerrordescription(status));
            failed = true;
        }
    }
    if (!results.empty()) (*responseObject)["Controller Properties"] = results;
    return failed ? 1 : 0;
}

int SnapdumpCp::handleClearSnapdump(CpController* controller) {
    description = "Snapdump delete";
    DcmdMbox mbox(0, 0, 0);
    return raidcp::sendDcmd(controller, VX_DCMD_CTRL_SNAPDUMP_CLEAR, mbox, nullptr, 0);
}

int SnapdumpCp::handleTriggerSnapdump(CpController* controller) {
    description = "Download Support Log";
    DcmdMbox mbox(0, 0, 0);
    return raidcp::sendDcmd(controller, VX_DCMD_CTRL_SNAPDUMP_TRIGGER, mbox, nullptr, 0);
}

int SnapdumpCp::downloadOne(Adapter* ad, const uint8_t* header, const std::string& path, bool fresh,
                            std::string* message) {
    // The file appears only once the whole snapdump was read and written.
    userfile::Output file;
    if (const int why = file.begin(path, fresh)) {
        noteFileRefusal(path, why);
        return -2;
    }
    std::unique_ptr<uint8_t[]> chunk(new (std::nothrow) uint8_t[kChunkSize]);
    if (!chunk) return -3;
    const uint32_t size = le32(header + 28);
    for (uint32_t offset = 0; offset < size;) {
        std::memset(chunk.get(), 0, kChunkSize);
        std::memcpy(chunk.get() + 8, &kChunkRoom, 4);
        int32_t read = ad->getSnapDumpData(chunk.get(), header[0], offset, kChunkSize);
        if (read != 0) {
            *message = getfwerrordescription(read);
            return read;
        }
        const uint32_t length = le32(chunk.get() + 8);
        // A reply without data, or with more than the room, ends this snapdump as a failure.
        if (length == 0 || length > kChunkRoom) {
            *message = length == 0 ? "Snapdump data read returned no data." : "Snapdump data read overran the buffer.";
            return -1;
        }
        if (!file.write(chunk.get() + kChunkHead, length)) break;
        offset += length;
    }
    if (const int why = file.finish()) {
        noteFileRefusal(path, why);
        *message = "File write failed.";
        return -1;
    }
    return 0;
}

int SnapdumpCp::handleGetSnapdump(CpController* controller, CmdObject* cmd) {
    debugLog(3, "Entering SnapdumpCp::handleGetSnapdump");
    const bool oem = isOemTerminology();
    const std::string operation = oem ? "Download Support Log" : "Get Snapdump";
    std::string message = "-", fileName;
    int status = 0;
    bool all = false, haveId = false;
    uint8_t id = 0;
    KeyValueQuery options(cmd->getKeyValueList());
    for (uint32_t i = 0; i < options.size(); ++i) {
        KeyValue* kv = options.getAt(i);
        switch (kv->getTokenId()) {
            case TOKEN_ALL:
                all = true;
                break;
            case TOKEN_FILEPATH:
                fileName = kv->getValue();
                break;
            case TOKEN_ID:
                id = kv->getUCharValue();
                haveId = true;
                break;
            case TOKEN_NORTTDUMP:
                if (oem) return handleOuput(-1, "Unsupported Command");
                break;
            default:
                break;
        }
    }
    Adapter* ad = nullptr;
    if (adapter(controller, &ad) != 0) {
        addRow(-1, operation, description);
        description.clear();
        return -1;
    }
    if (ad->isSnapDumpSupported() != 1) {
        addRow(-1, operation, "Snapdump not supported");
        return -1;
    }
    if (!haveId && !all) {
        if (ad->isOnDemandSnapDumpSupported() != 1) {
            addRow(-1, operation, "On demand snapdump not supported, please provide a valid snapdump Id or All.");
            return -1;
        }
        int32_t trigger = handleTriggerSnapdump(controller);
        if (trigger != 0) {
            addRow(-1, operation, getfwerrordescription(trigger));
            return trigger;
        }
        all = true;
    } else if (oem) {
        return handleOuput(-1, "Unsupported Command");
    }

    std::vector<uint8_t> list;
    uint32_t count = 0;
    int32_t first = 0;
    int32_t read = readHeaders(ad, &list, &count, &first);
    if (first != 0) {
        addRow(-1, operation, getfwerrordescription(first));
        return -1;
    }
    if (all && list[0] == 0) return handleOuput(0, "No snapdumps present");
    if (read != 0) {
        addRow(read, operation, getfwerrordescription(read));
        return read;
    }
    if (!all) {
        bool found = false;
        for (uint32_t i = 0; i < count && !found; ++i) found = list[kListHead + kHeaderSize * i] == id;
        if (!found) {
            addRow(-1, operation, "User given ID is not found in the snapdump database.");
            return -1;
        }
    }
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* h = &list[kListHead + kHeaderSize * i];
        std::string path;
        if (all) {
            path = snapdumpFileName(getCurrentCtrlId(), h);
        } else {
            if (h[0] != id) continue;
            if (fileName.empty()) {
                addRow(-1, operation, "file name is not given.");
                return -1;
            }
            path = fileName;
        }
        std::string failure;
        int one = downloadOne(ad, h, path, all, &failure);
        if (one == -2 || one == -3) {
            addRow(-1, operation, one == -2 ? "Failed to open the file" : "Mem allocation failed");
            return -1;
        }
        // The first failure stays in the final row, whatever follows it.
        if (one != 0 && status == 0) {
            status = one;
            message = failure;
        }
    }
    addRow(status, operation, message);
    return status;
}
