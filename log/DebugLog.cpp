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

// The line prefix of the current millisecond; the calendar text is made once per second and
// the milliseconds are written into it in place.
struct Stamp {
    time_t seconds = -1;  // none yet
    long millis = -1;
    long fromMicros = 0;  // the current millisecond: [fromMicros, toMicros) of the second
    long toMicros = 0;
    char when[64] = {0};
    char prefix[96] = {0};
    size_t length = 0;
    size_t millisAt = 0;  // where the three digits of the milliseconds stand in the prefix
    uint32_t serial = 0;  // counts the prefix's changes

    void update(const struct timeval& now) {
        if (now.tv_sec == seconds && now.tv_usec >= fromMicros && now.tv_usec < toMicros) return;
        if (now.tv_sec != seconds) newSecond(now.tv_sec);
        long ms = static_cast<long>(now.tv_usec / 1000);
        fromMicros = ms * 1000;
        toMicros = fromMicros + 1000;
        if (ms == millis) return;
        millis = ms;
        ++serial;
        unsigned short m = static_cast<unsigned short>(ms);
        char* p = prefix + millisAt;
        p[0] = static_cast<char>('0' + m / 100 % 10);
        p[1] = static_cast<char>('0' + m / 10 % 10);
        p[2] = static_cast<char>('0' + m % 10);
    }

    // "%.19s.%03hu %s : " of the calendar text, the milliseconds and the year, put together by hand.
    __attribute__((noinline)) void newSecond(time_t s) {
        memset(when, 0, sizeof when);
        if (ctime_r(&s, when) == nullptr) when[0] = '\0';
        size_t n = strlen(when);
        if (n > 0 && when[n - 1] == '\n') when[n - 1] = '\0';
        seconds = s;
        millis = -1;
        size_t whenLength = strlen(when);
        const char* year = whenLength > 20 ? when + 20 : "";
        size_t head = whenLength < 19 ? whenLength : 19;
        size_t yearLength = strlen(year);
        if (head + yearLength + 8 >= sizeof prefix) yearLength = sizeof prefix - 9 - head;
        char* p = prefix;
        memcpy(p, when, head);
        p += head;
        *p++ = '.';
        millisAt = static_cast<size_t>(p - prefix);
        memcpy(p, "000 ", 4);
        p += 4;
        memcpy(p, year, yearLength);
        p += yearLength;
        memcpy(p, " : ", 3);
        p += 3;
        *p = '\0';
        length = static_cast<size_t>(p - prefix);
    }
};

Stamp stamp;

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

// The last line of a format of plain numbers (%d %i %u %x %X): the next line takes it, with the
// prefix and the numbers rewritten in place where they changed.
struct Line {
    static const size_t kTextMax = 512;
    struct Field {
        uint32_t bits;  // the argument its text shows
        uint16_t at;    // where its text starts
        uint8_t width;  // and its length; 0 before the first line
        uint8_t kind;
    };
    bool numeric = false;  // the format qualifies
    uint32_t serial = 0;   // the stamp's serial the prefix was taken at (0: none yet)
    time_t second = -1;    // and its second
    uint16_t length = 0;   // bytes of text, its line break included
    uint16_t prefixLength = 0;
    uint32_t count = 0;
    Field fields[LogPlan::kMaxConversions];
    char text[kTextMax];

