// The controller event-log processor: delete, sequence numbers and the event listings.
#include "commands/events/SwEvtCp.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>

#include "base/FileIO.h"
#include "base/UserFile.h"
#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/events/EventMessages.h"
#include "commands/events/EventReader.h"
#include "commands/events/EventText.h"
#include "dispatch/DispatchOutput.h"
#include "dispatch/RaidCpAccess.h"
#include "document/OemTerminology.h"
#include "firmware/CtrlProps.h"
#include "log/DebugLog.h"
#include "mfi/VdIdMfi.h"
#include "model/Adapter.h"
#include "model/RaidManager.h"
#include "model/VirtualDisk.h"
#include "output/ConsoleCapture.h"
#include "output/CtMessage.h"
#include "output/OutputSink.h"

using evtread::EventList;

namespace {

const uint32_t kReadRecords = evtread::kRecordsPerRead;

struct SubOptionRow {
    const char* type;
    uint8_t subOption;
};

// The type keyword of show events and its listing start.
const SubOptionRow kSubOptions[] = {
    {"SINCEREBOOT", 1},
    {"SINCESHUTDOWN", 2},
    {"INCLUDEDELETED", 3},
    {"GETEVENTS", 4},
};

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

int32_t SwEvtCp::modelAdapter(CpController* controller, Adapter** adapter) {
    RaidManager* model = raidcp::modelOf(controller);
    *adapter = nullptr;
    if (model == nullptr || model->getAdapter(adapter) != 0 || *adapter == nullptr) return -1;
    return 0;
}

namespace {

bool statusOk(int32_t status) { return status == 0 || status == static_cast<int32_t>(kEvtStatusNone); }

}  // namespace

void SwEvtCp::addEvtStatusRow(uint8_t ctrlIndex, int result, const char* method, const char* message,
                              json::Object& row) {
    row["Ctrl"] = json::Integer(ctrlIndex);
    row["Status"] = json::String(result != 0 ? "Failed" : "Success");
    row["Method"] = json::String(method);
    if (result != 0) {
        row["ErrMsg"] = json::String(message);
        row["ErrCd"] = json::Integer(result);
    } else {
        row["Value"] = json::String(message);
    }
}

int SwEvtCp::printEventDetail(const VX_EVT_DETAIL& record) {
    evtext::EventSink console;
    evtext::printEvent(record, console);
    return 0;
}

int SwEvtCp::printEventDetailToFile(const VX_EVT_DETAIL& record, FileHandle* file) {
    evtext::EventSink sink(file);
    return evtext::printEvent(record, sink);
}

int SwEvtCp::answer(int result, const char* method, const char* failure, const char* success) {
    json::Object row;
    addEvtStatusRow(ctrlIndex, result, method, result != 0 ? failure : success, row);
    json::Array rows;
    if (result != 0)
        detailedStatusRows->append(row);
    else
        rows.append(row);
    (*responseObject)["Controller Properties"] = rows;
    handleOuput(result, "");
    return result;
}

int SwEvtCp::process(CpController* controller, CmdObject* cmd) {
    debugLog(3, "Entering SwEvtCp::process");
    lastOneDay = 0;
    lastSeqNum = -1;
    writeHeader = 1;
    sasAddressMatched = 0;
    sasAddress = 0;
    ctrlIndex = raidcp::ctrlIndex(controller);
    KeyValueQuery options(cmd->getKeyValueList());

    if (cmd->getTokenId() == TOKEN_DELETE)
        return answer(handleDeleteSuboption(controller), "DeleteEvents", "Delete Events failed", "Events");
    if (cmd->getTokenId() != TOKEN_SHOW) return handleOuput(-1, "");

    std::string type = "GETEVENTS";
    uint8_t subOption = 4;
    long latest = 0;
    for (uint32_t i = 0; i < options.size(); ++i) {
        KeyValue* kv = options.getAt(i);
        switch (kv->getTokenId()) {
            case TOKEN_EVENTLOG_INFO:
                return answer(handleGetEventLogSuboption(controller, cmd), "EventLogInfo", "GetEventLog failed",
                              "Events");
            case TOKEN_PDFAILEVENTS: {
                lastOneDay = options.count(TOKEN_LASTONEDAY) != 0 ? 1 : 0;
                KeyValue* seq = options.get(TOKEN_LASTSEQNUM, 0);
                if (seq != nullptr) lastSeqNum = static_cast<int32_t>(seq->getUIntValue());
                // Under J the console lines go into the answer, as the listings' do.
                beginTextAnswer();
                if (checkEventFile(cmd) != 0) return pdFailAnswer(-2);
                return pdFailAnswer(handleGetPDFailEventLogSuboption(controller, cmd));
            }
            case TOKEN_RAID_TYPE:
                type = upper(kv->getValue());
                for (const SubOptionRow& row : kSubOptions)
                    if (type == row.type) subOption = row.subOption;
                break;
            case TOKEN_LATEST:
                latest = kv->getIntValue();
                break;
            default:
                break;
        }
    }

    // The listings print their records as they read them; under J the lines go into the answer.
    beginTextAnswer();
    int result;
    const char *method, *failure, *success;
    // The CC listing falls back to the console when its file does not open.
    const bool ccIncon = type == "CCINCON";
    if (type == "LATEST") {
        (*responseObject)["Latest Event:"] =
            json::UInt64(static_cast<unsigned long long>(static_cast<long long>(latest)), json::kUInt64Integer);
        result = checkEventFile(cmd) != 0 ? -1 : handleGetLatestSuboption(controller, cmd);
        method = "GetLatest", failure = "Latest failed", success = "Latest Event";
    } else if (ccIncon) {
        (*responseObject)["CCINCON:"] = json::String("Event with Included VDs");
        result = handleGetCCInconSuboption(controller, cmd);
        method = "GetCCIncon", failure = "handleGetCCInconSuboption failed", success = "CCINCON";
    } else {
        (*responseObject)["Events"] = json::String(type);
        result = checkEventFile(cmd) != 0 ? -1 : handleSuboption(subOption, controller, cmd);
        method = "handleSuboption", failure = "handleSuboption failed", success = "Events";
    }
    json::Object row;
    addEvtStatusRow(ctrlIndex, result, method, result != 0 ? failure : success, row);
    if (result != 0) {
        detailedStatusRows->append(row);
    } else {
        json::Array rows;
        rows.append(row);
        (*responseObject)["Controller Properties"] = rows;
    }
    handleOuput(result, "");
    return result;
}

int SwEvtCp::openEventFile(const std::string& path, userfile::Appended& file) {
    const int why = file.open(path);
    if (why == 0) return 0;
    noteFileRefusal(path, why);
    return -1;
}

int SwEvtCp::closeEventFile(userfile::Appended& file, int result) {
    const int why = file.close();
    if (why == 0) return result;
    noteFileRefusal(file.name(), why);
    return -1;
}

int SwEvtCp::checkEventFile(CmdObject* cmd) {
    KeyValue* file = KeyValueQuery(cmd->getKeyValueList()).get(TOKEN_FILEPATH, 0);
    if (file == nullptr) return 0;
    const int why = userfile::checkTarget(file->getValue());
    if (why == 0) return 0;
    noteFileRefusal(file->getValue(), why);
    return -1;
}

int SwEvtCp::handleDeleteSuboption(CpController* controller) {
    Adapter* adapter = nullptr;
    if (modelAdapter(controller, &adapter) != 0) return -1;
    return adapter->clearEventLog();
}

int SwEvtCp::handleGetEventLogSuboption(CpController* controller, CmdObject*) {
    Adapter* adapter = nullptr;
    if (modelAdapter(controller, &adapter) != 0) return -1;
    VX_EVT_LOG_INFO info;
    int32_t status = adapter->getEventLogInfo(reinterpret_cast<uint8_t*>(&info));
    if (status != 0) {
        debugLog(1, "SwEvtCp: event-log information failed, status 0x%x", static_cast<unsigned>(status));
        return -1;
    }
    const bool decimal = isOemTerminology();
    const struct {
        const char* name;
        uint32_t value;
    } members[] = {
        {"Newest Sequence Number", info.newestSeqNum}, {"Oldest Sequence Number", info.oldestSeqNum},
        {"Clear Sequence Number", info.clearSeqNum},   {"Shutdown Sequence Number", info.shutdownSeqNum},
        {"Reboot Sequence Number", info.bootSeqNum},
    };
    for (const auto& m : members) {
        char text[24];
        if (decimal)
            snprintf(text, sizeof(text), "%08ld", static_cast<long>(m.value));
        else
            snprintf(text, sizeof(text), "0x%08lx", static_cast<unsigned long>(m.value));
        (*responseObject)[m.name] = json::String(text);
    }
    return 0;
}

void SwEvtCp::readListOptions(CmdObject* cmd) {
    KeyValueQuery options(cmd->getKeyValueList());
    classFilter = options.count(TOKEN_FILTER) != 0;
    const uint16_t classTokens[4] = {TOKEN_PRINFO, TOKEN_EVENT_WARNING, TOKEN_EVENT_CRITICAL, TOKEN_EVENT_FATAL};
    for (int c = 0; c < 4; ++c) classWanted[c] = options.count(classTokens[c]) != 0;
    KeyValue* file = options.get(TOKEN_FILEPATH, 0);
    fileName = file != nullptr ? file->getValue() : std::string();
}

bool SwEvtCp::emit(const VX_EVT_DETAIL& record, FileHandle* file) {
    if (file == nullptr) return printEventDetail(record) == 0;
    return printEventDetailToFile(record, file) == 0;
}

bool SwEvtCp::wanted(const VX_EVT_DETAIL& record) const {
    if (!classFilter) return true;
    return record.eventClass >= 0 && record.eventClass <= 3 && classWanted[record.eventClass];
}

int SwEvtCp::handleSuboption(uint8_t subOption, CpController* controller, CmdObject* cmd) {
    readListOptions(cmd);
    Adapter* adapter = nullptr;
    if (modelAdapter(controller, &adapter) != 0) return -1;
    VX_EVT_LOG_INFO info;
    int32_t status = adapter->getEventLogInfo(reinterpret_cast<uint8_t*>(&info));
    if (status != 0) return status;
    uint32_t start = subOption == 1   ? info.bootSeqNum
                     : subOption == 2 ? info.shutdownSeqNum
                     : subOption == 3 ? 0
                                      : info.clearSeqNum;
    if (start < info.oldestSeqNum) start = info.oldestSeqNum;
    const uint32_t filter = evtClassLocale(kEvtLocaleAll, -1);
    EventList list(kReadRecords);
    uint32_t count = 0;
    status = adapter->getEventCnt(&count, start, filter);
    if (!statusOk(status)) return -1;
    userfile::Appended out;
    if (!fileName.empty()) {
        if (openEventFile(fileName, out) != 0) return -1;
        if (fprintMessage(out.handle(), evtmsg::kNewline) != 0 ||
            fprintMessage(out.handle(), evtmsg::kEventCount, static_cast<int>(ctrlIndex),
                          static_cast<unsigned long>(count)) != 0)
            return closeEventFile(out, -1);
    }
    FileHandle* file = out.handle();
    int result = 0;
    uint32_t last = kReadRecords;
    while (last == kReadRecords && info.newestSeqNum >= start) {
        list.clear();
        result = adapter->getEventList(start, list.data(), list.size(), filter);
        if (result != 0) break;
        last = list.count();
        for (uint32_t i = 0; i < last; ++i) {
            const VX_EVT_DETAIL& record = list.at(i);
            if (!wanted(record)) continue;
            if (!emit(record, file)) return closeEventFile(out, -1);
        }
        if (last != 0) start = list.at(last - 1).seqNum + 1;
    }
    return closeEventFile(out, result);
}

int32_t SwEvtCp::openLog(CpController* controller, RaidManager** model, Adapter** adapter, VX_EVT_LOG_INFO* info) {
    *model = raidcp::modelOf(controller);
    if (*model == nullptr) {
        printMessage(evtmsg::kNoRaidManager, static_cast<int>(ctrlIndex));
        return -1;
    }
    if (modelAdapter(controller, adapter) != 0) {
        printMessage(evtmsg::kNoAdapter, static_cast<int>(ctrlIndex));
        return -1;
    }
    return (*adapter)->getEventLogInfo(reinterpret_cast<uint8_t*>(info));
}

int SwEvtCp::handleGetLatestSuboption(CpController* controller, CmdObject* cmd) {
    readListOptions(cmd);
    KeyValue* n = KeyValueQuery(cmd->getKeyValueList()).get(TOKEN_LATEST, 0);
    const long wantedCount = n != nullptr ? n->getIntValue() : 0;
    RaidManager* model = nullptr;
    Adapter* adapter = nullptr;
    VX_EVT_LOG_INFO info;
    int32_t status = openLog(controller, &model, &adapter, &info);
    if (status != 0) return status;
    const uint32_t filter = evtClassLocale(kEvtLocaleAll, -2);
    userfile::Appended out;
    if (!fileName.empty() && openEventFile(fileName, out) != 0) return -1;
    FileHandle* file = out.handle();
    EventList list(kReadRecords);
    uint32_t count = 0;
    status = adapter->getEventCnt(&count, info.oldestSeqNum, filter);
    if (!statusOk(status)) return closeEventFile(out, -1);
    uint32_t start = count > kReadRecords ? info.newestSeqNum - (kReadRecords - 1) : info.oldestSeqNum;
    long printed = 0;
    uint32_t last = kReadRecords;
    bool limited = false;
    uint32_t limit = 0;
    int result = 0;
    while (last == kReadRecords && printed < wantedCount && static_cast<unsigned long>(printed) < count) {
        if (start < info.oldestSeqNum || start > info.newestSeqNum) break;
        list.clear();
        result = adapter->getEventList(start, list.data(), list.size(), filter);
        if (result != 0) break;
        uint32_t records = list.count();
        if (limited) records = std::min(records, limit);
        for (uint32_t i = records; i > 0 && printed < wantedCount; --i) {
            const VX_EVT_DETAIL& record = list.at(i - 1);
            if (!wanted(record)) continue;
            if (!emit(record, file)) return closeEventFile(out, -1);
            ++printed;
        }
        last = records;
        if (records == 0) break;
        uint32_t first = list.at(0).seqNum;
        if (first > info.oldestSeqNum && first - info.oldestSeqNum > kReadRecords) {
            start = first - kReadRecords;
        } else if (start > info.oldestSeqNum) {
            limited = true;
            limit = start - info.oldestSeqNum;
            start = info.oldestSeqNum;
        } else {
            break;
        }
    }
    return closeEventFile(out, result);
}

int SwEvtCp::handleGetCCInconSuboption(CpController* controller, CmdObject* cmd) {
    RaidManager* model = nullptr;
    Adapter* adapter = nullptr;
    VX_EVT_LOG_INFO info;
    // The VD list needs the configuration, read before the Adapter is taken.
    RaidManager* configured = raidcp::modelOf(controller);
    if (configured != nullptr) configured->refresh();
    int32_t status = openLog(controller, &model, &adapter, &info);
    if (status != 0) return status;
    uint8_t vdCount = 0;
    if (model->getVdCount(&vdCount) != 0) {
        printMessage(evtmsg::kOperationFailed, static_cast<int>(ctrlIndex), "VD count");
        return -1;
    }
    KeyValueQuery options(cmd->getKeyValueList());
    KeyValue* path = options.get(TOKEN_FILEPATH, 0);
    const uint32_t filter = evtClassLocale(kEvtLocaleLd, 0);
    uint32_t count = 0;
    status = adapter->getEventCnt(&count, info.bootSeqNum, filter);
    if (!statusOk(status)) return status;
    if (count == 0) {
        printMessage(evtmsg::kNoEventLogged, static_cast<int>(ctrlIndex), "VD");
        return 0;
    }
    EventList collected(std::min(count, evtread::kMaxCollected));
    status = evtread::collect(adapter, info.bootSeqNum, filter, count, &collected);
    if (status != 0) return status;
    ArrayList<VirtualDisk*>* vds = nullptr;
    if (model->getVdList(&vds) != 0 || vds == nullptr) return -1;
    model->sortVdList(vds);

    userfile::Appended appended;
    // A file that cannot be opened leaves the listing on the console, and standard error says why.
    if (path != nullptr)
        if (const int why = appended.open(path->getValue())) noteFileRefusal(path->getValue(), why);
    evtext::EventSink out(appended.handle());
    if (!out.put(evtmsg::kAdapterLine, static_cast<int>(ctrlIndex))) return closeEventFile(appended, -1);
    bool printedAny = false;
    for (uint32_t i = 0; i < options.size(); ++i) {
        KeyValue* kv = options.getAt(i);
        if (kv->getTokenId() != TOKEN_OBJ_VD) continue;
        uint8_t number = kv->getUCharValue();
        if (model->isTargetIdInUse(number, 0) != 1) continue;
        VirtualDisk* vd = nullptr;
        for (uint32_t k = 0; k < vds->getCount() && vd == nullptr; ++k) {
            VirtualDisk* candidate = vds->get(k);
            VdIdMfi* id = candidate != nullptr ? dynamic_cast<VdIdMfi*>(candidate->getId()) : nullptr;
            if (id != nullptr && id->getTargetId() == number) vd = candidate;
        }
        if (vd == nullptr) continue;
        const uint16_t targetId = static_cast<VdIdMfi*>(vd->getId())->getTargetId();
        for (uint32_t r = 0; r < collected.count(); ++r) {
            const VX_EVT_DETAIL& record = collected.at(r);
            if (record.code != kEvtCodeCcInconsistent || record.argType != 9 || evtext::u16At(record, 40) != targetId)
                continue;
            if (evtext::printEvent(record, out) != 0) return closeEventFile(appended, -1);
            printedAny = true;
        }
    }
    if (!printedAny && !out.put(evtmsg::kNoCcErrors)) return closeEventFile(appended, -1);
    return closeEventFile(appended, 0);
}
