// Event time stamps and the detail lines of one event record.
#include "commands/events/EventText.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "commands/events/EventMessages.h"
#include "dispatch/ControllerAccess.h"
#include "document/OemTerminology.h"
#include "firmware/FwClock.h"
#include "mfi/AdapterDataMfi.h"
#include "output/ConsoleCapture.h"
#include "output/CtMessage.h"
#include "output/TextEscape.h"

namespace evtext {

namespace {

bool isControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

bool holdsControl(const std::string& text) {
    for (char c : text)
        if (isControl(c)) return true;
    return false;
}

}  // namespace

const char* EventSink::text(const char* field, size_t width) {
    texts.emplace_back(field, strnlen(field, width));
    return texts.back().c_str();
}

bool EventSink::put(uint32_t id, ...) {
    char line[1024] = {0};
    CtMessage message(id);
    const std::string& format = message.getText();
    va_list ap, again;
    va_start(ap, id);
    va_copy(again, ap);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    vsnprintf(line, sizeof(line), format.c_str(), ap);
    std::string shown = line;
    bool marked = false;
    for (const std::string& t : texts) marked = marked || holdsControl(t);
    if (file == nullptr && marked && !consoleCaptureActive()) {
        // The same message with the record texts' control characters masked: where the two
        // differ, a record text put a control character, which the console shows as \xNN; the
        // message's own line breaks and tabs stay.
        for (std::string& t : texts)
            for (char& c : t)
                if (isControl(c)) c = '.';
        char masked[sizeof(line)] = {0};
        vsnprintf(masked, sizeof(masked), format.c_str(), again);
        shown.clear();
        for (size_t i = 0; line[i] != '\0'; ++i)
            shown += isControl(line[i]) && !isControl(masked[i]) ? visibleText(std::string(1, line[i]))
                                                                 : std::string(1, line[i]);
    }
#pragma GCC diagnostic pop
    va_end(again);
    va_end(ap);
    texts.clear();
    if (file == nullptr) {
        printMessage(evtmsg::kText, shown.c_str());
        return true;
    }
    return fprintMessage(file, evtmsg::kText, line) == 0;
}

std::string firmwareText(int status) {
    if (status < 1 || status > 254) return std::string();
    const char* text = cpaccess::firmwareStatusText(static_cast<unsigned>(status), isOemTerminology());
    return text != nullptr ? text : std::string();
}

std::string formatEventTime(uint32_t stamp) {
    struct tm at;
    AdapterDataMfi::fwTimeToLocal(stamp, &at);
    char text[64] = {0};
    return asctime_r(&at, text) != nullptr ? text : "";
}

uint8_t u8At(const VX_EVT_DETAIL& r, size_t at) { return reinterpret_cast<const uint8_t*>(&r)[at]; }

uint16_t u16At(const VX_EVT_DETAIL& r, size_t at) {
    return static_cast<uint16_t>(u8At(r, at) | (u8At(r, at + 1) << 8));
}

uint32_t u32At(const VX_EVT_DETAIL& r, size_t at) {
    return static_cast<uint32_t>(u16At(r, at)) | (static_cast<uint32_t>(u16At(r, at + 2)) << 16);
}

uint64_t u64At(const VX_EVT_DETAIL& r, size_t at) {
    return static_cast<uint64_t>(u32At(r, at)) | (static_cast<uint64_t>(u32At(r, at + 4)) << 32);
}

namespace {

const char* textAt(const VX_EVT_DETAIL& r, size_t at) { return reinterpret_cast<const char*>(&r) + at; }

// asctime of an argument stamp: no boot-relative test and no daylight-saving correction, so a
// moment inside daylight saving shows one shift later (known while the host's time_t holds it).
std::string plainTime(uint32_t stamp) {
    const int64_t moment = static_cast<int64_t>(AdapterDataMfi::y2kTime()) + stamp;
    struct tm at;
    uint64_t shown = stamp;
    const time_t t = static_cast<time_t>(moment);
    if (static_cast<int64_t>(t) == moment && localtime_r(&t, &at) != nullptr && at.tm_isdst == 1)
        shown += static_cast<uint64_t>(AdapterDataMfi::getdstInSec());
    fwclock::toTm(shown, &at);
    char text[64] = {0};
    return asctime_r(&at, text) != nullptr ? text : "";
}

bool ldProperties(const VX_EVT_DETAIL& r, size_t block, EventSink& out) {
    return out.put(evtmsg::kLdProps, u8At(r, block + 21), u8At(r, block + 23), u8At(r, block + 20), u8At(r, block + 22),
                   out.text(textAt(r, block + 4), 16), u8At(r, block + 24));
}

// The argument type 22 list of array references: at most the 42 the argument area holds.
const uint32_t kMaxSpareArrays = 42;

bool spareLines(const VX_EVT_DETAIL& r, EventSink& out) {
    uint8_t flags = u8At(r, 40);
    if (!out.put(evtmsg::kSpareType, (flags & 1) ? "Dedicated" : "", (flags & 2) ? "Revertible" : "",
                 (flags & 4) ? "Enclosure Affinity" : ""))
        return false;
    uint32_t count = u8At(r, 43);
    if (count > kMaxSpareArrays) count = kMaxSpareArrays;
    for (uint32_t i = 0; i < count; ++i)
        if (!out.put(evtmsg::kNumber, u16At(r, 44 + 2 * i))) return false;
    return out.put(evtmsg::kNewline);
}

void badMediaBlock(const VX_EVT_DETAIL& r, EventSink& out) {
    BadMediaCapacity c = badMediaCapacity(r);
    out.put(isOemTerminology() ? evtmsg::kBadMediaBay : evtmsg::kBadMedia, out.text(textAt(r, 36), 4),
            out.text(textAt(r, 40), 16), out.text(textAt(r, 56), 10), c.capacity, c.unit, u16At(r, 70), u16At(r, 32),
            u8At(r, 34), u8At(r, 35));
    char text[128];
    if (u8At(r, 68) & 1) {
        uint16_t minutes = u16At(r, 72);
        char period[48];
        if (minutes < 60)
            snprintf(period, sizeof(period), "%d Mins", minutes);
        else
            snprintf(period, sizeof(period), "%d Hours %d Mins", minutes / 60, minutes % 60);
        snprintf(text, sizeof(text), "\t  Time Period %s\n", period);
        out.put(evtmsg::kText, text);
        return;
    }
    out.put(evtmsg::kText, "Error Localitiy Information\n");
    for (int i = 0; i < 16; ++i) {
        char range[64];
        snprintf(range, sizeof(range), "%.2f %s to %.2f %s", static_cast<double>(i * c.region), c.unit,
                 static_cast<double>((i + 1) * c.region), c.unit);
        snprintf(text, sizeof(text), "     Region %d (%s) is errors %d\n", i, range, u8At(r, 72 + i));
        out.put(evtmsg::kText, text);
    }
}

bool argumentLines(const VX_EVT_DETAIL& r, EventSink& out) {
    using namespace evtmsg;
    switch (r.argType) {
        case 0:
            return out.put(kNone);
        case 1: {
            if (printPdDetails(r, 32, out) != 0 || !out.put(kCdb, u8At(r, 36))) return false;
            // All 16 CDB and 64 sense bytes, whatever the length fields say.
            for (size_t i = 0; i < 16; ++i)
                if (!out.put(kHexByte, u8At(r, 40 + i))) return false;
            if (!out.put(kNewline) || !out.put(kSense, u8At(r, 37))) return false;
            for (size_t i = 0; i < 64; ++i)
                if (!out.put(kHexByte, u8At(r, 56 + i))) return false;
            return out.put(kNewline);
        }
        case 2:
            return printLdDetails(r, 32, out) == 0;
        case 3:
            return out.put(kLdCount, u32At(r, 36)) && printLdDetails(r, 32, out) == 0;
        case 4:
            return out.put(kLba, u64At(r, 32)) && printLdDetails(r, 40, out) == 0;
        case 5:
            return out.put(kOwners, u32At(r, 36), u32At(r, 40)) && printLdDetails(r, 32, out) == 0;
        case 6:
            return out.put(kVdLba, u64At(r, 32)) && out.put(kPdLba, u64At(r, 40)) && printLdDetails(r, 48, out) == 0 &&
                   printPdDetails(r, 52, out) == 0;
        case 8:
            return printLdDetails(r, 32, out) == 0 && out.put(kStates, u32At(r, 36), u32At(r, 40));
        case 9:
            return printLdDetails(r, 40, out) == 0 && out.put(kStrip, u64At(r, 32));
        case 10:
            return printPdDetails(r, 32, out) == 0;
        case 11:
            return printPdDetails(r, 32, out) == 0 && out.put(kError, u32At(r, 36));
        case 12:
            return printPdDetails(r, 40, out) == 0 && out.put(kLba, u64At(r, 32));
        case 13:
            return printPdDetails(r, 40, out) == 0 && printLdDetails(r, 44, out) == 0 && out.put(kLba, u64At(r, 32));
        case 14:
            return true;
        case 15:
            return printPdDetails(r, 32, out) == 0 && out.put(kStates, u32At(r, 36), u32At(r, 40));
        case 16:
            return out.put(kPciIds, u16At(r, 32), u16At(r, 34), u16At(r, 36), u16At(r, 38));
        case 17:
            return out.put(kRate, u32At(r, 32));
        case 18:
            return out.put(kString, out.text(textAt(r, 32), 96));
        case 19:
            return out.put(kElapsed, u32At(r, 36)) && out.put(kTime, plainTime(u32At(r, 32)).c_str());
        case 20:
            return out.put(kRegisters, u32At(r, 32), u32At(r, 36), out.text(textAt(r, 40), 64));
        case 21:
            return printLdDetails(r, 32, out) == 0 && out.put(kPreviousLdProps) && ldProperties(r, 36, out) &&
                   out.put(kNewLdProps) && ldProperties(r, 68, out);
        case 22:
            return printPdDetails(r, 32, out) == 0 && spareLines(r, out);
        case 23:
            return printPdDetails(r, 32, out) == 0 && out.put(kIndex, static_cast<long>(u32At(r, 36)));
        case 24:
            return out.put(kPassCount, static_cast<long>(u32At(r, 32)), out.text(textAt(r, 36), 64));
        case 25:
            return out.put(kPassFailure, static_cast<long>(u32At(r, 32)), static_cast<long>(u32At(r, 36)), u8At(r, 40),
                           u8At(r, 41), out.text(textAt(r, 44), 64));
        case 26:
            return printPdDetails(r, 48, out) == 0 && out.put(kRemapped, static_cast<unsigned long long>(u64At(r, 32)),
                                                              static_cast<unsigned long long>(u64At(r, 40)));
        case 27:
            return out.put(kPortPhy, static_cast<unsigned long>(u32At(r, 32)),
                           static_cast<unsigned long>(u32At(r, 36)));
        case 28:
            return printPdDetails(r, 32, out) == 0 && out.put(kArrayRow, static_cast<unsigned long>(u32At(r, 36)),
                                                              static_cast<unsigned long>(u32At(r, 40)));
        case 29:
            return out.put(isOemTerminology() ? kSasDeviceBay : kSasDevice, u16At(r, 32), u16At(r, 34), u8At(r, 36),
                           u8At(r, 37), static_cast<unsigned long long>(u64At(r, 40))) &&
                   out.put(kSasAddress2, static_cast<unsigned long long>(u64At(r, 48)));
        case 34:
            return out.put(kRedundantPath, u32At(r, 36));
        case 51:
            if (out.toFile()) return out.put(kNoneOther);
            badMediaBlock(r, out);
            return true;
        default:
            return out.put(kNoneOther);
    }
}

}  // namespace

BadMediaCapacity badMediaCapacity(const VX_EVT_DETAIL& r) {
    uint16_t word = u16At(r, 66);
    BadMediaCapacity c;
    c.capacity = word >> 1;
    c.unit = (word & 1) ? "TB" : "GB";
    c.region = static_cast<float>(c.capacity) / 16;
    return c;
}

int printPdDetails(const VX_EVT_DETAIL& r, size_t at, EventSink& out) {
    uint32_t id = isOemTerminology() ? evtmsg::kDriveBay : evtmsg::kDrive;
    return out.put(id, u16At(r, at), u8At(r, at + 2), u8At(r, at + 3)) ? 0 : -1;
}

int printLdDetails(const VX_EVT_DETAIL& r, size_t at, EventSink& out) {
    return out.put(evtmsg::kTargetId, u16At(r, at)) ? 0 : -1;
}

int printEvent(const VX_EVT_DETAIL& r, EventSink& out) {
    using namespace evtmsg;
    const bool oem = isOemTerminology();
    bool ok = oem ? out.put(kSeqNumDecimal, static_cast<long>(r.seqNum)) : out.put(kSeqNum, r.seqNum);
    if (ok && isBootRelative(r.timeStamp))
        ok = out.put(kSecondsSinceReboot, static_cast<int>(bootSeconds(r.timeStamp)));
    else if (ok)
        ok = out.put(kTime, formatEventTime(r.timeStamp).c_str());
    if (ok)
        ok =
            out.put(oem ? kCodeClassLocaleDecimal : kCodeClassLocale, r.code, static_cast<int>(r.eventClass), r.locale);
    ok = ok && out.put(kDescription, out.text(r.description, sizeof(r.description) - 1)) && out.put(kEventData) &&
         argumentLines(r, out);
    return ok ? 0 : -1;
}

}  // namespace evtext