    // The literal text, with an empty prefix and empty numbers.
    void start(const LogPlan& plan) {
        // The prefix, the message, the line break and the three bytes a copy by words may read beyond.
        numeric = plan.copied && !plan.literalControl && plan.bound + sizeof stamp.prefix + 4 < kTextMax;
        for (uint32_t i = 0; i < plan.count && numeric; ++i) {
            uint8_t kind = plan.conversions[i].kind;
            numeric = kind == LogPlan::kDecimal || kind == LogPlan::kUnsigned || kind == LogPlan::kHexLower ||
                      kind == LogPlan::kHexUpper;
        }
        if (!numeric) return;
        memset(text, 0, sizeof text);
        size_t n = 0;
        count = plan.count;
        for (uint32_t i = 0; i < count; ++i) {
            const LogPlan::Conversion& c = plan.conversions[i];
            memcpy(text + n, plan.format + c.literalStart, c.literalLength);
            n += c.literalLength;
            fields[i] = Field{0, static_cast<uint16_t>(n), 0, c.kind};
        }
        memcpy(text + n, plan.format + plan.tailStart, plan.tailLength);
        n += plan.tailLength;
        text[n++] = '\n';
        length = static_cast<uint16_t>(n);
    }

    // The `old` bytes at `from` become `now` bytes (their content left to the caller), the text
    // after them and the fields from `first` on moved along.
    void resize(size_t from, size_t old, size_t now, Field* first) {
        memmove(text + from + now, text + from + old, length - from - old);
        length = static_cast<uint16_t>(length + now - old);
        for (Field* f = first; f != fields + count; ++f) f->at = static_cast<uint16_t>(f->at + now - old);
    }

    // The stamp's prefix, when it changed since this line took it: within the second only its
    // milliseconds.
    void takeStamp() {
        if (serial == stamp.serial) return;
        if (second == stamp.seconds && prefixLength == stamp.length) {
            memcpy(text + stamp.millisAt, stamp.prefix + stamp.millisAt, 3);
            serial = stamp.serial;
            return;
        }
        takePrefix();
    }

    __attribute__((noinline)) void takePrefix() {
        if (prefixLength != stamp.length) {
            resize(0, prefixLength, stamp.length, fields);
            prefixLength = static_cast<uint16_t>(stamp.length);
            second = -1;
        }
        if (second == stamp.seconds) {
            memcpy(text + stamp.millisAt, stamp.prefix + stamp.millisAt, 3);
        } else {
            memcpy(text, stamp.prefix, stamp.length);
            second = stamp.seconds;
        }
        serial = stamp.serial;
    }

    // The field's text for the argument `bits`.
    __attribute__((noinline)) void put(Field* f, uint32_t bits) {
        f->bits = bits;
        uint32_t magnitude = bits;
        bool negative = f->kind == LogPlan::kDecimal && static_cast<int32_t>(bits) < 0;
        size_t n;
        if (negative) {
            magnitude = 0u - bits;
            n = 1 + logformat::decimalLength(magnitude);
        } else {
            n = f->kind <= LogPlan::kUnsigned ? logformat::decimalLength(bits) : logformat::hexLength(bits);
        }
        if (n != f->width) {
            resize(f->at, f->width, n, f + 1);
            f->width = static_cast<uint8_t>(n);
        }
        char* end = text + f->at + n;
        switch (f->kind) {
            case LogPlan::kDecimal:
            case LogPlan::kUnsigned:
                logformat::putDecimalBefore(end, magnitude);
                if (negative) text[f->at] = '-';
                break;
            case LogPlan::kHexLower:
                logformat::putHexBefore(end, bits, logformat::kLowerDigits);
                break;
            default:
                logformat::putHexBefore(end, bits, logformat::kUpperDigits);
        }
    }

    // The line for these arguments; a number that is the last one's is left as it stands.
    void make(va_list ap) {
        takeStamp();
        Field* const last = fields + count;
        for (Field* f = fields; f != last; ++f) {
            uint32_t bits =
                f->kind == LogPlan::kDecimal ? static_cast<uint32_t>(va_arg(ap, int)) : va_arg(ap, unsigned);
            if (bits == f->bits && f->width != 0) continue;
            // Small decimal numbers of the last one's length are written here, the rest by put.
            if (f->kind <= LogPlan::kUnsigned && bits < 1000) {
                char* p = text + f->at;
                if (bits < 10) {
                    if (f->width == 1) {
                        p[0] = static_cast<char>('0' + bits);
                        f->bits = bits;
                        continue;
                    }
                } else if (bits < 100) {
                    if (f->width == 2) {
                        memcpy(p, logformat::kPairs + 2 * bits, 2);
                        f->bits = bits;
                        continue;
                    }
                } else if (f->width == 3) {
                    uint32_t hundreds = bits / 100;
                    p[0] = static_cast<char>('0' + hundreds);
                    memcpy(p + 1, logformat::kPairs + 2 * (bits - hundreds * 100), 2);
                    f->bits = bits;
                    continue;
                }
            }
            put(f, bits);
        }
    }
};

