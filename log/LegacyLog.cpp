// Legacy loggers, their modes and the printf-style front ends.
#include "log/LegacyLog.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Both modes start at writing, and the setters below keep them within 0 to 2.
uint8_t cmdToolMode = LEGACY_LOG_WRITE;
uint8_t ctDbgMode = LEGACY_LOG_WRITE;

uint8_t capped(uint8_t v, uint8_t top) { return v > top ? top : v; }

// Formats one message for either logger. It uses up ap, so each front end calls va_start before it
// and va_end after it and doesn't read ap again.
void writeFormatted(FileLogger& logger, uint8_t mode, const char* source, int line, uint8_t module, uint8_t level,
                    const char* format, va_list ap) {
    // Tested before formatting, so a dropped line costs no vsnprintf; FileLogger::write tests the
    // level again for direct callers.
    if (mode == LEGACY_LOG_OFF || level < logger.getMinLevel() || format[0] == '\0') return;
    // vsnprintf cuts longer messages to 1023 characters and the NUL.
    char text[1024];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    vsnprintf(text, sizeof text, format, ap);
#pragma GCC diagnostic pop
    logger.write(source, line, module, level, text);
}

}  // namespace

FileLogger& cmdToolLogger() {
    // Built on the first call; the constructor only stores its settings, and the file is opened
    // for each written line.
    static FileLogger logger("./CmdTool.log", 3, 0);
    return logger;
}

FileLogger& ctDbgLogger() {
    static FileLogger logger("./CtDbg.log", 3, 0);
    return logger;
}

void setCmdToolLogMode(uint8_t mode) {
    // Any mode above 2 turns the log off: 7 becomes LEGACY_LOG_OFF.
    cmdToolMode = capped(mode, LEGACY_LOG_OFF);
    if (cmdToolMode == LEGACY_LOG_NEW_FILE) cmdToolLogger().setNewFile(true);
}

void setCtDbgLogMode(uint8_t mode) {
    ctDbgMode = capped(mode, LEGACY_LOG_OFF);
    if (ctDbgMode == LEGACY_LOG_NEW_FILE) ctDbgLogger().setNewFile(true);
}

// A level of 9 is stored as 4, which still lets messages of level 4 and above through.
void setCtDbgLogLevel(uint8_t level) { ctDbgLogger().setMinLevel(capped(level, 4)); }
uint8_t getCmdToolLogMode() { return cmdToolMode; }
uint8_t getCtDbgLogMode() { return ctDbgMode; }

void cmdToolLog(const char* source, int line, uint8_t module, uint8_t level, uint16_t id, ...) {
    va_list ap;
    va_start(ap, id);
    // The format is looked up at run time, so the compiler can't check the arguments against it;
    // callers must match the text of the id.
    writeFormatted(cmdToolLogger(), cmdToolMode, source, line, module, level, CtAppLogDebugStrings::get(id), ap);
    va_end(ap);
}

void cmdToolLogFormat(const char* source, int line, uint8_t module, uint8_t level, const char* format, ...) {
    // writeFormatted reads format[0] without a null check of its own.
    if (format == nullptr) return;
    va_list ap;
    va_start(ap, format);
    writeFormatted(cmdToolLogger(), cmdToolMode, source, line, module, level, format, ap);
    va_end(ap);
}

void ctDbgLog(const char* source, int line, uint8_t module, uint8_t level, uint16_t id, ...) {
    va_list ap;
    va_start(ap, id);
    writeFormatted(ctDbgLogger(), ctDbgMode, source, line, module, level, CmdToolDebugStrings::get(id), ap);
    va_end(ap);
}

// A std::string must not be built from a null pointer, hence the empty name.
void setCmdToolLogFileName(const char* name) { cmdToolLogger().setFileName(name == nullptr ? "" : name); }
