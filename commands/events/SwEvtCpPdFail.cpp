// The drive bad-media log: events of code 0x21F on the console, or as comma-separated lines of a
// log file that names the controller by its SAS address and grows across runs.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "base/FileIO.h"
#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/events/EventMessages.h"
#include "commands/events/EventReader.h"
#include "commands/events/EventText.h"
#include "commands/events/SwEvtCp.h"
#include "dispatch/RaidCpAccess.h"
#include "document/OemTerminology.h"
#include "firmware/CtrlProps.h"
#include "mfi/AdapterDataMfi.h"
#include "model/Adapter.h"
#include "output/CtMessage.h"

namespace {

const int kPdFailResult = 25;
// Lines read back are at most this long; the read-back looks at the first six lines.
const int kLineSize = 501;
const int kHeaderLines = 6;

// The header of the current wording, without its line feed.
std::string headerText() {
    CtMessage message(isOemTerminology() ? evtmsg::kCsvHeaderBay : evtmsg::kCsvHeader);
    std::string text = message.getText();
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

std::string sasText(uint64_t address) {
    char text[24];
    snprintf(text, sizeof(text), "%llx", static_cast<unsigned long long>(address));
    return text;
}

// A drive text of the record; a comma would shift the columns, so it becomes a blank.
std::string field(const VX_EVT_DETAIL& r, size_t at, size_t size) {
    const char* p = reinterpret_cast<const char*>(&r) + at;
    std::string text(p, strnlen(p, size));
    for (char& c : text)
        if (c == ',') c = ' ';
    return text;
}

bool startsWith(const char* line, const std::string& prefix) {
    return std::strncmp(line, prefix.c_str(), prefix.size()) == 0;
}

}  // namespace

void SwEvtCp::trimRight(char* text) {
    size_t n = std::strlen(text);
    while (n > 0 && std::isspace(static_cast<unsigned char>(text[n - 1]))) text[--n] = '\0';
}

void SwEvtCp::trimLeft(char* text) {
    size_t skip = 0;
    while (text[skip] != '\0' && std::isspace(static_cast<unsigned char>(text[skip]))) ++skip;
    if (skip != 0) std::memmove(text, text + skip, std::strlen(text + skip) + 1);
}

void SwEvtCp::trim(char* text) {
    trimRight(text);
    trimLeft(text);
}

bool SwEvtCp::isEventInLast24Hours(const VX_EVT_DETAIL& record) {
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    time_t threshold = mktime(&local) - AdapterDataMfi::y2kTime() - 86400;
    return record.timeStamp >= static_cast<uint32_t>(threshold);
}

int SwEvtCp::readLastSeqNumFromFile(FileHandle* file) {
    FileIO* io = FileIO::getInstance();
    if (io->seek(file, 0, SEEK_END) != 0) return -2;
    long size = io->tell(file);
    if (size <= 0) return 0;
    const std::string sas = sasText(sasAddress);
    const std::string header = headerText();
    io->seek(file, 0, SEEK_SET);
    char line[kLineSize];
    int lines = 0;
    while (io->gets(line, sizeof(line), file) != nullptr) {
        if (++lines > kHeaderLines) return -2;
        trim(line);
        if (std::strlen(line) <= 2) continue;
        if (!sasAddressMatched && startsWith(line, sas)) {
            sasAddressMatched = 1;
        } else if (startsWith(line, header)) {
            writeHeader = 0;
            break;
        }
    }
    if (!sasAddressMatched) return -4;
    if (writeHeader) return -1;
    io->seek(file, size > 1024 ? size - 1000 : 0, SEEK_SET);
    if (lastSeqNum != -1) return 0;
    bool valued = false;
    int32_t latest = 0;
    while (io->gets(line, sizeof(line), file) != nullptr) {
        trim(line);
        if (sas == line || header == line) continue;
        if (std::strlen(line) > 100) {
            latest = static_cast<int32_t>(std::strtoul(line, nullptr, 16));
            valued = true;
        }
        lastSeqNum = valued ? latest : 0;
    }
    fileLastSeqNum = lastSeqNum;
    return 0;
}

int SwEvtCp::writeLogHead(FileHandle* file) {
    writeHeader = 0;
    std::string sas = sasText(sasAddress) + "\n";
    if (fprintMessage(file, evtmsg::kText, sas.c_str()) != 0) return -1;
    return fprintMessage(file, isOemTerminology() ? evtmsg::kCsvHeaderBay : evtmsg::kCsvHeader) != 0 ? -1 : 0;
}

int SwEvtCp::printEventDetailToCSVFile(const VX_EVT_DETAIL& r, FileHandle* file) {
    if (writeHeader == 1 && writeLogHead(file) != 0) return -1;
    if (r.seqNum == static_cast<uint32_t>(fileLastSeqNum)) return 0;
    std::string when;
    if (evtext::isBootRelative(r.timeStamp)) {
        when = std::to_string(evtext::bootSeconds(r.timeStamp));
    } else {
        when = evtext::formatEventTime(r.timeStamp);
        if (!when.empty() && when.back() == '\n') when.pop_back();
    }
    evtext::BadMediaCapacity c = evtext::badMediaCapacity(r);
    char line[1000];
    int n = snprintf(line, sizeof(line), "0x%08x,%s,%s,%s,%s,%d,%d,%d", r.seqNum, when.c_str(), field(r, 36, 4).c_str(),
                     field(r, 40, 16).c_str(), field(r, 56, 10).c_str(), c.capacity, (evtext::u16At(r, 66) & 1) ? 1 : 0,
                     evtext::u16At(r, 70));
    for (int i = 0; i < 16 && n > 0 && static_cast<size_t>(n) < sizeof(line); ++i)
        n += snprintf(line + n, sizeof(line) - static_cast<size_t>(n), ",%.2f %s,%d", static_cast<double>(i * c.region),
                      c.unit, evtext::u8At(r, 72 + i));
    if (n > 0 && static_cast<size_t>(n) < sizeof(line))
        snprintf(line + n, sizeof(line) - static_cast<size_t>(n), ",%d,%d,%d\n", evtext::u16At(r, 32),
                 evtext::u8At(r, 34), evtext::u8At(r, 35));
    return fprintMessage(file, evtmsg::kText, line) == 0 ? 0 : -1;
}

int SwEvtCp::handleGetPDFailEventLogSuboption(CpController* controller, CmdObject* cmd) {
    Adapter* adapter = nullptr;
    if (modelAdapter(controller, &adapter) != 0) return -1;
    adapter->getAdpSASAddress(&sasAddress);
    KeyValue* path = KeyValueQuery(cmd->getKeyValueList()).get(TOKEN_FILEPATH, 0);
    userfile::Appended out;
    auto finish = [&](int result) { return closeEventFile(out, result); };
    if (path != nullptr && openEventFile(path->getValue(), out) != 0) return -2;
    FileHandle* file = out.handle();
    if (file != nullptr) {
        int status = readLastSeqNumFromFile(file);
        if (status != 0) return finish(status);
    }
    VX_EVT_LOG_INFO info;
    int32_t status = adapter->getEventLogInfo(reinterpret_cast<uint8_t*>(&info));
    if (status != 0) return finish(status);
    uint32_t start = info.oldestSeqNum;
    if (lastSeqNum != -1) {
        if (static_cast<uint32_t>(lastSeqNum) > info.newestSeqNum) return finish(-3);
        start = static_cast<uint32_t>(lastSeqNum);
    }
    const uint32_t filter = evtClassLocale(kEvtLocalePd, 0);
    uint32_t count = 0;
    status = adapter->getEventCnt(&count, start, filter);
    if (status != 0 && status != static_cast<int32_t>(kEvtStatusNone)) return finish(status);
    if (count == 0) {
        printMessage(evtmsg::kNoEventLogged, static_cast<int>(ctrlIndex), "PD");
        return finish(0);
    }
    evtread::EventList collected(std::min(count, evtread::kMaxCollected));
    status = evtread::collect(adapter, start, filter, count, &collected);
    if (status != 0) return finish(status);
    bool found = false;
    for (uint32_t i = 0; i < collected.count(); ++i) {
        const VX_EVT_DETAIL& record = collected.at(i);
        if (record.code != kEvtCodePdBadMedia) continue;
        if (lastOneDay && !isEventInLast24Hours(record)) continue;
        if (file != nullptr) {
            if (printEventDetailToCSVFile(record, file) != 0) return finish(-1);
        } else {
            printEventDetail(record);
        }
        found = true;
    }
    if (!found && file != nullptr) {
        // The SAS line and header come first, so the next run finds this controller's log.
        if (writeHeader == 1 && writeLogHead(file) != 0) return finish(-1);
        if (fprintMessage(file, evtmsg::kNoMediaErrors) != 0) return finish(-1);
    }
    return finish(0);
}

int SwEvtCp::pdFailAnswer(int result) {
    json::Object row;
    const char* text = result == -4   ? "SasAddress present in the file is different"
                       : result == -3 ? "Error in the SeqNum input"
                       : result == -2 ? "File read Error"
                                      : "GetEventLog failed";
    addEvtStatusRow(ctrlIndex, result, "PDEventLog", result != 0 ? text : "Events", row);
    if (result != 0) {
        detailedStatusRows->append(row);
        handleOuput(kPdFailResult, "");
        return kPdFailResult;
    }
    json::Array rows;
    rows.append(row);
    (*responseObject)["Controller Properties"] = rows;
    handleOuput(0, "");
    return 0;
}