// `words` four-byte words from `from` to `to`, as one string move.
inline void copyWords(char* to, const char* from, size_t words) {
#if defined(__i386__) || defined(__x86_64__)
    __asm__ volatile("rep movsl" : "+D"(to), "+S"(from), "+c"(words) : : "memory");
#else
    memcpy(to, from, words * 4);
#endif
}

// A format's plan and its last line.
struct Format {
    LogPlan plan;
    Line line;
};

// Formats by address, open addressing; filled up to half, then formats go unplanned.
const size_t kPlanSlots = 4096;
Format* plans[kPlanSlots];
size_t planCount = 0;

// A new format's plan in its free slot, when it gets one.
__attribute__((noinline)) Format* newPlan(const char* format, size_t slot) {
    if (planCount >= kPlanSlots / 2 || !readOnly.holds(format)) return nullptr;
    std::unique_ptr<Format> entry(new Format);
    if (planLogFormat(format, &entry->plan)) {
        entry->line.start(entry->plan);
    } else {
        // Remembered too, so it is not parsed at every line; such a plan is never run.
        entry->plan.format = format;
        entry->plan.count = LogPlan::kMaxConversions + 1;
    }
    ++planCount;
    plans[slot] = entry.release();
    return plans[slot];
}

inline Format* planOf(const char* format) {
    size_t slot = (reinterpret_cast<uintptr_t>(format) >> 2) * 2654435761u % kPlanSlots;
    for (;;) {
        Format* p = plans[slot];
        if (p == nullptr) return newPlan(format, slot);
        if (p->plan.format == format) return p;
        slot = (slot + 1) % kPlanSlots;
    }
}

bool usable(const Format* entry) { return entry != nullptr && entry->plan.count <= LogPlan::kMaxConversions; }

