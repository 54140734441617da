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

extern "C" int debugLog(int level, const char* format, ...) {
    if (DebugLogger::getDebugLevel() < level || format == nullptr) return 0;
    char message[2048];
    va_list ap;
    va_start(ap, format);
    int formatted = vsnprintf(message, sizeof message, format, ap);
    va_end(ap);
    // Only the line breaks the format itself ends with stay; any other control character,
    // such as one from a command-line argument, is escaped and cannot start a line of its own.
    size_t formatBreaks = 0;
    size_t formatLength = strlen(format);
    while (formatBreaks < formatLength && format[formatLength - 1 - formatBreaks] == '\n') ++formatBreaks;
    if (formatted < 0 || static_cast<size_t>(formatted) >= sizeof message) formatBreaks = 0;
    std::string text = escapeLogText(message, formatBreaks);
    DebugLogger* logger = DebugLogger::getInstance(DebugLogger::getDebugLevel() != 0 ? 1 : 0);

    struct timeval now;
    gettimeofday(&now, nullptr);
    time_t seconds = now.tv_sec;
    char when[64] = {0};
    if (ctime_r(&seconds, when) == nullptr) when[0] = '\0';
    size_t n = strlen(when);
    if (n > 0 && when[n - 1] == '\n') when[n - 1] = '\0';
    const char* year = strlen(when) > 20 ? when + 20 : "";
    unsigned short millis = static_cast<unsigned short>(now.tv_usec / 1000);
    char prefix[96];
    snprintf(prefix, sizeof prefix, "%.19s.%03hu %s ", when, millis, year);
    char line[2048];
    // The line is cut at 2,047 characters like the message.
    if (snprintf(line, sizeof line, "%s: %s", prefix, text.c_str()) < 0) line[0] = '\0';
    logger->addLine(line);
    return 0;
}
