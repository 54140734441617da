// The support log's event history: the log's sequence numbers and every event as one line.
#include <cstring>
#include <vector>

#include "commands/events/AliLogText.h"
#include "commands/events/EventMessages.h"
#include "commands/events/EventText.h"
#include "commands/events/SwAliLogCp.h"
#include "dispatch/RaidCpAccess.h"
#include "firmware/CtrlProps.h"
#include "firmware/EventRecord.h"
#include "model/Adapter.h"
#include "model/RaidManager.h"
#include "output/CtMessage.h"
#include "output/TextEscape.h"

using alilog::fmt;
using alilog::newlines;
using alilog::say;

namespace {

// Records per read of the history.
const uint32_t kHistoryRead = 256;
// The sense area of argument type 1 holds 64 bytes.
const uint32_t kSenseBytes = 64;

std::string classText(int8_t eventClass) {
    static const char* const names[] = {"DEBUG", "BG Work", "Info", "WARNING", "CRITICAL", "FATAL", "DEAD"};
    if (eventClass >= -2 && eventClass <= 4) return std::string(names[eventClass + 2]) + ":";
    return fmt("%s %-2X:", "UNDEF-", static_cast<int>(eventClass));
}

}  // namespace

bool SwAliLogCp::IsLeapYear(int year) { return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0); }

int SwAliLogCp::GetEventTimeText(uint32_t stamp, char* text, size_t size) {
    const bool relative = evtext::isBootRelative(stamp);
    uint32_t s = relative ? evtext::bootSeconds(stamp) : stamp;
    uint32_t days = s / 86400, r = s - days * 86400;
    const uint32_t hours = r / 3600;
    r -= hours * 3600;
    const uint32_t minutes = r / 60, seconds = r % 60;
    if (relative) {
        snprintf(text, size, "%d-days %d:%d:%d", static_cast<int>(days), static_cast<int>(hours),
                 static_cast<int>(minutes), static_cast<int>(seconds));
        return 0;
    }
    int year = 2000;
    while (days > 364) {
        if (days == 365 && IsLeapYear(year)) break;
        days -= 365;
        if (IsLeapYear(year)) days -= 1;
        ++year;
    }
    int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (IsLeapYear(year)) lengths[1] = 29;
    int month = 0;
    while (month < 11 && days >= static_cast<uint32_t>(lengths[month])) days -= lengths[month++];
    snprintf(text, size, "%02d-%02d-%02d,%02d:%02d:%02d ", year - 2000, month + 1, static_cast<int>(days) + 1,
             static_cast<int>(hours), static_cast<int>(minutes), static_cast<int>(seconds));
    return 0;
}

int SwAliLogCp::PrintEventDetails(CpController* controller) {
    const uint8_t index = raidcp::ctrlIndex(controller);
    if (raidManager == nullptr || raidManager->refresh() != 0) {
        printMessage(evtmsg::kRaidManagerInit, static_cast<int>(index));
        return -1;
    }
    Adapter* adapter = nullptr;
    if (raidManager->getAdapter(&adapter) != 0 || adapter == nullptr) {
        printMessage(evtmsg::kNoAdapter, static_cast<int>(index));
        return -1;
    }
    VX_EVT_LOG_INFO info;
    int32_t status = adapter->getEventLogInfo(reinterpret_cast<uint8_t*>(&info));
    if (status != 0) return status;
    say(std::string(28, ' ') + "NVRAM Event History\n" + std::string(27, ' ') + std::string(19, '='));
    newlines(2);
    say("EVENT SEQUENCE INFORMATION\n" + std::string(26, '-'));
    const struct {
        const char* label;
        uint32_t value;
    } lines[] = {
        {"Sequence # of newest event in the log", info.newestSeqNum},
        {"Sequence # of oldest event in the log", info.oldestSeqNum},
        {"Sequence # of last log clear", info.clearSeqNum},
        {"Sequence # of last clean shutdown", info.shutdownSeqNum},
        {"Sequence # of this session boot", info.bootSeqNum},
    };
    for (const auto& l : lines) say(fmt("\n%-40s : %ld", l.label, static_cast<long>(l.value)));
    newlines();
    say("EVENT DETAILS\n------------\n");

    const uint32_t filter = evtClassLocale(kEvtLocaleAll, -2);
    int32_t remaining = static_cast<int32_t>(info.newestSeqNum - info.oldestSeqNum + 1);
    uint32_t start = info.oldestSeqNum;
    while (remaining > 0) {
        const uint32_t asked =
            static_cast<uint32_t>(remaining) <= kHistoryRead ? static_cast<uint32_t>(remaining) : kHistoryRead;
        std::vector<uint8_t> buffer(evtListSize(asked), 0);
        status = adapter->getEventList(start, buffer.data(), static_cast<uint32_t>(buffer.size()), filter);
        if (status != 0) return status;
        uint32_t count;
        std::memcpy(&count, buffer.data(), sizeof(count));
        const uint32_t shown = std::min(count, asked);
        uint32_t first = 0;
        if (shown != 0) std::memcpy(&first, buffer.data() + kEvtListHeaderSize, sizeof(first));
        for (uint32_t i = 0; i < shown; ++i) {
            const VX_EVT_DETAIL& r = *reinterpret_cast<const VX_EVT_DETAIL*>(buffer.data() + evtListSize(i));
            char when[100] = {0};
            GetEventTimeText(r.timeStamp, when, sizeof(when));
            std::string description(r.description, strnlen(r.description, sizeof(r.description)));
            std::string line = fmt("%d: ", static_cast<int>(first + i)) + when + classText(r.eventClass);
            if (r.argType == 1) {
                size_t sense = description.find("Sense:");
                if (sense != std::string::npos) description = description.substr(0, sense + 7);
                line += consoleText(description);
                const uint32_t senseLength = std::min<uint32_t>(r.args[5], kSenseBytes);
                for (uint32_t b = 0; b < senseLength; ++b) line += fmt("%.2X ", r.args[24 + b]);
                line += "\n";
            } else {
                line += consoleText(description) + "\n";
            }
            say(line.substr(0, 799));
        }
        if (count >= kHistoryRead) {
            remaining -= static_cast<int32_t>(count);
            start += count;
        } else {
            remaining = 0;
        }
    }
    return 0;
}