// The line of a format without a plan, with other conversions, a long message or control
// characters; `again` holds the arguments once more.
__attribute__((noinline)) void otherLine(DebugLogger* logger, const char* format, va_list ap, va_list again) {
    size_t room = kLineSize - stamp.length;
    char line[kLineSize];
    memcpy(line, stamp.prefix, stamp.length);
    int formatted = formatLogMessage(line + stamp.length, room, format, ap);
    size_t breaks = formatBreaks(format);
    if (formatted >= 0) {
        const char* text = line + stamp.length;
        size_t length = static_cast<size_t>(formatted);
        if (!logformat::textHasControl(text, length - keptBreaks(text, length, breaks))) {
            logger->addLine(line, stamp.length + length);
            return;
        }
    }
    // The message alone, escaped, then the line cut.
    char message[kLineSize];
    message[0] = '\0';
    formatted = vsnprintf(message, sizeof message, format, again);
    if (formatted < 0 || static_cast<size_t>(formatted) >= sizeof message) breaks = 0;
    size_t length = strlen(message);
    std::string escaped;
    const char* text = message;
    if (logformat::textHasControl(message, length - keptBreaks(message, length, breaks))) {
        escaped = escapeLogText(message, breaks);
        text = escaped.c_str();
        length = escaped.size();
    }
    if (length > room - 1) length = room - 1;
    memcpy(line + stamp.length, text, length);
    logger->addLine(line, stamp.length + length);
}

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
    va_list ap;
    va_start(ap, format);
    Format* entry = planOf(format);
    // A planned line is built where the log gathers it.
    char* area = usable(entry) ? logger->lineArea(kLineSize) : nullptr;
    if (area != nullptr) {
        const LogPlan& plan = entry->plan;
        Line& line = entry->line;
        if (line.numeric) {
            line.make(ap);
            va_end(ap);
            // Whole words: up to three bytes beyond the line, which the area has to spare.
            copyWords(area, line.text, (line.length + 3u) / 4u);
            logger->commitEndedLine(line.length);
            return 0;
        }
        size_t room = kLineSize - stamp.length;
        va_list again;
        va_copy(again, ap);
        // A whole number of words is cheaper than the exact length; the area has the room.
        if (stamp.length <= 32)
            memcpy(area, stamp.prefix, 32);
        else
            memcpy(area, stamp.prefix, stamp.length);
        bool control = false;
        int formatted = logformat::fitsFast(plan, room)
                            ? logformat::formatFast(area + stamp.length, room, plan, ap, &control)
                            : formatLogPlan(area + stamp.length, room, plan, ap, &control);
        va_end(ap);
        if (formatted >= 0 && !control && !plan.literalControl) {
            va_end(again);
            logger->commitLine(stamp.length + static_cast<size_t>(formatted));
            return 0;
        }
        va_copy(ap, again);
        otherLine(logger, format, ap, again);
        va_end(again);
        va_end(ap);
        return 0;
    }
    va_list again;
    va_copy(again, ap);
    otherLine(logger, format, ap, again);
    va_end(again);
    va_end(ap);
    return 0;
}

void RepeatedLogLines::add(const char* message, size_t length) {
    messages.append(message, length);
    messageEnds.push_back(static_cast<uint32_t>(messages.size()));
}

void RepeatedLogLines::stampLines(size_t lines) {
    if (serial != stamp.serial || second != stamp.seconds || prefixLength != stamp.length) {
        if (prefixLength != stamp.length) {
            // The lines are cut by the prefix's length: made again.
            text.clear();
            lineEnds.clear();
        } else if (second == stamp.seconds) {
            // Within the second only the milliseconds change.
            const char* digits = stamp.prefix + stamp.millisAt;
            char* at = &text[0] + stamp.millisAt;
            uint32_t begin = 0;
            for (uint32_t end : lineEnds) {
                char* p = at + begin;
                p[0] = digits[0];
                p[1] = digits[1];
                p[2] = digits[2];
                begin = end;
            }
        } else {
            char* at = &text[0];
            uint32_t begin = 0;
            for (uint32_t end : lineEnds) {
                memcpy(at + begin, stamp.prefix, stamp.length);
                begin = end;
            }
        }
        serial = stamp.serial;
        second = stamp.seconds;
        prefixLength = stamp.length;
    }
    size_t room = kLineSize - 1 - stamp.length;
    for (size_t i = lineEnds.size(); i < lines; ++i) {
        uint32_t begin = i == 0 ? 0 : messageEnds[i - 1];
        size_t n = messageEnds[i] - begin;
        if (n > room) n = room;
        text.append(stamp.prefix, stamp.length);
        text.append(messages, begin, n);
        text.push_back('\n');
        lineEnds.push_back(static_cast<uint32_t>(text.size()));
    }
}

void RepeatedLogLines::write(int level, size_t lines) {
    if (DebugLogger::getDebugLevel() < level || lines == 0) return;
    if (lines > messageEnds.size()) lines = messageEnds.size();
    DebugLogger* logger = DebugLogger::getInstance(DebugLogger::getDebugLevel() != 0 ? 1 : 0);
    struct timeval now;
    gettimeofday(&now, nullptr);
    stamp.update(now);
    stampLines(lines);
    if (logger->addEndedLines(text.data(), lineEnds.data(), lines)) return;
    uint32_t begin = 0;
    for (size_t i = 0; i < lines; ++i) {
        // Without its line break.
        logger->addLine(text.data() + begin, lineEnds[i] - begin - 1);
        begin = lineEnds[i];
    }
}

