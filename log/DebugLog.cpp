// The program-wide debug-log call: level filter, time stamp, hand-over to the logger.
#include "log/DebugLog.h"

#include <sys/time.h>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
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
        const char* year = strlen(when) > 20 ? when + 20 : "";
        int n = snprintf(prefix, sizeof prefix, "%.19s.%03hu %s : ", when, static_cast<unsigned short>(ms), year);
        length = n < 0 ? 0 : static_cast<size_t>(n) < sizeof prefix ? static_cast<size_t>(n) : sizeof prefix - 1;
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
    char line[kLineSize];
    memcpy(line, stamp.prefix, stamp.length);
    size_t room = kLineSize - stamp.length;
    va_list ap;
    va_start(ap, format);
    va_list again;
    va_copy(again, ap);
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
