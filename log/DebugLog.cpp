// The program-wide debug-log call: level filter, time stamp, hand-over to the logger.
#include "log/DebugLog.h"

#include <link.h>
#include <sys/time.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "log/DebugLogger.h"
#include "log/LogEscape.h"
#include "log/LogFormat.h"

namespace {

const size_t kLineSize = 2048;

// The line prefix of the current millisecond; the calendar text is made once per second.
struct Stamp {
    bool valid = false;
    time_t seconds = 0;
    long millis = -1;
    char when[64] = {0};
    char prefix[96] = {0};
    size_t length = 0;

    void update(const struct timeval& now) {
        if (!valid || now.tv_sec != seconds) {
            time_t s = now.tv_sec;
            memset(when, 0, sizeof when);
            if (ctime_r(&s, when) == nullptr) when[0] = '\0';
            size_t n = strlen(when);
            if (n > 0 && when[n - 1] == '\n') when[n - 1] = '\0';
            seconds = now.tv_sec;
            millis = -1;
            valid = true;
        }
        long ms = static_cast<long>(now.tv_usec / 1000);
        if (ms == millis) return;
        millis = ms;
        // "%.19s.%03hu %s : " of the calendar text, the milliseconds and the year, put together by hand.
        size_t whenLength = strlen(when);
        const char* year = whenLength > 20 ? when + 20 : "";
        size_t head = whenLength < 19 ? whenLength : 19;
        size_t yearLength = strlen(year);
        if (head + yearLength + 8 >= sizeof prefix) yearLength = sizeof prefix - 9 - head;
        char* p = prefix;
        memcpy(p, when, head);
        p += head;
        *p++ = '.';
        unsigned short m = static_cast<unsigned short>(ms);
        *p++ = static_cast<char>('0' + m / 100 % 10);
        *p++ = static_cast<char>('0' + m / 10 % 10);
        *p++ = static_cast<char>('0' + m % 10);
        *p++ = ' ';
        memcpy(p, year, yearLength);
        p += yearLength;
        memcpy(p, " : ", 3);
        p += 3;
        *p = '\0';
        length = static_cast<size_t>(p - prefix);
    }
};

Stamp stamp;

// True when text[0, length) holds a character escapeLogText would change.
bool hasControl(const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) return true;
    }
    return false;
}

// The trailing line breaks of the format; only they stay line breaks in the text.
size_t formatBreaks(const char* format) {
    size_t length = strlen(format);
    size_t breaks = 0;
    while (breaks < length && format[length - 1 - breaks] == '\n') ++breaks;
    return breaks;
}

// Of the text's trailing line breaks, those that stay (at most `kept`).
size_t keptBreaks(const char* text, size_t length, size_t kept) {
    size_t trailing = 0;
    while (trailing < length && trailing < kept && text[length - 1 - trailing] == '\n') ++trailing;
    return trailing;
}

// The program's read-only segments: a format there never changes, so its plan is kept.
struct ReadOnly {
    struct Range {
        uintptr_t from, to;
    };
    Range ranges[8];
    int count = 0;
    bool found = false;

    static int collect(struct dl_phdr_info* info, size_t, void* data) {
        ReadOnly* self = static_cast<ReadOnly*>(data);
        for (int i = 0; i < info->dlpi_phnum && self->count < 8; ++i) {
            const ElfW(Phdr)& ph = info->dlpi_phdr[i];
            if (ph.p_type != PT_LOAD || (ph.p_flags & PF_W) != 0) continue;
            uintptr_t from = info->dlpi_addr + ph.p_vaddr;
            self->ranges[self->count++] = {from, from + ph.p_memsz};
        }
        return 1;  // the program comes first; its libraries are not asked
    }

    bool holds(const char* p) {
        if (!found) {
            found = true;
            dl_iterate_phdr(collect, this);
        }
        uintptr_t at = reinterpret_cast<uintptr_t>(p);
        for (int i = 0; i < count; ++i)
            if (at >= ranges[i].from && at < ranges[i].to) return true;
        return false;
    }
};