bool KeptLogLines::add(const char* format, ...) {
    char message[kLineSize];
    va_list ap;
    va_start(ap, format);
    Format* entry = planOf(format);
    bool control = false;
    int n;
    if (!usable(entry)) {
        n = formatLogMessage(message, sizeof message, format, ap);
        if (n >= 0) control = logformat::textHasControl(message, static_cast<size_t>(n));
    } else {
        const LogPlan& plan = entry->plan;
        n = logformat::fitsFast(plan, sizeof message)
                ? logformat::formatFast(message, sizeof message, plan, ap, &control)
                : formatLogPlan(message, sizeof message, plan, ap, &control);
        control = control || plan.literalControl;
    }
    va_end(ap);
    // Kept lines are never cut: a longer prefix later could not make them again.
    if (n < 0 || control || static_cast<size_t>(n) + sizeof stamp.prefix >= kLineSize) return false;
    if (!lines.empty() && prefixLength != stamp.length) remake();
    prefixLength = stamp.length;
    append(message, static_cast<size_t>(n));
    return true;
}

void KeptLogLines::append(const char* message, size_t length) {
    const size_t at = lines.empty() ? 0 : lines.back().end;
    const size_t end = at + stamp.length + length + 1;
    text.resize(end + 3);
    char* p = &text[0] + at;
    memcpy(p, stamp.prefix, stamp.length);
    memcpy(p + stamp.length, message, length);
    p[stamp.length + length] = '\n';
    lines.push_back(Line{static_cast<uint32_t>(at), static_cast<uint32_t>(end), stamp.serial, stamp.seconds});
}

void KeptLogLines::remake() {
    std::string old;
    old.swap(text);
    std::vector<Line> made;
    made.swap(lines);
    for (const Line& line : made)
        append(old.data() + line.begin + prefixLength, line.end - line.begin - prefixLength - 1);
    prefixLength = stamp.length;
}

void KeptLogLines::reserve(size_t count, size_t bytes) {
    text.reserve(bytes + count * (stamp.length + 1) + 3);
    lines.reserve(count);
}

void KeptLogLines::takeStamp() {
    struct timeval now;
    gettimeofday(&now, nullptr);
    stamp.update(now);
}

void KeptLogLines::write(int level, size_t first, size_t count) {
    if (DebugLogger::getDebugLevel() < level || count == 0) return;
    DebugLogger* logger = DebugLogger::getInstance(DebugLogger::getDebugLevel() != 0 ? 1 : 0);
    if (prefixLength != stamp.length) remake();
    char* at = &text[0];
    const size_t last = first + count - 1;
    for (size_t i = first; i <= last; ++i) {
        Line& line = lines[i];
        if (line.serial == stamp.serial) continue;
        if (line.second == stamp.seconds)
            memcpy(at + line.begin + stamp.millisAt, stamp.prefix + stamp.millisAt, 3);
        else
            memcpy(at + line.begin, stamp.prefix, stamp.length);
        line.serial = stamp.serial;
        line.second = stamp.seconds;
    }
    const uint32_t from = lines[first].begin;
    const size_t bytes = lines[last].end - from;
    // Whole words: up to three bytes beyond the lines, which both sides have to spare.
    char* area = logger->blockArea(bytes, 3);
    if (area != nullptr) {
        copyWords(area, at + from, (bytes + 3) / 4);
        logger->commitEndedLine(bytes);
        return;
    }
    for (size_t i = first; i <= last; ++i) {
        const Line& line = lines[i];
        size_t length = line.end - line.begin;
        area = logger->lineArea(length);
        if (area == nullptr) {
            // Without its line break.
            logger->addLine(at + line.begin, length - 1);
            continue;
        }
        memcpy(area, at + line.begin, length);
        logger->commitEndedLine(length);
    }
}