ReadOnly readOnly;

// Plans by format address, open addressing; filled up to half, then formats go unplanned.
const size_t kPlanSlots = 4096;
LogPlan* plans[kPlanSlots];
size_t planCount = 0;

const LogPlan* planOf(const char* format) {
    size_t slot = (reinterpret_cast<uintptr_t>(format) >> 2) * 2654435761u % kPlanSlots;
    for (;;) {
        LogPlan* p = plans[slot];
        if (p == nullptr) break;
        if (p->format == format) return p;
        slot = (slot + 1) % kPlanSlots;
    }
    if (planCount >= kPlanSlots / 2 || !readOnly.holds(format)) return nullptr;
    std::unique_ptr<LogPlan> plan(new LogPlan);
    if (!planLogFormat(format, plan.get())) {
        // Remembered too, so it is not parsed at every line; such a plan is never run.
        plan->format = format;
        plan->count = LogPlan::kMaxConversions + 1;
    }
    ++planCount;
    plans[slot] = plan.release();
    return plans[slot];
}

bool usable(const LogPlan* plan) { return plan != nullptr && plan->count <= LogPlan::kMaxConversions; }

}  // namespace

extern "C" int debugLog(int level, const char* format, ...) {
    if (DebugLogger::getDebugLevel() < level || format == nullptr) return 0;
    DebugLogger* logger = DebugLogger::getInstance(DebugLogger::getDebugLevel() != 0 ? 1 : 0);
    struct timeval now;
    gettimeofday(&now, nullptr);
    stamp.update(now);

    // The line is the prefix and the message, cut at 2,047 characters; the message alone is
    // cut at 2,047 too. Control characters other than the format's own trailing line breaks are
    // escaped, so no text can start a log line of its own.
    size_t room = kLineSize - stamp.length;
    va_list ap;
    va_start(ap, format);
    va_list again;
    va_copy(again, ap);
    const LogPlan* plan = planOf(format);
    // A planned line is built where the log gathers it.
    char* area = usable(plan) ? logger->lineArea(kLineSize) : nullptr;
    if (area != nullptr) {
        memcpy(area, stamp.prefix, stamp.length);
        bool control = false;
        int formatted = formatLogPlan(area + stamp.length, room, *plan, ap, &control);
        va_end(ap);
        if (formatted >= 0 && !control && !plan->literalControl) {
            va_end(again);
            logger->commitLine(stamp.length + static_cast<size_t>(formatted));
            return 0;
        }
        va_copy(ap, again);
    }
    char line[kLineSize];
    memcpy(line, stamp.prefix, stamp.length);
    int formatted = formatLogMessage(line + stamp.length, room, format, ap);
    va_end(ap);
    size_t breaks = formatBreaks(format);
    if (formatted >= 0) {
        const char* text = line + stamp.length;
        size_t length = static_cast<size_t>(formatted);
        if (!hasControl(text, length - keptBreaks(text, length, breaks))) {
            va_end(again);
            logger->addLine(line, stamp.length + length);
            return 0;
        }
    }
    // Other conversions, a long message or control characters: the message alone, escaped, then
    // the line cut.
    char message[kLineSize];
    message[0] = '\0';
    formatted = vsnprintf(message, sizeof message, format, again);
    va_end(again);
    if (formatted < 0 || static_cast<size_t>(formatted) >= sizeof message) breaks = 0;
    size_t length = strlen(message);
    std::string escaped;
    const char* text = message;
    if (hasControl(message, length - keptBreaks(message, length, breaks))) {
        escaped = escapeLogText(message, breaks);
        text = escaped.c_str();
        length = escaped.size();
    }
    if (length > room - 1) length = room - 1;
    memcpy(line + stamp.length, text, length);
    logger->addLine(line, stamp.length + length);
    return 0;
}
